#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace vxdb {

// The two databases the module runs on.
enum class DbDialect { SQLite, PostgreSQL, Unsupported };

// Which of the two a connection talks to, from its Qt driver name.
DbDialect dialectOf(const QSqlDatabase &db);

// The one stored form of a date on SQLite: "YYYY-MM-DD HH:MM:SS" (whole dates carry
// 00:00:00). PostgreSQL reads the same text into its timestamp columns.
QString dateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);

// A date as a statement value: the text above, or SQL NULL for an invalid date.
QVariant dateValue(const QDate &date);

} // namespace vxdb
