#pragma once

class TAppServer;

// What a client dataset is connected through: the connection component that reaches the
// application server (the base form's DCOM connection).
class TCustomRemoteServer
{
public:
    virtual ~TCustomRemoteServer() = default;
    // The server object; connects first when needed. Raises EServerError when it cannot.
    virtual TAppServer *GetServer() = 0;
};
