#pragma once

#include "appserver.h"
#include "remoteserver.h"
#include "sessionconnection.h"
#include "sqlconnectionsettings.h"

#include <QString>
#include <memory>

// The base form's connection to the module's application server (its DCOMCnction). Opened
// from the host's session; datasets reach the server through GetServer().
class SDCOMConnection : public TCustomRemoteServer
{
public:
    SDCOMConnection();
    ~SDCOMConnection() override;

    QString ServerGUID;
    QString ServerName;

    // Connects to the session's database; raises EServerError with a Spanish message that
    // never holds the password. The session is kept (in memory) for reconnecting.
    void open(const TSessionConnection &session);
    void close();
    bool Connected() const;
    // true connects (again) with the last session; false closes.
    void setConnected(bool value);

    // The connected server; raises EServerError when there is none.
    TAppServer *AppServer();
    // The server, connecting first when the connection is closed or was lost.
    TAppServer *GetServer() override;

    // Uses a server made elsewhere (another backend, a test double); takes it over.
    void setAppServer(std::unique_ptr<TAppServer> server);

    // The connection values of a session; raises EServerError for an unknown protocol or a
    // bad server text.
    static TSqlConnectionSettings settingsFor(const TSessionConnection &session);

private:
    std::unique_ptr<TAppServer> m_server;
    TSessionConnection m_session;
    bool m_hasSession = false;
    bool m_givenOpen = false; // a server given with setAppServer is "connected" until closed
};
