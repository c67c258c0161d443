/*
 * Decides whether a destination is a file already in use by comparing file identities instead of
 * path texts. The destination is resolved first, then compared with the named files and finally
 * with what /proc reports for this process; the first match is returned.
 */
#include "hostfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Inode numbers repeat across file systems, so both fields must match.
struct TIdentidad
{
    dev_t dispositivo = 0;
    ino_t nodo = 0;
};

bool identidad(const QString &ruta, TIdentidad &id)
{
    // stat follows symbolic links, so a link takes its target's identity.
    struct stat st {};
    if (ruta.isEmpty() || ::stat(QFile::encodeName(ruta).constData(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// What the process has open or mapped, by the paths the system reports.
QStringList retenidosDelProceso()
{
    QStringList rutas;
    const QDir fd(QStringLiteral("/proc/self/fd"));
    for (const QString &n : fd.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        rutas << fd.absoluteFilePath(n);
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (mapas.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lineas = mapas.readAll().split('\n');
        for (const QByteArray &linea : lineas) {
            // The path starts at the line's first slash; anonymous mappings and names such as
            // [heap] have none.
            const qsizetype barra = linea.indexOf('/');
            if (barra > 0)
                rutas << QFile::decodeName(linea.mid(barra).trimmed());
        }
    }
    rutas.removeDuplicates();
    return rutas;
}

} // namespace

QString THostFiles::ArchivoRetenido(const QString &pStDestino, const QStringList &pSlNombrados)
{
    TIdentidad destino;
    if (!identidad(pStDestino, destino))
        return QString();
    const auto mismo = [&](const QString &ruta) {
        TIdentidad id;
        return identidad(ruta, id) && id.dispositivo == destino.dispositivo
               && id.nodo == destino.nodo;
    };
    for (const QString &n : pSlNombrados)
        if (mismo(n))
            return QFileInfo(n).absoluteFilePath();
    for (const QString &r : retenidosDelProceso()) {
        if (!mismo(r))
            continue;
        // A descriptor's link names the file it holds.
        const QString real = QFileInfo(r).symLinkTarget();
        // Mapped paths are normally not links and are returned as they stand.
        return real.isEmpty() ? r : real;
    }
    return QString();
}
