#include "MyNetStreamPut.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QIODevice>
#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

constexpr qint64 kChunk = 512 * 1024;            // read from the file at a time
constexpr qint64 kQueued = 2 * 1024 * 1024;      // waiting in the socket at most
constexpr qint64 kContinueWaitMs = 1000;         // for "100 Continue" before the body goes anyway
constexpr qsizetype kHeadLimit = 64 * 1024;      // of an answer's status line and headers
constexpr int kTickMs = 100;                     // how long one wait lasts: cancellation is seen this soon
constexpr qint64 kReportMs = 100;

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct PutResult {
    int status = 0;
    Headers headers;
    std::optional<MyNetError_c> error;
};

PutResult failure(MyNetErrorKind_e kind, const QString &text) { return PutResult{0, {}, MyNetError_c(kind, text)}; }
PutResult cancelledResult() { return failure(MyNetErrorKind_e::Cancelled, QStringLiteral("the request was cancelled")); }

class ProgressRelay;

// Between the calling thread and the worker.
struct PutShared {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable arrived;
    ProgressRelay *relay = nullptr;   // null once the caller has gone
    qint64 posted = 0, delivered = 0;  // reports sent to the relay and run by it
    void report(qint64 done, qint64 total);
    void cancel()
    {
        cancelled = true;
        arrived.notify_all();
    }
};

// Hands the worker's progress to the callback on the calling thread. Calls queued to it are
// dropped with it.
class ProgressRelay : public QObject {
public:
    ProgressRelay(std::shared_ptr<PutShared> shared, MyProgressFn fn)
        : m_shared(std::move(shared))
        , m_fn(std::move(fn))
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->relay = this;
    }
    ~ProgressRelay() override
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->relay = nullptr;
        }
        m_shared->arrived.notify_all();
    }
    void arrive(qint64 done, qint64 total)
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            ++m_shared->delivered;
        }
        m_shared->arrived.notify_all();
        deliver(done, total);
    }
    void deliver(qint64 done, qint64 total)
    {
        if (done <= m_delivered)
            return;
        m_delivered = done;
        if (m_fn)
            m_fn(done, total);
    }

private:
    std::shared_ptr<PutShared> m_shared;
    MyProgressFn m_fn;
    qint64 m_delivered = 0;
};

// The caller sees the body's progress at most one report behind the sending: a report waits
// for the one before it to have been delivered. A cancel made on a report (a pause at 50 %)
// thus stops the body within a hundredth or so of where the caller saw it, however fast the
// server takes it.
void PutShared::report(qint64 done, qint64 total)
{
    std::unique_lock lock(mutex);
    while (relay && posted > delivered && !cancelled)
        arrived.wait_for(lock, std::chrono::milliseconds(kTickMs));
    if (!relay || cancelled)
        return;
    ++posted;
    QMetaObject::invokeMethod(relay, [relay = relay, done, total] { relay->arrive(done, total); }, Qt::QueuedConnection);
}

struct PutJob {
    QUrl url;
    QByteArray head;   // request line and headers, without the expectation and the closing line
    std::shared_ptr<QIODevice> device;
    qint64 start = 0;
    qint64 total = 0;
    QString trustedPem;
    MyNetOptions_c options;
};

// One answer's status line and headers taken from the front of `in`.
enum class Taken { More, Head, Bad };
Taken takeHead(QByteArray &in, int &status, Headers &headers)
{
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0)
        return in.size() > kHeadLimit ? Taken::Bad : Taken::More;
    const QList<QByteArray> lines = in.left(end).split('\n');
    in.remove(0, end + 4);
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    bool ok = false;
    status = first.size() >= 2 && first[0].startsWith("HTTP/1.") ? first[1].toInt(&ok) : 0;
    if (!ok || status < 100 || status > 599)
        return Taken::Bad;
    headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty()) {
            headers.last().second += ' ' + line.trimmed();   // a folded continuation
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return Taken::Bad;
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return Taken::Head;
}

// One exchange on a connection of its own, on a worker thread; blocking calls in short steps
// so that cancellation is seen within kTickMs.
class Exchange {
public:
    Exchange(const PutJob &job, PutShared &shared)
        : m_job(job)
        , m_shared(shared)
    {
        m_clock.start();
    }

    PutResult run(bool expectContinue)
    {
        if (std::optional<PutResult> failed = connect())
            return *failed;
        QByteArray head = m_job.head;
        if (expectContinue)
            head += "Expect: 100-continue\r\n";
        head += "\r\n";
        m_socket->write(head);
        m_socket->flush();

        if (expectContinue && m_job.total > 0) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < kContinueWaitMs) {
                if (m_shared.cancelled)
                    return cancelledResult();
                pump(int(std::min<qint64>(kTickMs, kContinueWaitMs - waited.elapsed())));
                if (std::optional<PutResult> answer = take())
                    return *answer;
                if (m_continued)
                    break;
                if (closed())
                    return failure(MyNetErrorKind_e::Connection, QStringLiteral("the server closed the connection before answering"));
            }
        }

        if (std::optional<PutResult> ended = sendBody())
            return *ended;
        return receive();
    }

private:
    std::optional<PutResult> connect()
    {
        const bool tls = m_job.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const QString host = m_job.url.host();
        const quint16 port = quint16(m_job.url.port(tls ? 443 : 80));
        const int limit = int(m_job.options.connectTimeout.count());
        bool ok = false;
        if (tls) {
            auto *ssl = new QSslSocket;
            m_socket.reset(ssl);
            // The certificate rule: one that fails verification passes only for the trusted PEM.
            QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [this, ssl, trusted = m_job.trustedPem](const QList<QSslError> &) {
                if (myNetIsTrustedCertificate(ssl->peerCertificate(), trusted))
                    ssl->ignoreSslErrors();
                else
                    m_refused = true;
            }, Qt::DirectConnection);
            ssl->connectToHostEncrypted(host, port);
            ok = ssl->waitForEncrypted(limit);
        } else {
            m_socket = std::make_unique<QTcpSocket>();
            m_socket->connectToHost(host, port);
            ok = m_socket->waitForConnected(limit);
        }
        if (ok)
            return std::nullopt;
        const QAbstractSocket::SocketError error = m_socket->error();
        const MyNetErrorKind_e kind = m_refused || error == QAbstractSocket::SslHandshakeFailedError ? MyNetErrorKind_e::Certificate
                                      : error == QAbstractSocket::SocketTimeoutError            ? MyNetErrorKind_e::ConnectTimeout
                                                                                                : MyNetErrorKind_e::Connection;
        return failure(kind, kind == MyNetErrorKind_e::ConnectTimeout ? QStringLiteral("time-out while connecting") : m_socket->errorString());
    }

    bool closed() const { return m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0; }

    // Waits at most ms for the socket to write or read something; true when it did.
    bool pump(int ms)
    {
        const bool moved = m_socket->bytesToWrite() > 0 ? m_socket->waitForBytesWritten(ms) : m_socket->waitForReadyRead(ms);
        m_in += m_socket->readAll();
        return moved;
    }

    // A final answer among what arrived ("100 Continue" and other interim answers are noted and
    // passed over).
    std::optional<PutResult> take()
    {
        for (;;) {
            PutResult answer;
            switch (takeHead(m_in, answer.status, answer.headers)) {
            case Taken::More:
                return std::nullopt;
            case Taken::Bad:
                return PutResult{0, {}, MyNetError_c(MyNetErrorKind_e::BadResponse, QStringLiteral("a malformed answer"))};
            case Taken::Head:
                if (answer.status == 100)
                    m_continued = true;
                if (answer.status >= 200)
                    return answer;
            }
        }
    }

    // Reports the bytes out at each further hundredth of the body, or after kReportMs; true when
    // it did.
    bool report(qint64 done)
    {
        const qint64 step = std::max<qint64>(1, m_job.total / 100);
        if (done <= m_reported || (done < m_job.total && done - m_reported < step && m_clock.elapsed() - m_reportedAt < kReportMs))
            return false;
        m_reported = done;
        m_shared.report(done, m_job.total);
        m_reportedAt = m_clock.elapsed();
        return true;
    }

    // The body, in large writes with at most kQueued waiting in the socket. An answer that comes
    // before its end ends it.
    std::optional<PutResult> sendBody()
    {
        QByteArray buffer(kChunk, Qt::Uninitialized);
        qint64 handed = 0;
        QElapsedTimer quiet;
        quiet.start();
        const qint64 limit = m_job.options.sendTimeout.count();
        while (handed < m_job.total || m_socket->bytesToWrite() > 0) {
            if (m_shared.cancelled)
                return cancelledResult();
            if (handed < m_job.total && m_socket->bytesToWrite() < kQueued) {
                const qint64 n = m_job.device->read(buffer.data(), std::min(kChunk, m_job.total - handed));
                if (n <= 0)
                    return failure(MyNetErrorKind_e::Other, n < 0 ? QStringLiteral("the file could not be read: ") + m_job.device->errorString()
                                                                  : QStringLiteral("the file ended before its size"));
                m_socket->write(buffer.constData(), n);
                handed += n;
                m_socket->flush();
            } else if (pump(kTickMs)) {
                quiet.restart();
            } else if (quiet.elapsed() > limit) {
                return failure(MyNetErrorKind_e::SendTimeout, QStringLiteral("time-out while sending"));
            }
            if (m_socket->bytesAvailable() > 0)
                m_in += m_socket->readAll();
            if (std::optional<PutResult> answer = take())
                return answer;
            if (closed())
                return failure(MyNetErrorKind_e::Connection, QStringLiteral("the server closed the connection while the body was sent"));
            if (report(handed - m_socket->bytesToWrite()))
                quiet.restart();   // the time the caller took with the report is not the server's
        }
        report(m_job.total);
        return std::nullopt;
    }

    PutResult receive()
    {
        QElapsedTimer quiet;
        quiet.start();
        const qint64 limit = m_job.options.receiveTimeout.count();
        for (;;) {
            if (std::optional<PutResult> answer = take())
                return *answer;
            if (m_shared.cancelled)
                return cancelledResult();
            if (closed())
                return failure(MyNetErrorKind_e::Connection, QStringLiteral("the server closed the connection before answering"));
            if (pump(kTickMs))
                quiet.restart();
            else if (quiet.elapsed() > limit)
                return failure(MyNetErrorKind_e::ReceiveTimeout, QStringLiteral("time-out while receiving"));
        }
    }

    const PutJob &m_job;
    PutShared &m_shared;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_in;
    bool m_continued = false;
    bool m_refused = false;   // the certificate failed and is not the trusted one
    QElapsedTimer m_clock;
    qint64 m_reported = 0, m_reportedAt = 0;
};

PutResult putOnWorker(const PutJob &job, PutShared &shared)
{
    PutResult result = Exchange(job, shared).run(true);
    if (result.status == 417 && job.device->seek(job.start))
        result = Exchange(job, shared).run(false);   // a server that refuses the expectation
    return result;
}

// The uploads' own threads: a long upload does not hold one of the shared pool's.
QThreadPool *putPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(4);
    }
    return pool;
}

bool hasLineBreak(const QString &value) { return value.contains(u'\r') || value.contains(u'\n'); }

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

} // namespace

QCoro::Task<std::optional<MyNetOutcome_c>> myNetStreamPut(MyNetRequest_c rq)
{
    auto fail = [](MyNetErrorKind_e kind, const QString &detail) {
        return std::optional<MyNetOutcome_c>(MyNetOutcome_c{nullptr, MyNetError_c(kind, detail)});
    };
    const QString scheme = rq.url.scheme().toLower();
    if (!rq.url.isValid() || rq.url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return fail(MyNetErrorKind_e::Other, QStringLiteral("not an http(s) address"));
    if (!rq.bodyDevice || rq.bodyDevice->isSequential())
        co_return fail(MyNetErrorKind_e::Other, QStringLiteral("the body is not a file"));
    if (rq.cancelToken && rq.cancelToken->isCancelled())
        co_return fail(MyNetErrorKind_e::Cancelled, QStringLiteral("the request was cancelled"));

    PutJob job;
    job.url = rq.url;
    job.device = rq.bodyDevice;
    job.start = rq.bodyDevice->pos();
    job.total = std::max<qint64>(0, rq.bodyDevice->size() - job.start);
    job.trustedPem = rq.trustedCertPem;
    job.options = rq.options;

    QString target = rq.url.path(QUrl::FullyEncoded);
    if (target.isEmpty())
        target = QStringLiteral("/");
    if (rq.url.hasQuery())
        target += u'?' + rq.url.query(QUrl::FullyEncoded);
    QString host = rq.url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (rq.url.port() != -1)
        host += u':' + QString::number(rq.url.port());
    MyHeaderMap headers = rq.headers;
    for (const char *name : {"Host", "Content-Length", "Expect", "Connection", "Transfer-Encoding"})
        myHeaderRemove(headers, QLatin1String(name));
    if (!rq.contentType.isEmpty())
        myHeaderSet(headers, QStringLiteral("Content-Type"), rq.contentType);
    if (rq.authorize) {
        myHeaderRemove(headers, QStringLiteral("Authorization"));
        const QString authorization = rq.authorize(rq.method, rq.url);
        if (!authorization.isEmpty())
            headers.insert(QStringLiteral("Authorization"), authorization);
    }
    QByteArray head = rq.method + ' ' + target.toLatin1() + " HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\nContent-Length: "
                      + QByteArray::number(job.total) + "\r\nConnection: close\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (hasLineBreak(it.key()) || hasLineBreak(it.value()))
            co_return fail(MyNetErrorKind_e::Other, QStringLiteral("the header %1 holds a line break").arg(it.key()));
        head += it.key().toLatin1() + ": " + it.value().toUtf8() + "\r\n";
    }
    job.head = std::move(head);
    const qint64 total = job.total;

    auto shared = std::make_shared<PutShared>();
    ProgressRelay relay(shared, rq.onSendProgress);
    if (rq.cancelToken)
        QObject::connect(rq.cancelToken.get(), &MyCancelToken_c::cancelled, &relay, [shared] { shared->cancel(); });
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &relay, [shared] { shared->cancel(); });
    QFuture<PutResult> running = QtConcurrent::run(putPool(), [job = std::move(job), shared] { return putOnWorker(job, *shared); });
    PutResult result = co_await running;

    if (result.error)
        co_return MyNetOutcome_c{nullptr, std::move(result.error)};
    if (isRedirect(result.status))
        co_return std::nullopt;
    if (result.status < 200 || result.status > 299) {
        MyNetError_c error(MyNetErrorKind_e::BadResponse, QStringLiteral("HTTP status %1").arg(result.status), result.status);
        co_return MyNetOutcome_c{nullptr, std::move(error), std::move(result.headers), rq.url};
    }
    relay.deliver(total, total);   // when the worker's last report is still on its way
    auto resp = std::make_shared<MyNetResponse_c>();
    resp->statusCode = result.status;
    resp->uri = rq.url;
    resp->headers = std::move(result.headers);
    resp->responseType = rq.responseType;
    co_return MyNetOutcome_c{resp, std::nullopt};
}
