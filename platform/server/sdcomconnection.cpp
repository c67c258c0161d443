/*
 * Turns the host's session values into settings for a Qt SQL driver and holds the one application
 * server that datasets work through. That server is either a TSqlAppServer, which reports its own
 * open state, or one handed over ready made, whose state is just the m_givenOpen flag; a
 * dynamic_cast tells them apart. Closing keeps the server object, so setConnected(true) or
 * GetServer() can later reopen the same instance.
 */
#include "sdcomconnection.h"

#include "exceptions.h"
#include "sqlappserver.h"

SDCOMConnection::SDCOMConnection() = default;
SDCOMConnection::~SDCOMConnection() = default;

TSqlConnectionSettings SDCOMConnection::settingsFor(const TSessionConnection &session)
{
    TSqlConnectionSettings s;
    const QString protocol = session.protocol.trimmed().toUpper();
    s.user = session.user;
    s.password = session.password;
    if (protocol == QLatin1String("SQLITE")) {
        s.driver = QStringLiteral("QSQLITE");
        s.databaseName = session.alias.trimmed();
        if (s.databaseName.isEmpty())
            throw EServerError(QStringLiteral("La sesión no indica el archivo de la base de "
                                              "datos (alias de conexión vacío)."));
    } else if (protocol == QLatin1String("PGSQL")) {
        s.driver = QStringLiteral("QPSQL");
        s.databaseName = session.alias.trimmed();
        if (s.databaseName.isEmpty())
            throw EServerError(QStringLiteral("La sesión no indica la base de datos (alias de "
                                              "conexión vacío)."));
        QString server = session.server.trimmed();
        // Exactly one colon splits host and port: "db1:5433" gives host db1 and port 5433, and
        // ":5433" falls back to localhost. With two or more colons, as in "::1", the whole text
        // stays the host.
        const qsizetype colon = server.lastIndexOf(u':');
        if (colon >= 0 && server.indexOf(u':') == colon) {
            bool ok = false;
            const int port = server.mid(colon + 1).toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw EServerError(QStringLiteral("El puerto del servidor \"%1\" no es válido.")
                                       .arg(server));
            s.port = port;
            server = server.left(colon);
        }
        s.host = server.isEmpty() ? QStringLiteral("localhost") : server;
    } else if (protocol == QLatin1String("ODBC")) {
        s.driver = QStringLiteral("QODBC");
        s.databaseName = session.alias.trimmed();
        if (s.databaseName.isEmpty())
            throw EServerError(QStringLiteral("La sesión no indica el origen de datos ODBC "
                                              "(alias de conexión vacío)."));
    } else {
        throw EServerError(QStringLiteral("Protocolo de conexión desconocido: \"%1\". Se "
                                          "esperaba SQLITE, PGSQL u ODBC.")
                               .arg(session.protocol));
    }
    return s;
}

void SDCOMConnection::open(const TSessionConnection &session)
{
    const TSqlConnectionSettings settings = settingsFor(session);
    // The new server must open before it replaces the old one: when open() throws, m_server and
    // m_session stay as they were. The swap destroys the old server, and pointers handed out for
    // it become invalid.
    auto server = std::make_unique<TSqlAppServer>(settings, session.dialect);
    server->open();
    m_server = std::move(server);
    m_session = session;
    m_hasSession = true;
}

void SDCOMConnection::close()
{
    if (auto *sql = dynamic_cast<TSqlAppServer *>(m_server.get()))
        sql->close();
    m_givenOpen = false;
}

bool SDCOMConnection::Connected() const
{
    if (!m_server)
        return false;
    if (auto *sql = dynamic_cast<TSqlAppServer *>(m_server.get()))
        return sql->isOpen();
    return m_givenOpen;
}

void SDCOMConnection::setConnected(bool value)
{
    if (!value) {
        close();
        return;
    }
    if (Connected())
        return;
    if (auto *sql = dynamic_cast<TSqlAppServer *>(m_server.get())) {
        // Reopening the same object keeps pointers from AppServer() and GetServer() valid across a
        // reconnect.
        sql->open();
        return;
    }
    if (m_server) {
        m_givenOpen = true;
        return;
    }
    if (!m_hasSession)
        throw EServerError(QStringLiteral("La conexión con el servidor de aplicaciones no "
                                          "tiene una sesión que abrir."));
    open(m_session);
}

TAppServer *SDCOMConnection::AppServer()
{
    if (!Connected())
        throw EServerError(QStringLiteral("No hay conexión con el servidor de aplicaciones."));
    return m_server.get();
}

TAppServer *SDCOMConnection::GetServer()
{
    // A TSqlAppServer closes itself when a failed statement shows the connection is gone, so the
    // next request arrives here unconnected and opens it again.
    if (!Connected())
        setConnected(true);
    return m_server.get();
}

void SDCOMConnection::setAppServer(std::unique_ptr<TAppServer> server)
{
    // Takes ownership and destroys the previous server. A null server leaves the object
    // unconnected, and the old session is forgotten.
    m_server = std::move(server);
    m_givenOpen = m_server != nullptr;
    m_hasSession = false;
}
