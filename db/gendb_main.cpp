// vorbax-gendb: writes a consistent database for the final-settlement module, on SQLite or
// PostgreSQL, either the demo data or a seeded random data set of any size.

#include "dbconnection.h"
#include "generator.h"
#include "schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTextStream>

namespace {

// Returns the exit code as well, so main can report and leave in one statement.
int failWith(const QString &message)
{
    QTextStream(stderr) << "vorbax-gendb: " << message << Qt::endl;
    return 1;
}

// An option that was not given leaves *value alone, so whatever the caller put there acts as the
// default. Both limits are included: --companies accepts 1 and 999 but refuses 0 and 1000.
bool readInt(const QCommandLineParser &parser, const QString &name, qint64 lo, qint64 hi,
             qint64 *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 v = parser.value(name).toLongLong(&ok);
    // ok is false for text that is not a whole number and for one too large for 64 bits, so both
    // end in the same message as a value out of range.
    if (!ok || v < lo || v > hi) {
        *error = QStringLiteral("El valor de --%1 debe ser un número entre %2 y %3.")
                     .arg(name).arg(lo).arg(hi);
        return false;
    }
    *value = v;
    return true;
}

} // namespace

// The numbers, the date and the choice of target are checked before an existing file is deleted,
// so a mistyped option costs no data. The exit code is 0 on success and 1 for the errors reported
// through failWith.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorbax-gendb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Genera la base de datos de la Liquidación Definitiva (SQLite o PostgreSQL).\n"
        "La contraseña de PostgreSQL se toma de PGPASSWORD o de ~/.pgpass."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("demo"), QStringLiteral("Datos de demostración (dos empresas).")},
        {QStringLiteral("seed"), QStringLiteral("Semilla de los datos aleatorios."),
         QStringLiteral("n")},
        {QStringLiteral("companies"), QStringLiteral("Número de empresas."), QStringLiteral("n")},
        {QStringLiteral("contracts"), QStringLiteral("Contratos por empresa."),
         QStringLiteral("n")},
        {QStringLiteral("date"), QStringLiteral("Fecha de liquidación (AAAA-MM-DD)."),
         QStringLiteral("fecha")},
        {QStringLiteral("sqlite"), QStringLiteral("Archivo SQLite a escribir."),
         QStringLiteral("archivo")},
        {QStringLiteral("pg-host"), QStringLiteral("Servidor PostgreSQL."),
         QStringLiteral("host")},
        {QStringLiteral("pg-port"), QStringLiteral("Puerto de PostgreSQL."),
         QStringLiteral("puerto")},
        {QStringLiteral("pg-user"), QStringLiteral("Usuario de PostgreSQL."),
         QStringLiteral("usuario")},
        {QStringLiteral("pg-database"), QStringLiteral("Base de datos de PostgreSQL."),
         QStringLiteral("base")},
        {QStringLiteral("pg-schema"), QStringLiteral("Esquema de PostgreSQL donde escribir."),
         QStringLiteral("esquema")},
        {QStringLiteral("replace"), QStringLiteral("Reemplaza una base de datos existente.")},
    });
    // Handles --help and unknown options by itself and ends the program there, so the code below
    // sees only options that parsed.
    parser.process(app);

    vxdb::GeneratorOptions options;
    options.demo = parser.isSet(QStringLiteral("demo"));
    QString error;
    // The generator's own defaults are copied into 64-bit variables because readInt works on that
    // type, and they survive when the option is missing.
    qint64 seed = qint64(options.seed), companies = options.companies;
    qint64 contracts = options.contractsPerCompany, port = 5432;
    // The chain stops at the first bad option, so error describes that one.
    if (!readInt(parser, QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max(), &seed,
                 &error)
        || !readInt(parser, QStringLiteral("companies"), 1, 999, &companies, &error)
        || !readInt(parser, QStringLiteral("contracts"), 0, 100000, &contracts, &error)
        || !readInt(parser, QStringLiteral("pg-port"), 1, 65535, &port, &error))
        return failWith(error);
    // The limits above keep given values within these narrower types: the seed is not negative,
    // and at most 999 companies and 100000 contracts fit an int.
    options.seed = quint64(seed);
    options.companies = int(companies);
    options.contractsPerCompany = int(contracts);
    // Without --date the settlement date set by GeneratorOptions stays in force.
    if (parser.isSet(QStringLiteral("date"))) {
        options.settlementDate = QDate::fromString(parser.value(QStringLiteral("date")),
                                                   Qt::ISODate);
        if (!options.settlementDate.isValid())
            return failWith(QStringLiteral("La fecha \"%1\" no es válida: use AAAA-MM-DD.")
                                .arg(parser.value(QStringLiteral("date"))));
    }

    vxdb::DbTarget target;
    target.sqlitePath = parser.value(QStringLiteral("sqlite"));
    target.host = parser.value(QStringLiteral("pg-host"));
    target.port = int(port);
    target.user = parser.value(QStringLiteral("pg-user"));
    target.database = parser.value(QStringLiteral("pg-database"));
    target.schema = parser.value(QStringLiteral("pg-schema"));
    // Equal means both were given or both are missing, and either is refused; exactly one must be
    // filled in.
    if (target.sqlitePath.isEmpty() == target.host.isEmpty())
        return failWith(QStringLiteral("Indique --sqlite ARCHIVO o --pg-host SERVIDOR (uno de "
                                       "los dos)."));
    const bool replace = parser.isSet(QStringLiteral("replace"));
    // SQLite creates a missing file when it opens one, so the old file has to be dealt with before
    // the connection is made. Without --replace an existing file ends the run untouched.
    if (!target.sqlitePath.isEmpty()) {
        const QFileInfo file(target.sqlitePath);
        if (file.exists()) {
            if (!replace)
                return failWith(QStringLiteral("El archivo %1 ya existe; use --replace para "
                                               "reemplazarlo.").arg(target.sqlitePath));
            if (!QFile::remove(target.sqlitePath))
                return failWith(QStringLiteral("No se pudo borrar el archivo %1.")
                                    .arg(target.sqlitePath));
        }
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(file.absolutePath()))
            return failWith(QStringLiteral("No se pudo crear la carpeta %1.")
                                .arg(file.absolutePath()));
    }

    // Started after the file work, so the time reported covers opening, creating the schema and
    // generating the rows.
    QElapsedTimer timer;
    timer.start();
    vxdb::GeneratorStats stats;
    {
        QSqlDatabase db;
        // On failure openDatabase has already removed the connection name, so nothing is left to
        // release here.
        if (!vxdb::openDatabase(target, QStringLiteral("vorbax-gendb"), &db, &error))
            return failWith(error);
        // Each step runs only if the one before succeeded, and error keeps the first failure. Old
        // tables are dropped only for --replace on PostgreSQL; with SQLite the old file is already
        // gone. For example, --pg-host with --replace makes the first two tests false, so
        // dropSchema runs.
        bool ok = (!replace || !target.sqlitePath.isEmpty() || vxdb::dropSchema(db, &error))
                  && vxdb::createSchema(db, &error)
                  && vxdb::generate(db, options, &error, &stats);
        // Success and failure both pass through here. The handle is cleared before removeDatabase,
        // which warns when a copy of the connection is still in use.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("vorbax-gendb"));
        // The hint is added only when the message opens with these words and --replace was not
        // given, so it depends on that wording staying the same.
        if (!ok && !replace && error.startsWith(QStringLiteral("Error al crear el esquema")))
            error += QStringLiteral("\nSi la base de datos ya existe, use --replace.");
        if (!ok)
            return failWith(error);
    }
    QTextStream(stdout) << QStringLiteral("%1 empresas, %2 contratos, %3 filas en %4 ms")
                               .arg(stats.companies).arg(stats.contracts).arg(stats.rows)
                               .arg(timer.elapsed())
                        << Qt::endl;
    return 0;
}
