#pragma once

#include <QString>

// Where a TSqlAppServer connects: a Qt SQL driver and its connection values. The password
// stays in memory; nothing here is written or shown.
struct TSqlConnectionSettings
{
    QString driver;       // "QSQLITE", "QPSQL", "QODBC"
    QString databaseName; // SQLite file, PostgreSQL database, ODBC data source
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;      // Qt connect options, e.g. "connect_timeout=5"

    static TSqlConnectionSettings sqlite(const QString &file)
    {
        TSqlConnectionSettings s;
        s.driver = QStringLiteral("QSQLITE");
        s.databaseName = file;
        return s;
    }
};
