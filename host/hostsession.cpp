/*
 * Builds the session a module is loaded with by layering sources: fixed defaults, then a computed
 * database path and date, then the INI group, then the command-line options, and last the
 * environment variable for the password. One table drives both the option declarations and the two
 * override passes. The parser must therefore have gone through addOptions() and been processed
 * before fromCommandLine() reads it. Values travel as a key and a text through setSession(), and
 * input it cannot accept ends in an exception.
 */
#include "hostsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

namespace {

// A new row also needs its key in field() or setSession(); otherwise its value is dropped without
// a message.
struct OptionKey
{
    const char *option;
    const char *key;
    // Read as UTF-8 because the texts carry accents; the other two columns are plain ASCII and go
    // through fromLatin1().
    const char *description;
};

// The password has no option: a command line is visible to every user of the machine.
const OptionKey kOptions[] = {
    {"protocolo", "Protocolo", "Protocolo de conexión: SQLITE, PGSQL u ODBC."},
    {"alias", "Alias", "Alias de la conexión (SQLite: el archivo de la base de datos)."},
    {"servidor", "Servidor", "Servidor (PostgreSQL: equipo[:puerto])."},
    {"usuario", "Usuario", "Usuario de la base de datos."},
    {"empresa", "Empresa", "Código de la empresa."},
    {"parametros", "Parametros", "Cadena de parámetros del anfitrión."},
    {"version-cliente", "VersionCliente", "Versión del cliente."},
    {"fecha-cliente", "FechaCliente", "Fecha del cliente (dd/mm/aaaa)."},
    {"dialecto", "Dialecto", "Dialecto SQL del anfitrión (MSSQL, ORACLE, SYBASE)."},
    {"permiso-consulta", "PermisoConsulta", "S concede el permiso de consulta."},
    {"codigo-usuario", "CodigoUsuario", "Código del usuario."},
    {"sesion", "SesionID", "Número de la sesión."},
};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Answers the address of a member inside s, so the caller writes straight into the session and the
// pointer is good only while s lives. Keys are compared with case. SesionID is not here because
// its member is an int, which setSession() converts.
QString *field(THostSession &s, const QString &key)
{
    if (key == QLatin1String("Protocolo")) return &s.protocolo;
    if (key == QLatin1String("Alias")) return &s.alias;
    if (key == QLatin1String("Servidor")) return &s.servidor;
    if (key == QLatin1String("Usuario")) return &s.usuario;
    if (key == QLatin1String("Empresa")) return &s.empresa;
    if (key == QLatin1String("Parametros")) return &s.parametros;
    if (key == QLatin1String("VersionCliente")) return &s.versionCliente;
    if (key == QLatin1String("FechaCliente")) return &s.fechaCliente;
    if (key == QLatin1String("Dialecto")) return &s.dialecto;
    if (key == QLatin1String("PermisoConsulta")) return &s.permisoConsulta;
    if (key == QLatin1String("CodigoUsuario")) return &s.codigoUsuario;
    return nullptr;
}

void setSession(THostSession &s, const QString &key, const QString &value)
{
    if (key == QLatin1String("SesionID")) {
        bool ok = false;
        // " 12 " gives 12, while "-1", "abc", an empty text or 3000000000, which does not fit an
        // int, all raise.
        const int n = value.trimmed().toInt(&ok);
        if (!ok || n < 0)
            fail(QStringLiteral("El número de sesión «%1» no es válido.").arg(value));
        s.sesion = n;
    } else if (QString *f = field(s, key)) {
        *f = value;
    }
}

} // namespace

void THostSession::addOptions(QCommandLineParser &parser)
{
    for (const OptionKey &o : kOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.option),
                                            QString::fromUtf8(o.description),
                                            QStringLiteral("valor")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("configuracion"),
        QStringLiteral("Archivo INI con la sesión (sección [Sesion]); la clave va en Clave o en "
                       "la variable de entorno VORBAX_CLAVE."),
        QStringLiteral("archivo")));
}

QString THostSession::demoDatabase()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../data/vorbax-demo.sqlite"));
}

THostSession THostSession::fromCommandLine(const QCommandLineParser &parser)
{
    THostSession s;
    // Set before both override passes, so a file or an option can still replace them.
    s.alias = demoDatabase();
    s.fechaCliente = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    if (parser.isSet(QStringLiteral("configuracion"))) {
        const QString file = parser.value(QStringLiteral("configuracion"));
        // QSettings treats a missing file as an empty one and reports no error, so the file is
        // checked first.
        if (!QFileInfo(file).isReadable())
            fail(QStringLiteral("No se puede leer el archivo de configuración «%1».").arg(file));
        QSettings ini(file, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            fail(QStringLiteral("El archivo de configuración «%1» no es válido.").arg(file));
        ini.beginGroup(QStringLiteral("Sesion"));
        for (const OptionKey &o : kOptions) {
            const QString key = QString::fromLatin1(o.key);
            // A missing key keeps the default, but a key present with no value overwrites it with
            // an empty text.
            if (ini.contains(key))
                setSession(s, key, ini.value(key).toString());
        }
        if (ini.contains(QStringLiteral("Clave")))
            s.clave = ini.value(QStringLiteral("Clave")).toString();
    }
    // This pass runs after the file's, so options win: with Empresa=2 in the file and --empresa 3,
    // the session holds "3".
    for (const OptionKey &o : kOptions) {
        const QString option = QString::fromLatin1(o.option);
        if (parser.isSet(option))
            setSession(s, QString::fromLatin1(o.key), parser.value(option));
    }
    // The test is for set, not for non-empty: a variable set to nothing clears a password read
    // from the file.
    if (qEnvironmentVariableIsSet("VORBAX_CLAVE"))
        s.clave = qEnvironmentVariable("VORBAX_CLAVE");
    return s;
}
