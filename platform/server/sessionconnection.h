#pragma once

#include <QString>

// The host's description of where the module's server lives, as the load arguments give it.
// protocol "SQLITE": alias is the database file (it must exist);
// protocol "PGSQL": server is host[:port], alias the database name;
// protocol "ODBC": alias is the data source name.
// The password is held in memory only: never logged, shown or written.
struct TSessionConnection
{
    QString protocol;
    QString alias;
    QString server;
    QString user;
    QString password;
    QString dialect; // the host's SQL dialect ("MSSQL", "ORACLE", "SYBASE"); empty: the backend's
};
