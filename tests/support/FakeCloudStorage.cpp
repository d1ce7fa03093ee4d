/*
 * Answers signed PUT, GET and HEAD requests straight on TCP sockets, moving bodies in blocks
 * between socket and disk. The event loop drives a small state machine per connection: process()
 * collects a head, handleHead() checks the address, then either readBody() and finishPut() take an
 * upload or startGet() and pump() send an object. endExchange() brings the connection back to
 * reading a head, carrying over bytes already read of the next request. Callbacks and timers find
 * their connection through m_conns, so one that has gone is simply not found.
 */
#include "FakeCloudStorage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr qint64 kBlock = 256 * 1024;          // read and write in blocks of this size
constexpr qint64 kHeadLimit = 64 * 1024;       // a request head longer than this is refused
// How long a connection pauses before asking the throttle again when it has no room left.
constexpr int kThrottleStepMs = 20;

// A name that passes holds no slash or dot, so it cannot lead out of the folder when pathOf()
// joins it to one. pathOf() makes no such check itself.
bool isName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}_[0-9a-f]{40}$"));
    return re.match(name).hasMatch();
}

// A code without a phrase here, such as 503 set through putStatus, still gives a well-formed
// status line with "Status" as its phrase.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// The state of one connection, reused for request after request while it is kept alive. In Waiting
// nothing more is read or sent: the exchange was left hanging on purpose or the connection is
// being dropped.
struct FakeCloudStorage::Conn {
    enum class Step { Head, Body, Sending, Waiting };
    QTcpSocket *socket = nullptr;
    Step step = Step::Head;
    QByteArray head;      // the head read so far
    // For a PUT these are the first bytes of the body and must be used before the socket is read
    // again. What is left when the exchange ends starts the next head.
    QByteArray pending;   // body bytes read with the head
    QByteArray method;
    QString name;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    bool keepAlive = true;
    // PUT
    qint64 bodyLeft = 0;
    // Also how process() sees whether readBody() got anywhere.
    qint64 bodyRead = 0;
    // Set only while an upload is unfinished; if the connection ends then, the disconnected
    // handler deletes the file.
    std::unique_ptr<QFile> part;
    QCryptographicHash md5{QCryptographicHash::Md5};
    QCryptographicHash sha1{QCryptographicHash::Sha1};
    // GET
    std::unique_ptr<QFile> object;
    qint64 sendLeft = 0;
    qint64 sent = 0;
    // throttle
    QElapsedTimer since;
    // Body bytes moved since the timer above started; both start afresh with each transfer.
    qint64 moved = 0;
    // Keeps it to one waiting timer per connection, however often later() is called.
    bool resumeQueued = false;
};

FakeCloudStorage::FakeCloudStorage(QObject *parent, quint16 port)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // 32 random bytes, filled as 8 words of 4. Each instance has its own key, so an address signed
    // by one storage is refused by another.
    m_key.resize(32);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_key.data()), 8);
    connect(m_server, &QTcpServer::newConnection, this, &FakeCloudStorage::onConnection);
    if (!m_dir.isValid() || !m_server->listen(QHostAddress::LocalHost, port))
        qFatal("the fake cloud storage cannot listen on 127.0.0.1");
    // Read back after listening, since port 0 lets the system pick one.
    m_port = m_server->serverPort();
}

FakeCloudStorage::~FakeCloudStorage()
{
    for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
        // Must come before abort(), which emits disconnected: that handler takes entries out of
        // m_conns while this loop walks it.
        it.key()->disconnect(this);
        it.key()->abort();
    }
    m_conns.clear();
}

QString FakeCloudStorage::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

qint64 FakeCloudStorage::clock() const
{
    return now ? now() : QDateTime::currentSecsSinceEpoch();
}

// The HMAC covers the method, so a download address cannot be used for a PUT. The newlines keep
// neighbouring fields apart: size 12 with time 3 signs differently from size 1 with time 23.
// Downloads have no size and sign -1, which handleHead() must repeat when it checks.
QByteArray FakeCloudStorage::sign(const QByteArray &method, const QString &name, qint64 size, qint64 t) const
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, m_key);
    mac.addData(method + '\n' + name.toLatin1() + '\n' + QByteArray::number(size) + '\n' + QByteArray::number(t));
    return mac.result().toHex();
}

QString FakeCloudStorage::uploadUrl(const QString &name, qint64 size, qint64 t) const
{
    return base() + QStringLiteral("/cloud/%1?size=%2&t=%3&sign=%4").arg(name).arg(size).arg(t).arg(QString::fromLatin1(sign("PUT", name, size, t)));
}

QString FakeCloudStorage::downloadUrl(const QString &name, qint64 t) const
{
    return base() + QStringLiteral("/cloud/%1?t=%2&sign=%3").arg(name).arg(t).arg(QString::fromLatin1(sign("GET", name, -1, t)));
}

QString FakeCloudStorage::pathOf(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("obj-") + name);
}

bool FakeCloudStorage::has(const QString &name) const
{
    return isName(name) && QFile::exists(pathOf(name));
}

// -1 for a malformed name or one that is not stored, so an empty object (0) can be told from a
// missing one.
qint64 FakeCloudStorage::sizeOf(const QString &name) const
{
    return has(name) ? QFileInfo(pathOf(name)).size() : -1;
}

bool FakeCloudStorage::remove(const QString &name)
{
    return has(name) && QFile::remove(pathOf(name));
}

// Both digests are fed from one pass over the file. An empty file has a valid name too, the
// digests of no bytes.
QString FakeCloudStorage::nameOfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash md5(QCryptographicHash::Md5);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QByteArray block;
    while (!(block = f.read(kBlock)).isEmpty()) {
        md5.addData(block);
        sha1.addData(block);
    }
    return QString::fromLatin1(md5.result().toHex() + '_' + sha1.result().toHex());
}

QString FakeCloudStorage::putFile(const QString &path)
{
    const QString name = nameOfFile(path);
    if (name.isEmpty())
        return {};
    // The name is made from the bytes, so an object already there is the same content and the copy
    // can be skipped; QFile::copy would fail on an existing target. Neither the counts nor
    // onStored are touched.
    if (!has(name) && !QFile::copy(path, pathOf(name)))
        return {};
    return name;
}

void FakeCloudStorage::resetCounts()
{
    putsStored = putsRefused = gets = 0;
    lastRanges.clear();
}

void FakeCloudStorage::onConnection()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        s->setReadBufferSize(kBlock);   // the kernel holds the rest: the client waits, memory stays small
        auto conn = std::make_shared<Conn>();
        conn->socket = s;
        m_conns.insert(s, conn);
        // The copied shared_ptr keeps the Conn alive until process() returns, even when the
        // connection drops in the middle and the disconnected handler takes it out of m_conns.
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            if (auto c = m_conns.value(s))
                process(*c);
        });
        // Resumes a download once the socket has passed on part of its queue; pump() stops
        // whenever enough is queued.
        connect(s, &QTcpSocket::bytesWritten, this, [this, s] {
            if (auto c = m_conns.value(s); c && c->step == Conn::Step::Sending)
                pump(*c);
        });
        // An upload cut short leaves no part file behind. The socket is deleted later because it
        // is still emitting this signal.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (auto c = m_conns.take(s); c && c->part)
                c->part->remove();
            s->deleteLater();
        });
    }
}

// Bytes that may move now: what the rate allows for the time passed, plus a 16 KiB start so that
// the first call does not give 0, less what has moved. At 1000000 bytes a second, 100 ms in and
// with 90000 moved: 100000 + 16384 - 90000 = 26384.
qint64 FakeCloudStorage::allowance(Conn &c)
{
    if (throttleBytesPerSecond <= 0)
        return std::numeric_limits<qint64>::max();
    if (!c.since.isValid())
        c.since.start();
    return std::max<qint64>(0, throttleBytesPerSecond * c.since.elapsed() / 1000 + kBlock / 16 - c.moved);
}

void FakeCloudStorage::later(Conn &c, int ms)
{
    if (c.resumeQueued)
        return;
    c.resumeQueued = true;
    QTcpSocket *s = c.socket;
    // Looks the connection up again by its socket, as it may have closed while the timer ran.
    QTimer::singleShot(ms, this, [this, s] {
        auto conn = m_conns.value(s);
        if (!conn)
            return;
        conn->resumeQueued = false;
        if (conn->step == Conn::Step::Sending)
            pump(*conn);
        else
            process(*conn);
    });
}

// One call may run through a head, its body and the next head, as bytes already buffered bring no
// new readyRead. It returns when input or throttle room runs out, when the step is Sending or
// Waiting, or when the socket is no longer connected.
void FakeCloudStorage::process(Conn &c)
{
    while (c.socket->state() == QAbstractSocket::ConnectedState) {
        if (c.step == Conn::Step::Head) {
            const qsizetype end = c.head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (c.socket->bytesAvailable() == 0)
                    return;
                // The head buffer never grows past the limit plus the 4 bytes of the closing blank
                // line.
                c.head += c.socket->read(kHeadLimit - c.head.size() + 4);
                if (c.head.indexOf("\r\n\r\n") < 0 && c.head.size() >= kHeadLimit)
                    return answer(c, 400, "head too long", true);
                continue;
            }
            // What follows the blank line belongs to the body or to the next request, so it is set
            // aside before the head is cut.
            c.pending = c.head.mid(end + 4);
            c.head.truncate(end);
            handleHead(c);
            continue;
        }
        if (c.step == Conn::Step::Body) {
            // No progress means that only a readyRead or the throttle's timer can bring more;
            // looping on would spin.
            const qint64 before = c.bodyRead;
            readBody(c);
            if (c.step == Conn::Step::Body && c.bodyRead == before)
                return;   // waiting for the socket or the throttle
            continue;
        }
        return;   // sending or waiting: the rest of the connection waits its turn
    }
}

// Parses the head and checks the request before any body byte is taken. Missing parts of the
// request line come out empty and fail the checks below.
void FakeCloudStorage::handleHead(Conn &c)
{
    const QList<QByteArray> lines = c.head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    c.method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    // HTTP/1.1 keeps a connection open by default and 1.0 does not; a Connection header of "close"
    // or "keep-alive" overrides either.
    c.keepAlive = first.value(2) != "HTTP/1.0";
    c.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            c.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const QByteArray connection = c.headers.value("connection").toLower();
    if (connection == "close")
        c.keepAlive = false;
    else if (connection == "keep-alive")
        c.keepAlive = true;
    c.head.clear();
    c.query = QUrlQuery(target);
    const QString path = target.path();
    c.name = path.startsWith(QLatin1String("/cloud/")) ? path.mid(7) : QString();

    const qint64 t = c.query.queryItemValue(QStringLiteral("t")).toLongLong();
    const QByteArray given = c.query.queryItemValue(QStringLiteral("sign")).toLatin1();
    if (onLog) {
        QString line = QString::fromLatin1(c.method) + u' ' + path + QStringLiteral(" t=%1 sign=***").arg(t);
        if (c.method == "PUT")
            line += QStringLiteral(" size=") + c.query.queryItemValue(QStringLiteral("size"));
        else
            line += QStringLiteral(" range=") + QString::fromLatin1(c.headers.value("range"));
        onLog(line);
    }
    // A refused PUT closes the connection: its unread body would otherwise be parsed as the next
    // request's head.
    if (!isName(c.name))
        return answer(c, 404, "no such object", c.method == "PUT");
    // t is the signing time, not the end. With t = 1000 the address still works at 11800 and is
    // expired at 11801.
    const bool expired = clock() > t + lifetimeSeconds;

    if (c.method == "PUT") {
        const qint64 size = c.query.queryItemValue(QStringLiteral("size")).toLongLong();
        const QByteArray length = c.headers.value("content-length");
        if (given.isEmpty() || given != sign("PUT", c.name, size, t))
            return ++putsRefused, answer(c, 403, "bad signature", true);
        if (expired)
            return ++putsRefused, answer(c, 403, "address expired", true);
        // The size is part of the signature, so a client cannot send a body of another length than
        // the one signed for.
        if (length.isEmpty() || length.toLongLong() != size)
            return ++putsRefused, answer(c, 400, "length differs from the signed size", true);
        if (c.headers.value("x-cos-meta-md5") != c.name.left(32).toLatin1())
            return ++putsRefused, answer(c, 400, "x-cos-meta-md5 differs from the name", true);
        // The number goes up with every upload, so two uploads of the same name at once write to
        // separate files.
        static int parts = 0;
        c.part = std::make_unique<QFile>(m_dir.filePath(QStringLiteral("part-%1").arg(++parts)));
        if (!c.part->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return answer(c, 500, "cannot store", true);
        // The connection may have carried an earlier upload, so digests, counters and throttle
        // start afresh.
        c.md5.reset();
        c.sha1.reset();
        c.bodyLeft = size;
        c.bodyRead = 0;
        c.since = QElapsedTimer();
        c.moved = 0;
        c.step = Conn::Step::Body;
        // An empty body brings no bytes for readBody() to finish on; it would keep waiting for
        // room.
        if (size == 0)
            finishPut(c);
        return;
    }
    if (c.method == "GET" || c.method == "HEAD") {
        // Counted before the signature is checked, so refused requests and HEAD are included, in
        // lastRanges as well.
        ++gets;
        lastRanges << c.headers.value("range");
        if (given.isEmpty() || given != sign("GET", c.name, -1, t))
            return answer(c, 403, "bad signature");
        if (expired)
            return answer(c, 403, "address expired");
        return startGet(c);
    }
    answer(c, 400, "unsupported method", true);
}

void FakeCloudStorage::readBody(Conn &c)
{
    // Capped at what is left of the body, so bytes of a following request stay unread.
    qint64 room = std::min(allowance(c), c.bodyLeft);
    if (room <= 0)
        return later(c, kThrottleStepMs);
    while (room > 0) {
        QByteArray chunk;
        if (!c.pending.isEmpty()) {
            chunk = c.pending.left(room);
            c.pending.remove(0, chunk.size());
        } else {
            chunk = c.socket->read(std::min(room, kBlock));
        }
        if (chunk.isEmpty())
            break;
        if (c.part->write(chunk) != chunk.size())
            return answer(c, 500, "disk full", true);
        c.md5.addData(chunk);
        c.sha1.addData(chunk);
        c.bodyRead += chunk.size();
        c.bodyLeft -= chunk.size();
        c.moved += chunk.size();
        room -= chunk.size();
        // Checked after a whole chunk, so the drop may come somewhat later than the set count; 0
        // drops after the first chunk. A limit equal to the body size drops before anything is
        // stored.
        if (dropPutAfter >= 0 && c.bodyRead >= dropPutAfter)
            return drop(c);
    }
    if (c.bodyLeft == 0)
        return finishPut(c);
    // Bytes already buffered may bring no further readyRead, so a timer has to fetch them.
    if (throttleBytesPerSecond > 0 && (c.socket->bytesAvailable() > 0 || !c.pending.isEmpty()))
        later(c, kThrottleStepMs);
}

// Judges the complete body: the digests first, then the misbehaviour switches, and only then the
// object takes its final name. A body with wrong digests therefore gets its 400 even with hangPut
// or putStatus set. A hung PUT counts neither as stored nor as refused.
void FakeCloudStorage::finishPut(Conn &c)
{
    c.part->close();
    const QString got = QString::fromLatin1(c.md5.result().toHex() + '_' + c.sha1.result().toHex());
    const qint64 size = c.bodyRead;
    auto part = std::move(c.part);
    if (got != c.name) {
        part->remove();
        ++putsRefused;
        return answer(c, 400, "the bytes' digests differ from the name");
    }
    if (hangPut) {
        part->remove();
        c.step = Conn::Step::Waiting;
        return;
    }
    if (putStatus != 200) {
        part->remove();
        ++putsRefused;
        return answer(c, putStatus, "");
    }
    // QFile::rename does not overwrite, so an earlier object of that name has to go first.
    QFile::remove(pathOf(c.name));
    if (!part->rename(pathOf(c.name))) {
        part->remove();
        return answer(c, 500, "cannot store");
    }
    ++putsStored;
    // Whatever the callback records is in place by the time the client reads its 200.
    if (onStored)
        onStored(c.name, size);
    answer(c, 200, "");
}

void FakeCloudStorage::startGet(Conn &c)
{
    if (!has(c.name))
        return answer(c, 404, "no such object");
    // Comes after the lookup, so a missing object still gets its 404.
    if (hangGet) {
        c.step = Conn::Step::Waiting;
        return;
    }
    c.object = std::make_unique<QFile>(pathOf(c.name));
    if (!c.object->open(QIODevice::ReadOnly))
        return answer(c, 500, "cannot read");
    const qint64 size = c.object->size();
    qint64 from = 0;
    qint64 to = size - 1;
    int status = 200;
    static const QRegularExpression rangeRe(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QByteArray range = c.headers.value("range");
    // For 1000 bytes: "bytes=0-99" gives 0 to 99, "bytes=900-" and "bytes=-100" both give 900 to
    // 999, and "bytes=0-5000" is cut to 999. "bytes=1000-" starts past the end and gets 416. A
    // header that does not fit the pattern, such as a list of ranges, is ignored and the whole
    // object sent with 200.
    if (!range.isEmpty()) {
        const auto m = rangeRe.match(QString::fromLatin1(range));
        if (m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
            if (m.captured(1).isEmpty()) {   // the last n bytes
                from = std::max<qint64>(0, size - m.captured(2).toLongLong());
            } else {
                from = m.captured(1).toLongLong();
                if (!m.captured(2).isEmpty())
                    to = std::min(to, m.captured(2).toLongLong());
            }
            if (from >= size || from > to) {
                c.object.reset();
                QByteArray head = "HTTP/1.1 416 " + reason(416) + "\r\nContent-Range: bytes */" + QByteArray::number(size)
                                  + "\r\nContent-Length: 0\r\n\r\n";
                c.socket->write(head);
                return endExchange(c);
            }
            status = 206;
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n";
    head += "Content-Length: " + QByteArray::number(to - from + 1) + "\r\n";
    if (status == 206)
        head += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size) + "\r\n";
    head += c.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    c.socket->write(head);
    // HEAD gets the same headers, Content-Length included, but no body.
    if (c.method == "HEAD") {
        c.object.reset();
        return endExchange(c);
    }
    c.object->seek(from);
    c.sendLeft = to - from + 1;
    c.sent = 0;
    c.since = QElapsedTimer();
    c.moved = 0;
    c.step = Conn::Step::Sending;
    // The first call is made directly; later ones come from bytesWritten or the throttle's timer.
    // For an empty object it ends the exchange at once.
    pump(c);
}

void FakeCloudStorage::pump(Conn &c)
{
    // Chunks of at most 64 KiB are added only while less than 256 KiB is queued, so a slow client
    // never makes the whole object pile up in memory.
    while (c.sendLeft > 0 && c.socket->bytesToWrite() < kBlock) {
        const qint64 n = std::min({kBlock / 4, c.sendLeft, allowance(c)});
        if (n <= 0)
            return later(c, kThrottleStepMs);
        const QByteArray chunk = c.object->read(n);
        // Content-Length has already been sent, so a read that comes up short can only be shown by
        // breaking the connection.
        if (chunk.isEmpty())
            return drop(c);
        c.socket->write(chunk);
        c.sendLeft -= chunk.size();
        c.sent += chunk.size();
        c.moved += chunk.size();
        // Counts bytes handed to the socket. The abort discards what is still queued, so the
        // client may receive fewer.
        if (dropGetAfter >= 0 && c.sent >= dropGetAfter)
            return drop(c);
    }
    if (c.sendLeft == 0) {
        c.object.reset();
        endExchange(c);
    }
}

// Sends a complete short reply and ends the exchange. Callers pass close when a request body may
// still be unread, so those bytes are not taken for a new request.
void FakeCloudStorage::answer(Conn &c, int status, const QByteArray &text, bool close)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(text.size()) + "\r\n";
    if (close)
        c.keepAlive = false;
    head += c.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    c.socket->write(head + text);
    endExchange(c);
}

void FakeCloudStorage::endExchange(Conn &c)
{
    c.step = Conn::Step::Head;
    c.part.reset();
    c.object.reset();
    // Bytes read past this request are the start of the next one.
    c.head = std::exchange(c.pending, QByteArray());
    if (!c.keepAlive) {
        // Closes only after the queued bytes are written, so the reply still goes out.
        c.socket->disconnectFromHost();
        return;
    }
    if (!c.head.isEmpty() || c.socket->bytesAvailable() > 0) {
        QTcpSocket *s = c.socket;
        // Buffered input may bring no new readyRead, so processing is started again from the event
        // loop, not by a nested call. If process() is already looping, it may have taken the bytes
        // by then and the timer finds nothing to do.
        QTimer::singleShot(0, this, [this, s] {
            if (auto conn = m_conns.value(s))
                process(*conn);
        });
    }
}

void FakeCloudStorage::drop(Conn &c)
{
    if (c.part)
        c.part->remove();
    c.part.reset();
    c.object.reset();
    // Set before abort(), which emits disconnected at once and takes the connection out of
    // m_conns; the callers' loops then see a step with nothing left to do.
    c.step = Conn::Step::Waiting;
    c.socket->abort();
}
