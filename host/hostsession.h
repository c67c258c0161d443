#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The user's session as the suite's host hands it to a module.
struct THostSession
{
    QString protocolo = QStringLiteral("SQLITE");
    QString alias;              // SQLite: the database file
    QString servidor;
    QString usuario;
    QString clave;              // in memory only: never shown, logged or written
    QString empresa = QStringLiteral("1");
    QString parametros;         // the host's parameter string
    QString versionCliente = QStringLiteral("1.0");
    QString fechaCliente;       // dd/mm/yyyy; today when not given
    QString dialecto;           // empty: the backend's own
    QString permisoConsulta = QStringLiteral("S");
    QString codigoUsuario = QStringLiteral("ADMIN");
    int sesion = 1;

    // Settings file ([Sesion] Protocolo, Alias, Servidor, Usuario, Clave, Empresa, Parametros,
    // VersionCliente, FechaCliente, Dialecto, PermisoConsulta, CodigoUsuario, SesionID), then
    // the options over it, then VORBAX_CLAVE for the password. Raises Exception with a
    // message for a settings file that cannot be read or a bad value.
    static THostSession fromCommandLine(const QCommandLineParser &parser);
    static void addOptions(QCommandLineParser &parser);

    // The demo database beside the program: <bin>/../data/vorbax-demo.sqlite.
    static QString demoDatabase();
};
