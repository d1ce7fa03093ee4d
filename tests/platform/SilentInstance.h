#pragma once

#include "MySingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

// A "running instance" that accepts every hand-over connection and never answers.
class SilentInstance : public QLocalServer {
public:
    SilentInstance()
    {
        QLocalServer::removeServer(MySingleInstance::serverPath());   // a killed instance's file
        m_listening = listen(MySingleInstance::serverPath());
        connect(this, &QLocalServer::newConnection, this, [this] {
            while (nextPendingConnection())
                ++m_connections;   // the sockets stay open, children of the server
        });
    }
    bool listening() const { return m_listening; }
    int connections() const { return m_connections; }

private:
    bool m_listening = false;
    int m_connections = 0;
};
