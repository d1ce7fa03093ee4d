#pragma once

// Loopback sockets that misbehave in the ways the client's time-outs are made for.

#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A port on 127.0.0.1 whose accept queue is full: the kernel drops further connection attempts,
// so a client's connect hangs as it does towards an unreachable host.
class FullBacklogPort {
public:
    FullBacklogPort();
    ~FullBacklogPort();
    FullBacklogPort(const FullBacklogPort &) = delete;
    FullBacklogPort &operator=(const FullBacklogPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_listen = -1;
    QList<int> m_fillers;
    quint16 m_port = 0;
};

// Accepts connections on 127.0.0.1 and never reads from them: an upload stalls once the
// socket buffers are full; a request waits for an answer that never comes.
class StalledServer : public QObject {
    Q_OBJECT
public:
    explicit StalledServer(QObject *parent = nullptr);
    quint16 port() const;
    int accepted() const { return m_sockets.size(); }

private:
    QTcpServer *m_server;
    QList<QTcpSocket *> m_sockets;
};
