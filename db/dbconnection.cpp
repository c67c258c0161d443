/*
 * Opens a named Qt connection to either database and prepares the PostgreSQL session before
 * handing it over. The target is checked before the connection is registered, and a later failure
 * unregisters it, so the same name can be used again. The caller's handle is set only on full
 * success.
 */
#include "dbconnection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace vxdb {

namespace {

void fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

bool isPlainIdentifier(const QString &name)
{
    // One leading character and up to 62 more make 63, the length PostgreSQL keeps of a name by
    // default. Capitals are refused because PostgreSQL folds unquoted names to lower case.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

bool openDatabase(const DbTarget &target, const QString &connectionName, QSqlDatabase *db,
                  QString *error)
{
    // A SQLite path decides the matter even when a host is given too.
    const bool sqlite = !target.sqlitePath.isEmpty();
    if (!sqlite && target.host.isEmpty()) {
        fail(error, QStringLiteral("No se indicó la base de datos: falta el archivo SQLite o el "
                                   "servidor PostgreSQL."));
        return false;
    }
    if (!sqlite && !target.schema.isEmpty() && !isPlainIdentifier(target.schema)) {
        fail(error, QStringLiteral("El esquema \"%1\" no es válido: use minúsculas, dígitos y "
                                   "guion bajo.").arg(target.schema));
        return false;
    }
    QSqlDatabase conn = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE")
                                                         : QStringLiteral("QPSQL"),
                                                  connectionName);
    if (sqlite) {
        conn.setDatabaseName(target.sqlitePath);
    } else {
        conn.setHostName(target.host);
        conn.setPort(target.port);
        conn.setUserName(target.user);
        conn.setDatabaseName(target.database);
    }
    if (!conn.open()) {
        // The reason is read before the handle is dropped, and the handle is dropped before
        // removeDatabase, because Qt expects no live copy of a connection it removes.
        const QString reason = conn.lastError().text();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        fail(error, QStringLiteral("No se pudo abrir la base de datos: %1").arg(reason));
        return false;
    }
    QSqlQuery q(conn);
    QStringList setup;
    if (!sqlite) {
        // Keeps the server's notices (IF NOT EXISTS and the like) out of the output.
        setup << QStringLiteral("SET client_min_messages TO WARNING");
        // The schema is created before the search path names it, so unqualified table names on
        // this connection then resolve there. SQLite leaves the list empty and the loop below does
        // nothing.
        if (!target.schema.isEmpty()) {
            // The name was checked above, so it can stand in the text unquoted.
            setup << QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(target.schema)
                  << QStringLiteral("SET search_path TO %1").arg(target.schema);
        }
    }
    for (const QString &sql : setup) {
        if (!q.exec(sql)) {
            const QString reason = q.lastError().text();
            // The query holds on to the connection as well, so it is released first.
            q = QSqlQuery();
            conn.close();
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            fail(error, QStringLiteral("No se pudo preparar la conexión: %1").arg(reason));
            return false;
        }
    }
    *db = conn;
    return true;
}

} // namespace vxdb
