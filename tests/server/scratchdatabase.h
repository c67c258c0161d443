#pragma once

#include "generatoroptions.h"
#include "sqlappserver.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// A database of its own for one test, on either backend: a new SQLite file in a scratch
// folder, or a PostgreSQL database of its own on the CI server (dropped at the end, so tests
// running side by side do not meet).
class ScratchDatabase
{
public:
    enum Backend { Sqlite, Postgres };

    explicit ScratchDatabase(Backend backend);
    ~ScratchDatabase();

    static bool backendAvailable(Backend backend);
    static const char *backendName(Backend backend);

    Backend backend() const { return m_backend; }
    TSqlConnectionSettings settings() const { return m_settings; }
    // An opened server on this database, statements in the given host dialect.
    std::unique_ptr<TSqlAppServer> server(const QString &hostDialect = "MSSQL") const;

    // A direct connection for setting up and checking, beside the server's own.
    QSqlDatabase direct() const { return m_direct; }
    void exec(const QString &sql) const;         // fails the test on error
    // Creates the schema and writes the demo data; on error fails the test and answers false.
    bool loadDemo() const;
    // The same with the data those options generate (a company of its own size, seed...).
    bool load(const vxdb::GeneratorOptions &options) const;
    QVariant scalar(const QString &sql) const;    // the first column of the first row

private:
    Backend m_backend;
    TSqlConnectionSettings m_settings;
    QString m_connectionName;
    QString m_database;
    QSqlDatabase m_admin;
    QSqlDatabase m_direct;
};
