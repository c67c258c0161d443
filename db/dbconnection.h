#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vxdb {

// Where a database lives. An empty sqlitePath means PostgreSQL: the password comes from
// libpq's own sources (PGPASSWORD, ~/.pgpass), never from here.
struct DbTarget {
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString user;
    QString database;
    QString schema;        // PostgreSQL schema to work in; empty = the default search path
};

// Opens a named Qt connection to the target ("QSQLITE" or "QPSQL"). On PostgreSQL a schema,
// when given, is created if missing and put first on the search path. On failure the
// connection is removed again and the Spanish reason goes to *error.
bool openDatabase(const DbTarget &target, const QString &connectionName, QSqlDatabase *db,
                  QString *error);

// True when the name can be used as a PostgreSQL schema without quoting.
bool isPlainIdentifier(const QString &name);

} // namespace vxdb
