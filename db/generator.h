#pragma once

#include "generatoroptions.h"

#include <QSqlDatabase>
#include <QString>

namespace vxdb {

// Fills a database whose schema exists (createSchema) and whose tables are empty with a
// consistent data set: companies with their payroll parameters, periods, concepts and
// entities, and per contract the employee, the payroll history, the final-settlement
// concept rows, bases, bonus, vacation and severance records and affiliations. The same
// options give the same data on SQLite and on PostgreSQL. Everything is written in one
// transaction; on failure nothing is kept and the Spanish reason goes to *error.
bool generate(QSqlDatabase &db, const GeneratorOptions &options, QString *error,
              GeneratorStats *stats = nullptr);

} // namespace vxdb
