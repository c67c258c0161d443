#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The host session as the suite's base package holds it. The module's load writes the
// connection values, the host's parameter string and the server identifiers; the host's
// own values (dialect, query permission, user code, session) come from the host through
// the shared application object (readHostSession).

extern QString gStProtocolo;       // connection protocol
extern QString gStAliasCnx;        // connection alias
extern QString gStParSrv;          // server
extern QString gStParUsu;          // user name
extern QString gStParPas;          // password: kept for the connection, never shown or written
extern QString gStParEmp;          // company
extern QString gStParHpv;          // the parameter string; after parsing, its first "AND" item
extern QString gStVersionCliente;  // version of the calling client
extern QString gStFechaCliente;    // date of the calling client
extern QString gStServerGUID;
extern QString gStServerName;
extern QString gStServerGUIDNet;
extern QString gStServerNameNet;
extern QString gStPublicKeyToken;
extern QString gStNombProg;        // program code, set by the process form
extern QString gStParPerCon;       // "S" grants the query permission
extern QString gStCodiUsua;        // user code
extern QString gStDriver;          // database dialect name ("MSSQL", "ORACLE", "SYBASE", ...)
extern int gInSessionID;           // session number

// The items of the host's parameter string; null until a load parses a non-blank string.
extern std::unique_ptr<QStringList> gSlParams;

// The host's session values that the load arguments do not carry, as the host leaves them
// in the Qt application's property kHostSessionProperty: a map with the keys "driver",
// "perCon", "codiUsua" and "sessionId". Keys that are absent leave their global unchanged.
inline constexpr const char *kHostSessionProperty = "vorbaxSession";
void readHostSession();

// Clears every session value (tests; a host that starts a new session).
void clearSession();
