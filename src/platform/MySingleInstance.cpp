#include "MySingleInstance.h"

#include "MyJson.h"
#include "MyLogger.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Why the running instance takes no more hand-overs (empty: it takes them); set on the GUI
// thread, read on the serving thread.
struct MyHandOverRefusal {
    std::mutex mutex;
    QString reason;

    QString get()
    {
        std::lock_guard lock(mutex);
        return reason;
    }
};

namespace {

// A running instance answers within milliseconds (it serves the socket on a thread of its own);
// a slow attempt is tried again.
constexpr std::chrono::milliseconds attemptTimeout{1000};

// Whether no instance serves the socket at `name`: there is none, or it refuses connections.
// A connection that is made is closed at once: the instance drops it unread.
bool nobodyServes(const QByteArray &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    const int error = errno;
    ::close(fd);
    return rc != 0 && (error == ENOENT || error == ECONNREFUSED);
}

// The lock claimEarly took, until start() listens.
std::unique_ptr<QLockFile> &earlyLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MySingleInstance"));
    return logger;
}

// One attempt of a second start to hand its frame over. Owns its socket and timer (children),
// finishes once, and is deleted by its awaiter with deleteLater: the awaiter resumes inside a
// signal of the socket.
class HandOverAttempt : public QObject {
    Q_OBJECT

public:
    enum class Result { Acked, Refused, NoServer, Stale, Failed };

    HandOverAttempt(const QString &path, QByteArray frame, std::chrono::milliseconds timeout)
        : m_socket(new QLocalSocket(this)), m_frame(std::move(frame))
    {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timeout] {
            finish(Result::Failed, QStringLiteral("no answer within %1 ms").arg(timeout.count()));
        });
        connect(m_socket, &QLocalSocket::connected, this, [this] { m_socket->write(m_frame); });
        connect(m_socket, &QLocalSocket::readyRead, this, [this] { m_reply += m_socket->readAll(); });
        connect(m_socket, &QLocalSocket::disconnected, this, &HandOverAttempt::onDisconnected);
        connect(m_socket, &QLocalSocket::errorOccurred, this, &HandOverAttempt::onError);
        timer->start(timeout);
        m_socket->connectToServer(path);   // may fail at once, before anyone awaits `finished`
    }

    bool isDone() const { return m_done; }
    Result result() const { return m_result; }
    const QString &reason() const { return m_reason; }

signals:
    void finished();

private:
    void onDisconnected()
    {
        if (m_done)
            return;
        m_reply += m_socket->readAll();
        if (m_reply.startsWith('A'))
            finish(Result::Acked, {});
        else if (m_reply.startsWith('R'))
            finish(Result::Refused, QString::fromUtf8(m_reply.mid(1)));
        else
            finish(Result::Failed, QStringLiteral("the running instance closed the connection without an answer"));
    }

    void onError(QLocalSocket::LocalSocketError error)
    {
        switch (error) {
        case QLocalSocket::PeerClosedError:
            return;   // the answer, if any, is read on disconnected
        case QLocalSocket::ServerNotFoundError:
            finish(Result::NoServer, m_socket->errorString());
            return;
        case QLocalSocket::ConnectionRefusedError:
            finish(Result::Stale, m_socket->errorString());
            return;
        default:
            finish(Result::Failed, m_socket->errorString());
        }
    }

    void finish(Result result, const QString &reason)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        m_reason = reason;
        m_socket->abort();
        emit finished();
    }

    QLocalSocket *m_socket;
    QByteArray m_frame;
    QByteArray m_reply;
    bool m_done = false;
    Result m_result = Result::Failed;
    QString m_reason;
};

// The listening end of the running instance; it and its connections live on the serving thread.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceServer(std::shared_ptr<MyHandOverRefusal> refusal) : m_refusal(std::move(refusal)) {}
    QString refusal() const { return m_refusal->get(); }

    bool listen(const QString &path, QString *why)
    {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(path)) {
            *why = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
            return false;
        }
        connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
        return true;
    }

signals:
    void received(const QStringList &args);
    void refused(const QString &reason);

private:
    void onNewConnection();

    QLocalServer *m_server = nullptr;
    std::shared_ptr<MyHandOverRefusal> m_refusal;
};

// Reads one hand-over from a connection of the running instance and answers it. A child of its
// socket; the socket deletes itself once disconnected.
class IncomingHandOver : public QObject {
    Q_OBJECT

public:
    IncomingHandOver(QLocalSocket *socket, InstanceServer *owner)
        : QObject(socket), m_socket(socket), m_owner(owner)
    {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            drop(QStringLiteral("the message was not complete after %1 ms (%2 bytes)")
                     .arg(MySingleInstance::incompleteTimeout.count()).arg(m_buffer.size()));
        });
        timer->start(MySingleInstance::incompleteTimeout);
        connect(socket, &QLocalSocket::readyRead, this, &IncomingHandOver::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        onReadyRead();
    }

private:
    void onReadyRead()
    {
        if (m_done)
            return;
        // Never hold more than one frame and one byte: enough to tell that a sender sent too much.
        const qint64 room = 4 + MySingleInstance::maxMessageBytes + 1 - m_buffer.size();
        m_buffer += m_socket->read(room);
        if (m_buffer.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        if (length > MySingleInstance::maxMessageBytes) {
            drop(QStringLiteral("the message has %1 bytes, more than the limit of %2")
                     .arg(length).arg(MySingleInstance::maxMessageBytes));
            return;
        }
        if (m_buffer.size() < 4 + qint64(length)) {
            m_buffer.reserve(4 + qsizetype(length) + 1);
            return;
        }
        if (m_buffer.size() > 4 + qint64(length)) {
            drop(QStringLiteral("more bytes follow the message"));
            return;
        }
        QString why;
        const std::optional<QStringList> args = MySingleInstance::decodeMessage(m_buffer.mid(4), &why);
        if (!args) {
            drop(why);
            return;
        }
        if (const QString refusal = m_owner->refusal(); !refusal.isEmpty()) {
            // Not taken: the second start says so, rather than ending as if it had been.
            m_done = true;
            m_buffer.clear();
            mylog().info(MyLogItem(QStringLiteral("refused a second start's arguments"), QStringList{refusal}));
            m_socket->write("R" + refusal.toUtf8());
            m_socket->disconnectFromServer();
            return;
        }
        m_done = true;
        m_buffer.clear();
        m_socket->write("A");
        m_socket->disconnectFromServer();
        emit m_owner->received(*args);
    }

    void drop(const QString &why)
    {
        if (m_done)
            return;
        m_done = true;
        m_buffer.clear();
        mylog().warning(MyLogItem(QStringLiteral("dropped a message of a second start"), QStringList{why}));
        m_socket->write("R" + why.toUtf8());
        m_socket->disconnectFromServer();
        emit m_owner->refused(why);
    }

    QLocalSocket *m_socket;
    InstanceServer *m_owner;
    QByteArray m_buffer;
    bool m_done = false;
};

void InstanceServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        new IncomingHandOver(socket, this);
}

} // namespace

MySingleInstance::MySingleInstance(QObject *parent)
    : QObject(parent)
    , m_refusal(std::make_shared<MyHandOverRefusal>())
{
}

void MySingleInstance::refuseHandOvers(const QString &reason)
{
    std::lock_guard lock(m_refusal->mutex);
    m_refusal->reason = reason.isEmpty() ? QStringLiteral("refused") : reason;
}

MySingleInstance::~MySingleInstance() { stopServing(); }

void MySingleInstance::stopServing()
{
    if (!m_thread)
        return;
    // The server is deleted on its own thread as the thread ends; closing removes the socket file.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_server = nullptr;
    m_listening = false;
}

QString MySingleInstance::serverPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/TesseloMusic");
}

bool MySingleInstance::isListening() const { return m_listening; }

QByteArray MySingleInstance::encodeMessage(const QStringList &args)
{
    ordered_json array = ordered_json::array();
    for (const QString &arg : args)
        array.push_back(toStd(arg));
    const std::string body = dumpJsonStd(array);
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body.data(), qsizetype(body.size()));
    return frame;
}

std::optional<QStringList> MySingleInstance::decodeMessage(const QByteArray &body, QString *why)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        *why = QStringLiteral("the message is not UTF-8");
        return std::nullopt;
    }
    const ordered_json json = parseJsonOrDiscard(text);
    if (json.is_discarded() || !json.is_array()) {
        *why = QStringLiteral("the message is not a JSON array");
        return std::nullopt;
    }
    QStringList args;
    for (const ordered_json &item : json)
        args << (item.is_string() ? fromStd(item.get<std::string>()) : dumpJson(item));
    return args;
}

QByteArray MySingleInstance::handOverFrame(QStringList args)
{
    // The running instance works in a folder of its own: a file named relative to this
    // process's folder travels as an absolute path.
    for (QString &arg : args) {
        const QFileInfo file(arg);
        if (!arg.isEmpty() && file.isRelative() && file.exists())
            arg = file.absoluteFilePath();
    }
    return encodeMessage(args);
}

bool MySingleInstance::claimEarly(const QStringList &args)
{
    if (earlyLock())
        return true;
    const QString path = serverPath();
    const QByteArray name = QFile::encodeName(path);
    // What start() would fail on is left to it.
    if (name.size() >= qsizetype(sizeof(sockaddr_un::sun_path)) || handOverFrame(args).size() - 4 > maxMessageBytes)
        return false;
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    if (!lock->tryLock(0))
        return false;
    // No socket, or one that nobody serves (left by an instance that was killed): a socket
    // served, or one that cannot be told, is start()'s to try.
    if (!nobodyServes(name))
        return false;
    earlyLock() = std::move(lock);
    return true;
}

QCoro::Task<MySingleInstance::StartResult> MySingleInstance::start(QStringList args,
                                                                    std::chrono::milliseconds budget)
{
    const QString path = serverPath();
    const QByteArray frame = handOverFrame(args);
    if (frame.size() - 4 > maxMessageBytes)
        co_return StartResult{Outcome::Failed,
                              QStringLiteral("the %1 arguments take %2 bytes, more than the limit of %3 a running "
                                             "instance takes at once")
                                  .arg(args.size()).arg(frame.size() - 4).arg(maxMessageBytes)};
    QElapsedTimer clock;
    clock.start();
    // Taken by claimEarly already, or taken here before each attempt.
    std::unique_ptr<QLockFile> lock = std::exchange(earlyLock(), nullptr);
    if (!lock)
        lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    QString lastReason = QStringLiteral("no attempt was made");
    QPointer<MySingleInstance> self(this);

    for (;;) {
        const auto left = budget - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            co_return StartResult{Outcome::Failed, lastReason};
        if (!lock->isLocked() && !lock->tryLock(0)) {
            lastReason = QStringLiteral("another start holds %1").arg(lock->fileName());
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            continue;
        }

        // A running instance answers within milliseconds; a slow attempt is tried again.
        auto *attempt = new HandOverAttempt(path, frame, std::min(left, attemptTimeout));
        if (!attempt->isDone())
            co_await qCoro(attempt, &HandOverAttempt::finished);
        const HandOverAttempt::Result result = attempt->result();
        lastReason = attempt->reason();
        attempt->deleteLater();
        if (!self)
            co_return StartResult{Outcome::Failed, QStringLiteral("the guard was closed")};

        switch (result) {
        case HandOverAttempt::Result::Acked:
            co_return StartResult{Outcome::HandedOver, {}};
        case HandOverAttempt::Result::Refused:
            co_return StartResult{Outcome::Failed, QStringLiteral("the running instance refused the arguments: ") + lastReason};
        case HandOverAttempt::Result::Stale:
            // A socket file that nobody serves: what a crashed instance leaves behind.
            mylog().info(MyLogItem(QStringLiteral("removing a stale socket"), QStringList{path}));
            QLocalServer::removeServer(path);
            [[fallthrough]];
        case HandOverAttempt::Result::NoServer: {
            StartResult primary{Outcome::Primary, {}};
            listenOn(path, primary);
            co_return primary;   // the lock is released when it goes out of scope
        }
        case HandOverAttempt::Result::Failed:
            break;
        }
        lock->unlock();
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        if (!self)
            co_return StartResult{Outcome::Failed, QStringLiteral("the guard was closed")};
    }
}

void MySingleInstance::listenOn(const QString &path, StartResult &result)
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("single instance"));
    auto *server = new InstanceServer(m_refusal);
    server->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, server, &QObject::deleteLater);
    connect(server, &InstanceServer::received, this, &MySingleInstance::argumentsReceived, Qt::QueuedConnection);
    connect(server, &InstanceServer::refused, this, &MySingleInstance::handOverRefused, Qt::QueuedConnection);
    m_server = server;
    m_thread->start();
    QString why;
    bool listening = false;
    QMetaObject::invokeMethod(
        server, [server, path, &why] { return server->listen(path, &why); }, Qt::BlockingQueuedConnection, &listening);
    if (!listening) {
        // The program runs on without it; later starts then run as instances of their own.
        stopServing();
        result.reason = why;
        mylog().severe(MyLogItem(QStringLiteral("single instance"), QStringList{result.reason}));
        return;
    }
    m_listening = true;
    mylog().config(MyLogItem(QStringLiteral("single instance"), QStringList{QStringLiteral("listening on ") + path}));
}

#include "MySingleInstance.moc"
