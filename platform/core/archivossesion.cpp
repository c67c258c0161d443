/*
 * Answers whether a file may be written at a path without overwriting one the session depends on.
 * The protecting functions add entries to a shared list; MotivoDeRechazo() compares the
 * destination with them, by file identity and by resolved path, and then with what the process
 * holds open or mapped. The answer is a phrase giving the reason, or an empty string when none was
 * found. The list is a property of the Qt application, with a static list in its place while there
 * is no application object.
 */
#include "archivossesion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <sys/stat.h>

namespace {

// On the Qt application: the host and the module each link this code, with storage of
// their own.
constexpr const char *kPropiedad = "vorbaxArchivosSesion";

// Stored as int in the list the host and the module share, so both must be built with the same
// order of values.
enum class TClase { BaseDeDatos, ArchivoDeLaBase, Configuracion };

struct TIdentidad
{
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    mode_t modo = 0;

    // Device and inode name the file itself, so a hard link or another path to it compares equal.
    // The mode is left out: it only tells the kind of file.
    bool operator==(const TIdentidad &o) const
    {
        return dispositivo == o.dispositivo && nodo == o.nodo;
    }
};

// The file a path leads to, links followed.
bool identidad(const QString &ruta, TIdentidad &id)
{
    // Also false for a link whose target is missing; id is then left as it was.
    struct stat st {};
    if (ruta.isEmpty() || ::stat(QFile::encodeName(ruta).constData(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino, st.st_mode};
    return true;
}

// Where a file written at ruta lands, whether or not it exists yet: its links followed and
// those of its folder resolved.
QString rutaResuelta(const QString &ruta)
{
    QFileInfo info(QFileInfo(ruta).absoluteFilePath());
    // Followed by hand because canonicalFilePath() is empty for a target that does not exist. A
    // link a.pdf to a missing /x/b.pdf comes out as b.pdf in the resolved /x. The limit of 40 ends
    // a circle of links.
    for (int saltos = 0; saltos < 40 && info.isSymLink(); ++saltos)
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    // The file is not there yet, so only its folder can be resolved; if that is missing too, the
    // plain absolute path stands.
    const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return carpeta.isEmpty() ? info.absoluteFilePath()
                             : carpeta + QLatin1Char('/') + info.fileName();
}

QVariantList &sinAplicacion()
{
    static QVariantList lista;
    return lista;
}

QVariantList nombrados()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(kPropiedad).toList() : sinAplicacion();
}

void nombrar(const QString &ruta, TClase clase, const QString &base = QString(),
             Qt::CaseSensitivity nombre = Qt::CaseSensitive)
{
    if (ruta.trimmed().isEmpty())
        return;
    // The path is made absolute now, so a later change of working directory does not alter which
    // file is meant.
    const QVariantMap entrada{{QStringLiteral("ruta"), QFileInfo(ruta).absoluteFilePath()},
                              {QStringLiteral("clase"), int(clase)},
                              {QStringLiteral("base"), base},
                              {QStringLiteral("mayusculas"), nombre == Qt::CaseInsensitive}};
    // A property hands out a copy, so the list is read, extended and stored back whole. An entry
    // equal in all four values is not added twice.
    QVariantList lista = nombrados();
    if (lista.contains(entrada))
        return;
    lista.append(entrada);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(kPropiedad, lista);
    else
        sinAplicacion() = lista;
}

// What the process has open or mapped, by the paths the system reports.
QStringList retenidosDelProceso()
{
    // Where /proc does not exist both sources yield nothing and the list stays empty.
    QStringList rutas;
    const QDir fd(QStringLiteral("/proc/self/fd"));
    for (const QString &n : fd.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        rutas << fd.absoluteFilePath(n);
    // A mapped file stays in use after its descriptor is closed, so the descriptors alone would
    // miss it.
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (mapas.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lineas = mapas.readAll().split('\n');
        for (const QByteArray &linea : lineas) {
            // The path is the last field of a line and starts at its first slash; lines without
            // one, such as [heap], name no file.
            const qsizetype barra = linea.indexOf('/');
            if (barra > 0)
                rutas << QFile::decodeName(linea.mid(barra).trimmed());
        }
    }
    // One library is usually mapped in several pieces, each with a line of its own.
    rutas.removeDuplicates();
    return rutas;
}

QString nativa(const QString &ruta)
{
    return QDir::toNativeSeparators(ruta);
}

// Expects the mode of something that is not a regular file; the last answer covers whatever the
// tests do not name.
QString noEsArchivo(mode_t modo)
{
    if (S_ISDIR(modo))
        return QStringLiteral("es una carpeta, no un archivo");
    if (S_ISFIFO(modo))
        return QStringLiteral("es una tubería con nombre (FIFO), no un archivo");
    if (S_ISCHR(modo) || S_ISBLK(modo))
        return QStringLiteral("es un dispositivo, no un archivo");
    if (S_ISSOCK(modo))
        return QStringLiteral("es un socket, no un archivo");
    return QStringLiteral("no es un archivo común");
}

QString motivoNombrado(const QVariantMap &e)
{
    const QString ruta = nativa(e.value(QStringLiteral("ruta")).toString());
    switch (TClase(e.value(QStringLiteral("clase")).toInt())) {
    case TClase::BaseDeDatos:
        return QStringLiteral("es la base de datos «%1», que la sesión tiene abierta").arg(ruta);
    case TClase::ArchivoDeLaBase:
        return QStringLiteral("es «%1», un archivo que SQLite lleva junto a la base de datos "
                              "«%2» de la sesión")
            .arg(ruta, nativa(e.value(QStringLiteral("base")).toString()));
    case TClase::Configuracion:
        break;
    }
    return QStringLiteral("es el archivo de configuración «%1» de la sesión").arg(ruta);
}

} // namespace

namespace vxarchivos {

void ProtegerBaseDeDatos(const QString &pStRuta)
{
    // An in-memory database has no file to protect.
    if (pStRuta.trimmed().isEmpty() || pStRuta == QLatin1String(":memory:"))
        return;
    const QString base = QFileInfo(pStRuta).absoluteFilePath();
    nombrar(base, TClase::BaseDeDatos);
    // Named even if absent, since SQLite creates and removes them as it works: datos.db also
    // protects datos.db-wal, datos.db-shm and datos.db-journal.
    for (const char *sufijo : {"-wal", "-shm", "-journal"})
        nombrar(base + QLatin1String(sufijo), TClase::ArchivoDeLaBase, base);
}

void ProtegerConfiguracion(const QString &pStRuta, Qt::CaseSensitivity pCsNombre)
{
    nombrar(pStRuta, TClase::Configuracion, QString(), pCsNombre);
}

QString MotivoDeRechazo(const QString &pStDestino)
{
    if (pStDestino.trimmed().isEmpty())
        return QStringLiteral("no se indicó el nombre del archivo");
    TIdentidad destino;
    const bool existe = identidad(pStDestino, destino);
    // The mode is that of the link's target, so a link to a regular file passes and one to a
    // folder is refused.
    if (existe && !S_ISREG(destino.modo))
        return noEsArchivo(destino.modo);
    const QString resuelto = rutaResuelta(pStDestino);
    const QFileInfo infoResuelto(resuelto);

    for (const QVariant &v : nombrados()) {
        const QVariantMap e = v.toMap();
        const QString ruta = e.value(QStringLiteral("ruta")).toString();
        TIdentidad id;
        // Identity needs both files to exist; it finds a hard link, which the comparison of paths
        // below cannot.
        bool mismo = existe && identidad(ruta, id) && id == destino;
        if (!mismo) {
            // Also a file not there yet (a -journal between transactions).
            const QFileInfo nombrado(rutaResuelta(ruta));
            mismo = e.value(QStringLiteral("mayusculas")).toBool()
                        ? nombrado.absolutePath() == infoResuelto.absolutePath()
                              && nombrado.fileName().compare(infoResuelto.fileName(),
                                                             Qt::CaseInsensitive) == 0
                        : nombrado.absoluteFilePath() == resuelto;
        }
        if (mismo)
            return motivoNombrado(e);
    }
    // With no file at the destination there is no identity to look for among the open ones.
    if (!existe)
        return QString();
    for (const QString &r : retenidosDelProceso()) {
        TIdentidad id;
        if (!identidad(r, id) || !(id == destino))
            continue;
        // A descriptor's link names the file it holds.
        const QString real = QFileInfo(r).symLinkTarget();
        // A path taken from the mappings is normally no link and has no target, so it is shown
        // itself.
        return QStringLiteral("es el archivo «%1», que la sesión tiene abierto")
            .arg(nativa(real.isEmpty() ? r : real));
    }
    return QString();
}

} // namespace vxarchivos
