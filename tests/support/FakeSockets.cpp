/*
 * Provides loopback servers and process-wide settings that put a client through network and disk
 * trouble: full backlogs, stalled or cut transfers, oversized answers, refusing proxies and file
 * size limits. The servers built on QTcpServer need the event loop of their thread. Those built on
 * raw sockets block in threads of their own and serve even while the test's thread is busy. The
 * threaded ones stop in a fixed order: set m_stop, shut the sockets down to wake blocked calls,
 * join, then close the listening socket. CountingProxy and FullDisk change state of the whole
 * process, so their lifetime marks the span in which it applies.
 */
#include "FakeSockets.h"

#include <QFile>
#include <QTimer>
#include <csignal>
#include <memory>

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 with a port the system picks; its address in addr.
int listenLoopback(int backlog, sockaddr_in &addr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to choose one. getsockname then overwrites addr with the
    // chosen port, still in network byte order, so callers convert it with ntohs.
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        qFatal("cannot listen on 127.0.0.1");
    return fd;
}

// Reads a request up to the end of its head (or of the connection).
QByteArray readRequestHead(int fd)
{
    QByteArray request;
    char buf[4096];
    // A read may bring only part of the head, or some of the body along with it. When the client
    // closes or the read fails, what has arrived so far is returned, so a caller may get an
    // incomplete or empty head.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        request.append(buf, n);
    }
    return request;
}

// The most a TCP socket of this machine buffers in one direction ("tcp_rmem" or "tcp_wmem": the
// last of the three sizes).
qint64 machineSocketBuffer(const char *name)
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(name));
    // Where the file cannot be read, 32 MiB stands in as the answer.
    if (!file.open(QIODevice::ReadOnly))
        return 32 * 1024 * 1024;
    // simplified() turns the tabs and the final newline into single spaces, so "4096 131072
    // 6291456" splits cleanly and gives 6291456.
    return file.readAll().simplified().split(' ').constLast().toLongLong();
}

// Sets a socket's buffer in one direction (SO_RCVBUF or SO_SNDBUF), which also stops the system
// growing it; the size the system then gives it (twice what was asked, for its bookkeeping).
qint64 fixSocketBuffer(int fd, int option, int bytes)
{
    int size = 0;
    socklen_t len = sizeof size;
    // Asking for 65536 reads back as 131072 on Linux, unless the system's cap is lower. A failure
    // of either call gives -1, which the caller takes as a sign to assume the machine's maximum
    // instead.
    if (::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes) != 0 || ::getsockopt(fd, SOL_SOCKET, option, &size, &len) != 0)
        return -1;
    return size;
}

// The other end of an accepted connection when this process holds it: the socket whose own
// address is the connection's peer address and whose peer is this end. -1 when there is none.
int ownPeerEnd(int fd)
{
    // If this end is port 5000 and its peer port 40000, the search is for a descriptor with local
    // port 40000 and peer port 5000. The result is only borrowed: it still belongs to the client,
    // so the caller must not close it.
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0)
        return -1;
    len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
        return -1;
    const auto same = [](const sockaddr_in &a, const sockaddr_in &b) {
        // Comparing the three fields leaves the structure's padding out of the result.
        return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    };
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent *entry = ::readdir(dir)) {
        bool isNumber = false;
        const int other = QByteArray(entry->d_name).toInt(&isNumber);
        // The entries "." and ".." are not numbers and are skipped here.
        if (!isNumber || other == fd)
            continue;
        sockaddr_in otherLocal{};
        sockaddr_in otherPeer{};
        // getsockname overwrites len, so it is set again before each call. The call fails for
        // files, pipes and the directory's own descriptor, which filters them out.
        len = sizeof otherLocal;
        if (::getsockname(other, reinterpret_cast<sockaddr *>(&otherLocal), &len) != 0 || !same(otherLocal, peer))
            continue;
        len = sizeof otherPeer;
        if (::getpeername(other, reinterpret_cast<sockaddr *>(&otherPeer), &len) == 0 && same(otherPeer, local)) {
            found = other;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

FullBacklogPort::FullBacklogPort()
{
    sockaddr_in addr{};
    m_listen = listenLoopback(0, addr);
    m_port = ntohs(addr.sin_port);
    // A backlog of 0 holds one connection; the next attempts fill the SYN side.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise wait here. The
        // sockets stay open in m_fillers, since closing them would free the places they take.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        m_fillers << fd;
    }
}

FullBacklogPort::~FullBacklogPort()
{
    for (int fd : m_fillers)
        ::close(fd);
    ::close(m_listen);
}

// Accepts connections and does not read from them. Once Qt's small buffer and the kernel's buffers
// are full, the client's sending stalls while the connection stays open.
StalledServer::StalledServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several connections, so the queue is emptied each time.
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            s->setReadBufferSize(1024);   // Qt stops reading from the kernel once this is full
            m_sockets << s;
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on 127.0.0.1");
}

quint16 StalledServer::port() const
{
    return m_server->serverPort();
}

// Makes itself the application's proxy and drops whatever connects. connections therefore shows
// how many attempts went through the proxy, though none of them succeeds.
CountingProxy::CountingProxy(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            ++m_connections;
            s->abort();
            s->deleteLater();
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on 127.0.0.1");
    // This has to follow listen, because the port is not known before.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server->serverPort()));
}

CountingProxy::~CountingProxy()
{
    // The application is left with no proxy, whatever was set before the object was made.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Promises 100000 bytes, sends 4000 and closes, so the client sees the connection end with 96000
// bytes missing.
CutBodyServer::CutBodyServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [s] {
                if (!s->readAll().contains("\r\n\r\n") || s->property("answered").toBool())
                    return;
                // readyRead can fire again for the same request; the property keeps the answer to
                // one per connection.
                s->setProperty("answered", true);
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n\r\n");
                s->write(QByteArray(4000, 'x'));
                // The pause leaves the client time to take in the partial body before the end
                // arrives.
                QTimer::singleShot(50, s, [s] { s->disconnectFromHost(); });
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString CutBodyServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path);
}

ThreadedBodyServer::ThreadedBodyServer(QByteArray body)
    : m_body(std::move(body))
{
    sockaddr_in addr{};
    m_listen = listenLoopback(8, addr);
    m_port = ntohs(addr.sin_port);
    // One thread serves the clients in turn; others wait in the backlog of 8. A failed accept goes
    // back to the loop condition, which is how the destructor's shutdown ends the thread.
    m_thread = std::thread([this] {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            // The head is read but not looked at, so any path gets the same body.
            readRequestHead(fd);
            const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\nContent-Length: "
                                      + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
            // write may take only part of the answer, so done marks where the next call goes on. A
            // result of 0 or less gives up on this client, and the thread goes on to the next.
            for (qsizetype done = 0; done < answer.size();) {
                const ssize_t n = ::write(fd, answer.constData() + done, size_t(answer.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(fd);
        }
    });
}

ThreadedBodyServer::~ThreadedBodyServer()
{
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);   // wakes the accept
    // Joining before the close keeps the descriptor's number from being reused while the thread
    // may still pass it to accept.
    m_thread.join();
    ::close(m_listen);
}

QString ThreadedBodyServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// Sends a body of spaces of the given size and records how far it got, so a test can tell whether
// a client stopped reading early. The count is of bytes the kernel accepted, which can run ahead
// of what the client read by what the two buffers hold; their sizes are recorded for that reason.
HugeAnswerServer::HugeAnswerServer(qint64 total, bool announced, QByteArray contentType)
    : m_total(total)
    , m_announced(announced)
    , m_contentType(std::move(contentType))
{
    sockaddr_in addr{};
    m_listen = listenLoopback(8, addr);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] {
        const QByteArray filler(64 * 1024, ' ');
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Published so that the destructor can shut down a connection on which this thread is
            // blocked.
            m_client = fd;
            readRequestHead(fd);
            // Small enough that what the buffers hold is far below the limits the clients keep
            // to, large enough not to slow the answer down.
            const qint64 send = fixSocketBuffer(fd, SO_SNDBUF, 64 * 1024);
            // The receiving buffer belongs to the client's socket, which can be reached only when
            // the client runs in this process.
            const int peerEnd = ownPeerEnd(fd);
            const qint64 receive = peerEnd >= 0 ? fixSocketBuffer(peerEnd, SO_RCVBUF, 128 * 1024) : -1;
            m_sendBuffer = send > 0 ? send : machineSocketBuffer("tcp_wmem");
            m_receiveBuffer = receive > 0 ? receive : machineSocketBuffer("tcp_rmem");
            m_sending = 0;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\nConnection: close\r\n";
            // Without a length, the client learns the end of the body only from the connection
            // closing.
            if (m_announced)
                head += "Content-Length: " + QByteArray::number(m_total) + "\r\n";
            head += "\r\n";
            // MSG_NOSIGNAL makes a vanished client show as an error instead of a SIGPIPE that
            // would end the process. A head sent only in part counts as cut too.
            bool cut = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != ssize_t(head.size());
            // Even the endless body stops, at 1 GiB.
            const qint64 end = m_total == kEndless ? qint64(1024) * 1024 * 1024 : m_total;
            qint64 sent = 0;
            while (!cut && !m_stop && sent < end) {
                // The last chunk is trimmed to the total: 100000 bytes go as at most 65536 and
                // then the rest.
                const size_t chunk = size_t(std::min<qint64>(filler.size(), end - sent));
                const ssize_t n = ::send(fd, filler.constData(), chunk, MSG_NOSIGNAL);
                if (n <= 0)
                    cut = true;
                else
                    m_sending = sent += n;
            }
            // The results are stored before m_ended goes up, so a test that waits for the count
            // finds them filled in. m_client is reset before the close, so the destructor does not
            // pick up a number that has been given back.
            m_lastSent = sent;
            m_lastCut = cut;
            m_client = -1;
            ::close(fd);
            ++m_ended;
        }
    });
}

HugeAnswerServer::~HugeAnswerServer()
{
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);   // wakes the accept
    if (const int fd = m_client; fd >= 0)
        ::shutdown(fd, SHUT_RDWR);     // and a send to a client that stopped reading
    m_thread.join();
    ::close(m_listen);
}

QString HugeAnswerServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// Serves each connection on a thread of its own, so that parallel downloads really overlap and
// m_mostOpen can show how many did.
PictureHost::PictureHost(QByteArray picture)
    : m_picture(std::move(picture))
{
    sockaddr_in addr{};
    m_listen = listenLoopback(64, addr);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard lock(m_mutex);
            // Finished threads stay in m_served until the destructor, so 64 is the limit for the
            // object's whole life and not for connections open at once; later ones are closed
            // unanswered.
            if (m_stop || m_served.size() >= 64) {
                ::close(fd);
                continue;
            }
            // The descriptor is listed before its thread starts, under the lock the destructor
            // takes, so each running thread has a client that can be woken.
            m_clients << fd;
            m_served.emplace_back([this, fd] { serve(fd); });
        }
    });
}

PictureHost::~PictureHost()
{
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);   // wakes the accept
    // Once the accepting thread is gone, m_served and m_clients cannot grow. The lock is then
    // released before the threads are joined, because serve needs it to finish.
    m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        for (int fd : std::as_const(m_clients))
            ::shutdown(fd, SHUT_RDWR);   // wakes a read or a send to a client that stopped reading
    }
    for (std::thread &t : m_served)
        t.join();
    ::close(m_listen);
}

QString PictureHost::url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

int PictureHost::requestsTo(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return m_byPath.value(path);
}

void PictureHost::serve(int fd)
{
    const int open = ++m_open;
    // Raises the maximum without a lock. A failed exchange reloads most: with open at 3 and most
    // at 2 it stores 3, but if another thread has meanwhile stored 5, the loop ends and 5 stays.
    for (int most = m_mostOpen; open > most && !m_mostOpen.compare_exchange_weak(most, open);) {
    }
    const QByteArray head = readRequestHead(fd);
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    // A client that leaves without sending anything gives fewer than two parts and is not counted
    // as a request.
    if (line.size() >= 2) {
        const QString path = QString::fromLatin1(line[1]);
        ++m_requests;
        {
            std::lock_guard lock(m_mutex);
            ++m_byPath[path];
        }
        // A path containing "endless" gets neither a length nor the picture, only spaces, until
        // the client leaves, the host stops or 1 GiB has been sent.
        const bool endless = path.contains(QLatin1String("endless"));
        QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
        answer += endless ? QByteArray("\r\n") : "Content-Length: " + QByteArray::number(m_picture.size()) + "\r\n\r\n" + m_picture;
        bool cut = ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) != ssize_t(answer.size());
        // A picture counts in full or, when its send was cut, as 0.
        qint64 sent = cut || endless ? 0 : m_picture.size();
        const QByteArray filler(64 * 1024, ' ');
        for (const qint64 end = qint64(1024) * 1024 * 1024; endless && !cut && !m_stop && sent < end;) {
            const ssize_t n = ::send(fd, filler.constData(), size_t(filler.size()), MSG_NOSIGNAL);
            cut = n <= 0;
            sent += std::max<ssize_t>(n, 0);
        }
        m_bodyBytes += sent;
    }
    --m_open;
    // The lock covers both the removal and the close, so the destructor cannot shut down a number
    // that is already closed.
    std::lock_guard lock(m_mutex);
    m_clients.removeOne(fd);
    ::close(fd);
}

// Answers the next m_toRefuse connections itself and passes the others on to the target port byte
// for byte, so a test can make a service fail a set number of times and then recover.
RefusingProxy::RefusingProxy(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_target(targetPort)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            if (m_toRefuse > 0) {
                --m_toRefuse;
                refuse(s);
            } else {
                forward(s);
            }
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on 127.0.0.1");
}

quint16 RefusingProxy::port() const { return m_server->serverPort(); }

QString RefusingProxy::url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }

void RefusingProxy::refuseNext(int connections, int status)
{
    m_toRefuse = connections;
    m_status = status;
}

void RefusingProxy::refuse(QTcpSocket *client)
{
    // Copied when the connection is accepted, so a later refuseNext does not change the answer
    // this client gets.
    const int status = m_status;
    // The head may come in pieces, so it is collected across signals until the blank line is
    // there.
    auto head = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::readyRead, client, [this, client, head, status] {
        head->append(client->readAll());
        if (!head->contains("\r\n\r\n") || client->property("answered").toBool())
            return;
        client->setProperty("answered", true);
        // Counted when the refusal is written, so a client that connects and sends no full head
        // does not count.
        ++m_refused;
        client->write("HTTP/1.1 " + QByteArray::number(status)
                      + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    });
}

void RefusingProxy::forward(QTcpSocket *client)
{
    ++m_forwarded;
    // As a child of the client's socket, this one is deleted along with it.
    auto *server = new QTcpSocket(client);
    // What the client sends before the server's side is connected waits here.
    auto pending = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::readyRead, server, [client, server, pending] {
        if (server->state() == QAbstractSocket::ConnectedState)
            server->write(client->readAll());
        else
            pending->append(client->readAll());
    });
    connect(server, &QTcpSocket::connected, client, [server, pending] {
        server->write(*pending);
        pending->clear();
    });
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    // The server's end (closed, refused, failed): what it sent is passed on, then the client's
    // connection ends once that is written.
    const auto ended = [client, server] {
        // One end can raise both errorOccurred and disconnected, so this may run twice; a client
        // already closed is left alone.
        if (!client->isOpen())
            return;
        client->write(server->readAll());
        client->disconnectFromHost();
    };
    connect(server, &QTcpSocket::disconnected, client, ended);
    connect(server, &QTcpSocket::errorOccurred, client, ended);
    connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    server->connectToHost(QHostAddress::LocalHost, m_target);
}

FullDisk::FullDisk(rlim_t bytes)
{
    // The system sends SIGXFSZ for a write past the limit, and by default it ends the process.
    // Ignored, it lets the write fail with EFBIG instead. It stays ignored after the destructor.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the destructor can raise
    // the soft limit again without privileges. The limit applies to the size of each file, not to
    // their sum.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
}

FullDisk::~FullDisk() { setrlimit(RLIMIT_FSIZE, &saved); }
