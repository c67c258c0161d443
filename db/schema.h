#pragma once

#include "dbdialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vxdb {

// Creates every table and index of the module, in one transaction, on an SQLite or
// PostgreSQL connection whose tables do not exist yet. On failure nothing is left behind
// and the Spanish reason goes to *error.
bool createSchema(QSqlDatabase &db, QString *error);

// Drops those of the module's tables that exist, so a database can be made again in place.
bool dropSchema(QSqlDatabase &db, QString *error);

// The DDL for one dialect, one statement per entry, in creation order.
QStringList schemaStatements(DbDialect dialect);

// The module's table names, upper case, in creation order.
QStringList schemaTables();

} // namespace vxdb
