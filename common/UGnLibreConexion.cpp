/*
 * Opens or adopts the database connection behind DBGnLibre, reads settings from an INI file and
 * edits SQL text by searching for its keywords. Both ways of connecting end in
 * DBGnLibreAfterConnect, which prepares the session according to DriverName, so that name has to
 * be set first. A connection opened here is tied to a TConexionPropia object that closes and
 * removes it, while an adopted one stays with its caller. The INI values are read from disk at
 * each call, so an edited file takes effect without a restart.
 */
#include "UGnLibre.h"

#include "UGnLibreTexto.h"
#include "application.h"
#include "exceptions.h"
#include "formatting.h"
#include "sclientdataset.h"
#include "sdatabase.h"
#include "sqlconnectionsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <QStringDecoder>

// The library's own connection, the suite's configuration file Textos.ini and the small
// utilities over SQL texts, datasets and grid columns.

namespace {

// Removes the connection that ConectarDBGnLibre opened, once nothing holds it any more.
class TConexionPropia : public QObject
{
public:
    TConexionPropia(const QString &nombre, QObject *owner) : QObject(owner), m_nombre(nombre) {}
    ~TConexionPropia() override
    {
        // The handle lives only within this statement, so it is gone when the name is removed.
        // DBGnLibre must have dropped its own copy earlier, or Qt would report the connection as
        // still in use.
        QSqlDatabase::database(m_nombre, false).close();
        QSqlDatabase::removeDatabase(m_nombre);
    }
    const QString &nombre() const { return m_nombre; }

private:
    QString m_nombre;
};

// The file itself, or the one in its folder whose name differs only in letter case.
QString archivoSinMayusculas(const QString &ruta)
{
    const QFileInfo info(ruta);
    // An exact name wins over a look-alike; an empty result means that neither was found.
    if (info.exists())
        return ruta;
    const QDir carpeta = info.absoluteDir();
    for (const QString &nombre : carpeta.entryList(QDir::Files | QDir::Hidden)) {
        if (nombre.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return carpeta.filePath(nombre);
    }
    return QString();
}

// One value of an INI file as the platform's reader gives it: sections and keys in any
// letter case, the value without outer blanks or quotes; the default when absent.
QString leerIni(const QString &ruta, const QString &seccion, const QString &clave,
                const QString &predeterminado)
{
    const QString archivo = archivoSinMayusculas(ruta);
    if (archivo.isEmpty())
        return predeterminado;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return predeterminado;
    const QByteArray bytes = f.readAll();
    // The suite's files are written in the Windows code page; UTF-8 is taken when it reads.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    // The error flag is meaningful only after the conversion to QString above, because the decoder
    // does its work there.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    bool enSeccion = false;
    for (QString linea : texto.split(QLatin1Char('\n'))) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')))
            continue;
        if (linea.startsWith(QLatin1Char('['))) {
            const qsizetype fin = linea.indexOf(QLatin1Char(']'));
            // Each header switches the flag again, so a section repeated further down is searched
            // too. A header without its closing bracket matches nothing.
            enSeccion = fin > 0
                        && linea.mid(1, fin - 1).trimmed().compare(seccion, Qt::CaseInsensitive)
                               == 0;
            continue;
        }
        // The first equals sign splits the line, so the value may contain others. Lines without
        // one, or without a key before it, are skipped.
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (!enSeccion || igual <= 0
            || linea.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) != 0)
            continue;
        QString valor = linea.mid(igual + 1).trimmed();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (valor.size() >= 2
            && ((valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
                || (valor.startsWith(QLatin1Char('\'')) && valor.endsWith(QLatin1Char('\'')))))
            valor = valor.mid(1, valor.size() - 2);
        // The first match ends the search, so later duplicates are ignored. A key present with no
        // value gives an empty string, not the default.
        return valor;
    }
    return predeterminado;
}

// An order text is a list of columns (optionally qualified, or by position), each perhaps
// with ASC or DESC: nothing else reaches the statement.
bool ordenValido(const QString &orden)
{
    // Accepts a text such as "t.FECHA DESC, 2" and refuses parentheses, semicolons, quotes and
    // names with two dots. An empty text does not match either, so callers must treat it apart.
    static const QRegularExpression lista(
        QStringLiteral("^\\s*(?:(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*|\\d+)"
                       "(?:\\s+(?:ASC|DESC))?"
                       "(?:\\s*,\\s*(?:(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*|\\d+)"
                       "(?:\\s+(?:ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return lista.match(orden).hasMatch();
}

} // namespace

QString TDtmGnLibre::RutaTextosIniPredeterminada()
{
    // A variable that is not blank wins over the platform's path. Whether the file exists is not
    // checked here.
    const QString variable = qEnvironmentVariable("VORBAX_TEXTOS_INI").trimmed();
    if (!variable.isEmpty())
        return variable;
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Vorbax\\Version\\Textos.ini");
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vorbax/Textos.ini"));
#endif
}

void TDtmGnLibre::ConectarDBGnLibre(const TSqlConnectionSettings &pConfig,
                                    const QString &pStDriver)
{
    // This test and the next run before the current connection is dropped, so a failure in them
    // leaves it working.
    if (!QSqlDatabase::isDriverAvailable(pConfig.driver))
        throw EDatabaseError(QStringLiteral("El controlador de base de datos \"%1\" no está "
                                            "instalado.").arg(pConfig.driver));
    // Qt would make an empty database in place of a missing SQLite file.
    if (pConfig.driver == QLatin1String("QSQLITE")
        && pConfig.databaseName != QLatin1String(":memory:")
        && !QFileInfo(pConfig.databaseName).isFile())
        throw EDatabaseError(QStringLiteral("No existe el archivo de base de datos \"%1\".")
                                 .arg(pConfig.databaseName));
    // DBGnLibre lets go of its handle first, because deleting m_conexionPropia removes the
    // connection by name. The pointer is cleared so that a failed opening does not leave it
    // dangling.
    DBGnLibre.setConnection(QSqlDatabase());
    delete m_conexionPropia;
    m_conexionPropia = nullptr;

    // The object's address makes the name differ between live instances, and it stays the same
    // when one reconnects.
    const QString nombre = QStringLiteral("DBGnLibre-%1").arg(quintptr(this), 0, 16);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(pConfig.driver, nombre);
        db.setDatabaseName(pConfig.databaseName);
        db.setHostName(pConfig.host);
        db.setPort(pConfig.port);
        db.setUserName(pConfig.user);
        db.setPassword(pConfig.password);
        db.setConnectOptions(pConfig.options);
        if (!db.open()) {
            QString razon = db.lastError().text();
            // Driver messages may repeat the connection data, so the password is masked before the
            // text goes into the exception.
            if (!pConfig.password.isEmpty())
                razon.replace(pConfig.password, QStringLiteral("***"));
            // The local handle is emptied before the name is removed, since Qt expects no handle
            // to be left by then.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nombre);
            throw EDatabaseError(QStringLiteral("No se pudo conectar la librería general con la "
                                                "base de datos \"%1\": %2")
                                     .arg(pConfig.databaseName, razon));
        }
        DBGnLibre.setConnection(db);
    }
    // Created only once the opening has succeeded; as a child of this object it is also deleted
    // with it.
    m_conexionPropia = new TConexionPropia(nombre, this);
    DBGnLibre.DriverName = pStDriver;
    DBGnLibreAfterConnect(&DBGnLibre);
}

void TDtmGnLibre::ConectarDBGnLibre(const QSqlDatabase &pDataBase, const QString &pStDriver)
{
    if (!pDataBase.isOpen())
        throw EDatabaseError(QStringLiteral("La conexión que recibe la librería general no "
                                            "está abierta."));
    // The new handle replaces the old one before the own connection is deleted. No TConexionPropia
    // is made for the caller's connection, so its name is not removed here.
    DBGnLibre.setConnection(pDataBase);
    delete m_conexionPropia;
    m_conexionPropia = nullptr;
    DBGnLibre.DriverName = pStDriver;
    DBGnLibreAfterConnect(&DBGnLibre);
}

void TDtmGnLibre::DBGnLibreAfterConnect(SDatabase *Sender)
{
    if (!Sender)
        return;
    // These settings last for the session, so each new connection needs them. They make the server
    // read 04/03/2024 as 4 March; other driver names get no statement.
    const QString driver = Sender->DriverName.toUpper();
    if (driver == QLatin1String("MSSQL")) {
        Sender->Execute(QStringLiteral("SET NOCOUNT OFF"));
        Sender->Execute(QStringLiteral("SET DATEFORMAT dmy"));
    } else if (driver == QLatin1String("ORA")) {
        Sender->Execute(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    }
}

QString TDtmGnLibre::FechaServidor(TDateTime pDTFecha)
{
    const QString formato = leerIni(gStArchivoTextos, QStringLiteral("FormatoFechaServidor"),
                                    QStringLiteral("Formato"), QString());
    // An absent file, an absent key and an empty value all end here, because the default passed
    // above is empty.
    if (formato.isEmpty())
        throw Exception(QStringLiteral("No se ha configurado un formato para fecha de servidor"));
    return FormatDateTime(formato, pDTFecha);
}

int16_t TDtmGnLibre::VersionMSSQL()
{
    constexpr int16_t kPredeterminada = 65;
    const QString texto = leerIni(gStArchivoTextos, QStringLiteral("VERSION"),
                                  QStringLiteral("MSSQL"), QStringLiteral("65"));
    bool ok = false;
    const int version = texto.trimmed().toInt(&ok, 10);
    // A number that does not fit the result is no version either.
    if (!ok || version < INT16_MIN || version > INT16_MAX)
        return kPredeterminada;
    return int16_t(version);
}

QString TDtmGnLibre::SentenciaWhere(SClientDataSet &pQry)
{
    // The command text ends every line with CR LF; the last one is the dataset's, not the
    // statement's.
    QString texto = pQry.CommandText();
    if (texto.endsWith(QLatin1String("\r\n")))
        texto.chop(2);
    // The search is plain text and takes the first WHERE in any letter case, wherever it stands.
    // Without one the result is empty.
    const qsizetype inicio = texto.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    if (inicio < 0)
        return QString();
    const qsizetype grupo = texto.indexOf(QLatin1String("GROUP BY"), inicio, Qt::CaseInsensitive);
    const qsizetype orden = texto.indexOf(QLatin1String("ORDER BY"), inicio, Qt::CaseInsensitive);
    qsizetype fin = -1;
    // Whichever keyword comes first ends the clause. In "SELECT * FROM T WHERE A=1 ORDER BY B" the
    // clause starts at 16 and the keyword at 26, so 26 - 1 - 16 = 9 characters remain: "WHERE
    // A=1".
    if (grupo >= 0 && (orden < 0 || grupo < orden))
        fin = grupo;
    else if (orden >= 0)
        fin = orden;
    if (fin < 0)
        return texto.mid(inicio);
    // The keyword goes, and so does the character in front of it.
    return texto.mid(inicio, qMax<qsizetype>(0, fin - 1 - inicio));
}

void TDtmGnLibre::VerOrden(SQuery &pQuery, const QString &pStFiltro)
{
    const bool conOrden = !pStFiltro.trimmed().isEmpty();
    // Checked before the query is closed, so a refused order leaves it as it was.
    if (conOrden && !ordenValido(pStFiltro))
        throw EArgumentError(QStringLiteral("El orden \"%1\" no es válido: indique columnas "
                                            "separadas por comas, cada una con ASC o DESC si se "
                                            "quiere.").arg(pStFiltro));
    pQuery.Close();
    QString texto = pQuery.SQL().join(QLatin1Char('\n'));
    const qsizetype orden = texto.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    // Everything from the first ORDER BY on is cut, so repeated calls replace the order instead of
    // piling it up. A blank order just removes it and reopens the query.
    if (orden >= 0)
        texto.truncate(orden);
    QStringList lineas = texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
    if (conOrden)
        lineas << QStringLiteral(" ORDER BY ") + pStFiltro;
    pQuery.setSQL(lineas);
    pQuery.Open();
}

TDataSet *TDtmGnLibre::BuscarDataset(TDataSet *pDataset)
{
    if (!pDataset)
        return nullptr;
    const QObject *dueno = pDataset->parent();
    // Only an owner with an underscore in its name leads to a search; otherwise the dataset
    // received is returned.
    if (!dueno || !dueno->objectName().contains(QLatin1Char('_')))
        return pDataset;
    TApplication *app = TApplication::instance();
    for (int i = 0; i < app->ComponentCount(); ++i) {
        QObject *copia = app->Components(i);
        if (!copia || copia->objectName().compare(dueno->objectName(), Qt::CaseInsensitive))
            continue;
        for (QObject *hijo : copia->children()) {
            // A nonzero comparison means that the names differ, so the loop moves on to the next
            // child.
            if (hijo->objectName().compare(pDataset->Name(), Qt::CaseInsensitive))
                continue;
            auto *ds = dynamic_cast<TDataSet *>(hijo);
            if (!ds)
                throw EInvalidCast(QStringLiteral("El componente %1 de %2 no es un conjunto de "
                                                  "datos.").arg(hijo->objectName(),
                                                                copia->objectName()));
            return ds;
        }
        // The owner was found but has no child of that name: the answer is null, not the dataset
        // received.
        return nullptr;
    }
    // No copy of the form is known: the dataset itself is the best answer.
    return pDataset;
}

int32_t TDtmGnLibre::NumeroColumna(const QStringList &Grilla, const QString &NomCampo)
{
    // Zero-based and sensitive to letter case: in ID, NOMBRE the field NOMBRE gives 1, while
    // nombre throws.
    const qsizetype columna = Grilla.indexOf(NomCampo);
    if (columna < 0)
        throw EListError(QStringLiteral("Índice de columna fuera de rango: el campo \"%1\" no "
                                        "es una columna de la grilla.").arg(NomCampo));
    return int32_t(columna);
}
