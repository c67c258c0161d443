#pragma once

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <string>

namespace dbtest {

// A connection that closes and removes itself; for PostgreSQL it works in a schema of its
// own, dropped at the end, so parallel tests never see each other's tables.
class TestDb
{
public:
    ~TestDb();

    // A new SQLite file in a scratch folder.
    bool openSqlite(const QString &name, QString *error);
    // An existing SQLite file.
    bool openSqliteFile(const QString &path, QString *error);
    // A fresh schema on the test PostgreSQL server.
    bool openPostgres(const QString &name, QString *error);

    QSqlDatabase &db() { return m_db; }
    QString path() const { return m_path; }

private:
    QSqlDatabase m_db;
    QString m_connection;
    QString m_schema;
    QString m_path;
};

// Table name (upper case) -> column names (upper case), in column order.
QMap<QString, QStringList> columnsOf(QSqlDatabase &db);

// Table name -> column -> a portable type word ("int", "float", "text(12)", "timestamp"...).
QMap<QString, QMap<QString, QString>> typesOf(QSqlDatabase &db);

// Every row of every table as text lines, sorted, with values written the same way on both
// databases; two databases with equal dumps hold the same data.
QStringList dump(QSqlDatabase &db);

// A date read back from either database (SQLite gives the stored text).
QDate asDate(const QVariant &value);

// The first line where two dumps differ, or an empty text when they are equal.
std::string firstDifference(const QStringList &a, const QStringList &b);

// The single value of a query's first row (an invalid QVariant on failure).
QVariant scalar(QSqlDatabase &db, const QString &sql);

} // namespace dbtest
