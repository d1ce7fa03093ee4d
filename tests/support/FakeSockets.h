#pragma once

// Loopback sockets that misbehave in the ways the client's time-outs are made for.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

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

// An HTTP proxy on 127.0.0.1, the application's proxy while it lives: every connection the
// program's HTTP clients open comes here, whatever host it names (and so no name is looked up on
// this machine). It counts them and closes each unanswered.
class CountingProxy : public QObject {
    Q_OBJECT
public:
    explicit CountingProxy(QObject *parent = nullptr);
    ~CountingProxy() override;
    int connections() const { return m_connections; }

private:
    QTcpServer *m_server;
    int m_connections = 0;
};

// Answers every request with status 200, a length of 100000 bytes and 4000 of them, then closes
// the connection: a download cut mid-body.
class CutBodyServer : public QObject {
    Q_OBJECT
public:
    explicit CutBodyServer(QObject *parent = nullptr);
    QString url(const QString &path) const;

private:
    QTcpServer *m_server;
};

// Answers every GET on 127.0.0.1 with status 200 and the same body, from a thread of its own:
// the test's thread writes nothing to the sockets, so what it writes is what the client wrote.
class ThreadedBodyServer {
public:
    explicit ThreadedBodyServer(QByteArray body);
    ~ThreadedBodyServer();
    ThreadedBodyServer(const ThreadedBodyServer &) = delete;
    ThreadedBodyServer &operator=(const ThreadedBodyServer &) = delete;
    QString url(const QString &path) const;

private:
    QByteArray m_body;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Answers every request on 127.0.0.1 with status 200 and `total` bytes of filler, from a thread of
// its own, the length announced or not (then only the closed connection ends the answer): an
// answer far larger than a client should keep. With kEndless the filler goes on until the client
// drops the connection (at most 1 GiB, so that a client that keeps everything cannot take the
// machine's memory). It never waits for the client beyond what the socket buffers hold, and notes
// for each connection how many body bytes went out and whether the client closed it before all
// of them did.
//
// What went out is then what the client read plus what the two socket buffers between them hold.
// Those buffers are made small and fixed before the answer starts, whatever the machine's TCP
// tuning (which grows them to tens of MiB): this end's send buffer, and the receive buffer of the
// client's end when the client is this process (the socket whose address is the connection's
// peer). A client elsewhere keeps the machine's largest receive buffer.
class HugeAnswerServer {
public:
    static constexpr qint64 kEndless = -1;
    HugeAnswerServer(qint64 total, bool announced, QByteArray contentType = "application/json");
    ~HugeAnswerServer();
    HugeAnswerServer(const HugeAnswerServer &) = delete;
    HugeAnswerServer &operator=(const HugeAnswerServer &) = delete;
    QString url(const QString &path) const;
    int ended() const { return m_ended; }                 // connections that are over
    qint64 lastSent() const { return m_lastSent; }        // body bytes written on the last of them
    bool lastCutByClient() const { return m_lastCut; }    // it was closed by the client mid-answer
    qint64 sending() const { return m_sending; }          // body bytes written so far on the current one
    // The most of the last connection's answer that went out without the client program having
    // read it: what this end's send buffer and the client's receive buffer hold, as the system
    // set them, and once more the receive buffer for a Qt client, whose connection thread takes
    // in what its socket holds at once (all of it, for an answer without a length).
    qint64 buffered() const { return m_sendBuffer + 2 * m_receiveBuffer; }

private:
    qint64 m_total;
    bool m_announced;
    QByteArray m_contentType;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_client{-1};
    std::atomic<int> m_ended{0};
    std::atomic<qint64> m_lastSent{0};
    std::atomic<bool> m_lastCut{false};
    std::atomic<qint64> m_sending{0};
    std::atomic<qint64> m_receiveBuffer{0};
    std::atomic<qint64> m_sendBuffer{0};
    std::thread m_thread;
};

// A picture host on 127.0.0.1 that serves every connection at once, each from a thread of its
// own: a GET whose path holds "endless" is answered with filler and no length until the client
// drops the connection (at most 1 GiB each); any other GET with `picture` and its length. It
// counts the requests of each path, the connections open together (now and at most) and the body
// bytes it wrote. At most 64 connections are served in its life; later ones are closed unanswered.
class PictureHost {
public:
    explicit PictureHost(QByteArray picture);
    ~PictureHost();
    PictureHost(const PictureHost &) = delete;
    PictureHost &operator=(const PictureHost &) = delete;
    QString url(const QString &path) const;
    int requestsTo(const QString &path) const;
    int requests() const { return m_requests; }
    int open() const { return m_open; }
    int mostOpen() const { return m_mostOpen; }
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    void serve(int fd);

    QByteArray m_picture;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_open{0};
    std::atomic<int> m_mostOpen{0};
    std::atomic<qint64> m_bodyBytes{0};
    mutable std::mutex m_mutex;
    QHash<QString, int> m_byPath;
    QList<int> m_clients;
    std::vector<std::thread> m_served;
    std::thread m_thread;
};

// Forwards the connections it accepts on 127.0.0.1 to a server on 127.0.0.1, byte for byte in
// both directions. While refusals are left, a new connection's first request is answered with a
// status of the proxy's own (503 by default), with no body, and the connection closed: a server
// that turns one request away.
class RefusingProxy : public QObject {
    Q_OBJECT
public:
    explicit RefusingProxy(quint16 targetPort, QObject *parent = nullptr);
    quint16 port() const;
    // http://127.0.0.1:<port> + path.
    QString url(const QString &path) const;
    void refuseNext(int connections, int status = 503);
    int refused() const { return m_refused; }
    int forwarded() const { return m_forwarded; }

private:
    void refuse(QTcpSocket *client);
    void forward(QTcpSocket *client);

    QTcpServer *m_server;
    quint16 m_target;
    int m_toRefuse = 0;
    int m_status = 503;
    int m_refused = 0;
    int m_forwarded = 0;
};

// Files of this process may grow to `bytes` at most while it lives: a disk that is full.
struct FullDisk {
    rlimit saved{};
    explicit FullDisk(rlim_t bytes);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};
