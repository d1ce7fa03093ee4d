#include "MyMediaRelay.h"

#include "MyNetTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

constexpr int kMaxRedirects = 5;
constexpr qint64 kSocketBacklog = 1024 * 1024;   // bytes waiting for the engine before the relay stops reading
constexpr qint64 kRequestHeadLimit = 64 * 1024;

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The headers of the engine's request that the relay passes on: which part it wants and how it
// names itself; nothing else of the loopback exchange reaches the media's host.
const QList<QByteArray> &forwardedRequestHeaders()
{
    static const QList<QByteArray> names{"range", "if-range", "user-agent", "accept", "icy-metadata"};
    return names;
}

// The headers of the answer that the engine needs to play and seek.
const QList<QByteArray> &forwardedAnswerHeaders()
{
    static const QList<QByteArray> names{"content-type", "content-length", "content-range", "accept-ranges",
                                         "last-modified", "etag", "icy-metaint", "icy-name"};
    return names;
}

// A "Content-Range" of a part: "bytes <first>-<last>/<total>" with a known total.
struct MyContentRange {
    qint64 first = -1, last = -1, total = -1;
    bool isValid() const { return first >= 0 && last >= first && total > last; }
};
MyContentRange contentRangeOf(const QByteArray &value)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*bytes\s+(\d+)-(\d+)/(\d+)\s*$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong()};
}

// What tells one version of a file from another: its entity tag, else its modification time.
QByteArray validatorOf(const QNetworkReply *reply)
{
    const QByteArray etag = reply->rawHeader("ETag");
    return etag.isEmpty() ? reply->rawHeader("Last-Modified") : etag;
}

// Lets go of an answer that is no longer wanted, also from inside one of its own signals; it is
// deleted once it has ended. An answer refused by its status (a 401, a 404) is left to end by
// itself: its failure is on its way from Qt's connection thread already, and an abort() that
// comes first makes Qt 6.4 report a second failure ("Internal problem, this method must only be
// called once"); its body is a short page. Any other is aborted at once, so that the server sees
// the connection close (deleting a reply alone leaves Qt's connection running) and a request
// that follows does not queue behind it (a TLS connection still shaking hands holds back the
// next requests to its host).
void letGo(QNetworkReply *reply, const QObject *receiver)
{
    if (!reply)
        return;
    reply->disconnect(receiver);   // this side's handlers only: Qt's own links stay
    reply->setParent(nullptr);     // outlives the exchange that asked for it
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!reply->isFinished() && (status >= 400 || reply->error() != QNetworkReply::NoError)) {
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return;
    }
    reply->abort();   // nothing once it has ended
    reply->deleteLater();
}

} // namespace

// The network managers of the relay, one per trusted certificate text (see
// MyWebdavClient_c::networkManager: a connection accepted for one trusted certificate is never
// reused for a request that does not trust it). Lives on the relay's thread.
class MyMediaRelayManagers : public QObject {
public:
    QNetworkAccessManager *forPem(const QString &pem)
    {
        QNetworkAccessManager *&nam = m_managers[pem.trimmed()];
        if (!nam)
            nam = new QNetworkAccessManager(this);
        return nam;
    }

private:
    QHash<QString, QNetworkAccessManager *> m_managers;
};

// A request of the relay to the media's host: the method and the engine's forwarded headers,
// redirects followed by the relay itself, the bytes as stored, credentials only for the
// connection's own origin (the authoriser decides; a new answer for every request).
QNetworkReply *relayRequest(MyMediaRelayManagers *managers, const QByteArray &method, const QUrl &url,
                            const QList<std::pair<QByteArray, QByteArray>> &forward, const MyMediaRelay::Entry &entry)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Bytes as they are stored: a length or a range of a compressed answer would not match.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto &[name, value] : forward)
        request.setRawHeader(name, value);
    if (entry.auth) {
        const QString authorization = entry.auth->forUrl(method, url);
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization.toUtf8());
    }
    QNetworkAccessManager *nam = managers->forPem(entry.trustedCertPem);
    QNetworkReply *reply = method == "HEAD" ? nam->head(request) : nam->get(request);
    myNetTrustCertificate(reply, entry.trustedCertPem);
    reply->setReadBufferSize(kSocketBacklog);
    return reply;
}

// The listening side; lives on the relay's thread.
//
// It also asks for a media as soon as its address is given out, the way the engine asks first
// (from the start, with the stream-title header): the engine's first request then finds that
// answer under way instead of waiting for a hop of its own to the host. The early request asks
// for the first kEarlyBytes only, so that nothing past one buffer reaches this machine before the
// engine asks (a reply's read buffer bounds what Qt takes from the connection, not what the
// system's socket takes in: that grows to megabytes); the exchange that takes it over fetches the
// rest. One such answer is held, the newest media's, until the player gives the media up
// (dropEarly) and for kEarlyKeepMs at the most; a request that differs in what it asks (a range
// from elsewhere, a HEAD) is fetched as usual and the early answer dropped. A server that
// ignores the range (it answers 200 with the whole file) gets the early answer dropped at once.
class MyMediaRelayServer : public QObject {
public:
    static constexpr int kEarlyKeepMs = 10000;
    static constexpr qint64 kEarlyBytes = kSocketBacklog;

    quint16 start();
    void fetchEarly(const QString &token, const MyMediaRelay::Entry &entry);
    // The early answer of the token when the request asks what it stands for; the server lets
    // go of it.
    QNetworkReply *takeEarly(const QString &token, const QByteArray &method,
                                const QList<std::pair<QByteArray, QByteArray>> &forward);
    // Drops the early answer when it is the token's ("": whichever is held).
    void dropEarly(const QString &token = {});

private:
    // What the engine's first request of a media asks (lower-case, as the forwarded headers are).
    static const QList<std::pair<QByteArray, QByteArray>> &engineFirstHeaders();

    QTcpServer *m_server = nullptr;
    MyMediaRelayManagers *m_managers = nullptr;
    QString m_earlyToken;
    QPointer<QNetworkReply> m_early;
};

// One request of the engine: read its head, fetch the media hop by hop, stream the answer back.
//
// An early answer taken over is the first part of what the engine asked: the engine gets the
// head of the whole (206, "bytes 0-<last>/<total>"), the part's bytes, then those of a request
// for the rest ("bytes=<part's end>-"), which must be of the same file (the same range end,
// total and entity tag or modification time) or the engine's answer ends there, short.
class MyMediaRelayExchange : public QObject {
public:
    MyMediaRelayExchange(QTcpSocket *socket, MyMediaRelayServer *server, MyMediaRelayManagers *managers)
        : QObject(socket)
        , m_socket(socket)
        , m_server(server)
        , m_managers(managers)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readHead(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            letGo(m_reply, this);
            m_reply = nullptr;
            m_socket->deleteLater();
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
    }

private:
    void readHead()
    {
        if (m_started)
            return;
        m_head += m_socket->readAll();
        if (m_head.size() > kRequestHeadLimit) {
            answerError(431, "Request Header Fields Too Large");
            return;
        }
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_started = true;
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        m_method = request.value(0);
        const QByteArray target = request.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (forwardedRequestHeaders().contains(name))
                m_forward.append({name, line.mid(colon + 1).trimmed()});
        }
        if (m_method != "GET" && m_method != "HEAD") {
            answerError(405, "Method Not Allowed");
            return;
        }
        // The token is the first path segment; whatever follows (a file name) is for the eye.
        const QString token = QString::fromLatin1(target).section(u'/', 1, 1);
        const std::optional<MyMediaRelay::Entry> entry = MyMediaRelay::instance().find(token);
        if (!entry) {
            answerError(404, "Not Found");
            return;
        }
        m_entry = *entry;
        m_url = entry->url;
        m_asked = m_forward;
        if (QNetworkReply *early = m_server->takeEarly(token, m_method, m_forward)) {
            adopt(early);
            m_part = true;
            if (m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                onHead();
            if (m_reply && m_reply->isFinished())
                onFinished();
        } else {
            fetch(entry->url);
        }
    }

    // Asks for url what the current request asks (m_asked).
    void fetch(const QUrl &url)
    {
        m_url = url;
        m_part = false;
        adopt(relayRequest(m_managers, m_method, url, m_asked, m_entry));
    }

    // Takes an answer (asked for by fetch, or by the server before the engine asked) as this
    // exchange's; its head and end are handled as they come.
    void adopt(QNetworkReply *reply)
    {
        m_reply = reply;
        m_replyHeaded = false;
        m_reply->setParent(this);   // goes with the exchange, also when the engine hangs up
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { pump(); });
        connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] {
            if (reply == m_reply)
                onFinished();
        });
    }

    // Lets go of the current answer (see letGo); it may be the sender of the signal being handled.
    void dropReply()
    {
        letGo(m_reply, this);
        m_reply = nullptr;
    }

    void onHead()
    {
        if (!m_reply || m_replyHeaded)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0)
            return;
        m_replyHeaded = true;
        if (status == 401 && !m_challenged && m_entry.auth) {
            // Answered once: a stale nonce, or the scheme settling on the first request; a
            // challenge of another origin (a redirect's host) is not answered.
            QList<std::pair<QByteArray, QByteArray>> headers;
            for (const auto &pair : m_reply->rawHeaderPairs())
                headers.append(pair);
            m_challenged = true;
            if (m_entry.auth->answerChallenge(m_url, MyWebdavAuth_c::challengesOf(headers))) {
                dropReply();
                fetch(m_url);
                return;
            }
        }
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            const QUrl next = m_url.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
            dropReply();
            const bool downgrade = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                                   && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            if (++m_redirects > kMaxRedirects || !isHttp(next) || downgrade) {
                answerError(502, "Bad Gateway");
                return;
            }
            fetch(next);
            return;
        }
        if (m_headSent) {
            // The rest of a part the engine has the head of already.
            const MyContentRange range = contentRangeOf(m_reply->rawHeader("Content-Range"));
            if (status != 206 || range.first != m_restFrom || range.total != m_total || range.last != m_total - 1
                || validatorOf(m_reply) != m_validator) {
                dropReply();
                endShort();
                return;
            }
            m_bodyOpen = true;
            pump();
            return;
        }
        QList<std::pair<QByteArray, QByteArray>> answer;
        for (const auto &[name, value] : m_reply->rawHeaderPairs())
            if (forwardedAnswerHeaders().contains(name.toLower()))
                answer.append({name, value});
        if (m_part && status == 206) {
            const MyContentRange range = contentRangeOf(m_reply->rawHeader("Content-Range"));
            if (!range.isValid() || range.first != 0) {
                // Not a part the relay can go on from: the engine's own request instead.
                dropReply();
                fetch(m_url);
                return;
            }
            if (range.last + 1 < range.total) {
                m_total = range.total;
                m_restFrom = range.last + 1;
                m_validator = validatorOf(m_reply);
                for (auto &[name, value] : answer) {
                    if (name.compare("Content-Range", Qt::CaseInsensitive) == 0)
                        value = "bytes 0-" + QByteArray::number(m_total - 1) + '/' + QByteArray::number(m_total);
                    else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                        value = QByteArray::number(m_total);
                }
            }
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
                          + m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
        for (const auto &[name, value] : answer)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        m_headSent = true;
        m_bodyOpen = true;
        pump();
    }

    // Moves what the answer holds to the engine while the engine keeps up.
    void pump()
    {
        if (!m_headSent)
            return;
        while (!m_held.isEmpty() && m_socket->bytesToWrite() < kSocketBacklog) {
            const qint64 n = std::min<qint64>(m_held.size(), kSocketBacklog - m_socket->bytesToWrite());
            m_socket->write(m_held.left(n));
            m_held.remove(0, n);
        }
        if (m_reply && m_bodyOpen && m_held.isEmpty())
            while (m_reply->bytesAvailable() > 0 && m_socket->bytesToWrite() < kSocketBacklog)
                m_socket->write(m_reply->read(kSocketBacklog - m_socket->bytesToWrite()));
        if (m_done && m_held.isEmpty() && (!m_reply || m_reply->bytesAvailable() == 0))
            m_socket->disconnectFromHost();
    }

    void onFinished()
    {
        QNetworkReply *finished = m_reply;
        if (!finished)
            return;
        if (!m_replyHeaded) {
            onHead();   // a head that came with the end
            if (m_reply != finished)
                return;   // redirected, answered or asked anew
        }
        if (!m_headSent) {
            answerError(502, "Bad Gateway");
            return;
        }
        if (!m_bodyOpen) {
            // The rest ended before any head.
            dropReply();
            endShort();
            return;
        }
        if (m_restFrom >= 0 && !m_restAsked) {
            // The part is in: what the engine has not taken of it waits here, and the rest is
            // asked for. A part cut short ends the engine's answer there.
            if (m_reply->error() != QNetworkReply::NoError) {
                dropReply();
                endShort();
                return;
            }
            m_held += m_reply->readAll();
            dropReply();
            m_restAsked = true;
            m_bodyOpen = false;   // until the rest's head is checked
            m_asked.removeIf([](const auto &header) { return header.first == "range"; });
            m_asked.append({"range", "bytes=" + QByteArray::number(m_restFrom) + '-'});
            m_challenged = false;
            fetch(m_url);
            return;
        }
        m_done = true;
        pump();
    }

    // The engine's answer ends with what it has: shorter than its head said.
    void endShort()
    {
        m_bodyOpen = true;
        m_done = true;
        pump();
    }

    void answerError(int status, const QByteArray &reason)
    {
        if (!m_headSent) {
            m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_headSent = true;
        }
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    MyMediaRelayServer *m_server;
    MyMediaRelayManagers *m_managers;
    QPointer<QNetworkReply> m_reply;
    bool m_replyHeaded = false;   // the current answer's head was handled
    QByteArray m_head;
    QByteArray m_method;
    QList<std::pair<QByteArray, QByteArray>> m_forward;   // what the engine asked
    QList<std::pair<QByteArray, QByteArray>> m_asked;     // what the current request asks
    MyMediaRelay::Entry m_entry;
    QUrl m_url;
    int m_redirects = 0;
    bool m_challenged = false;
    bool m_started = false;
    bool m_headSent = false;
    bool m_bodyOpen = false;   // the current answer's bytes go to the engine
    bool m_done = false;
    // An early answer taken over: the part, and where the rest begins (-1: the whole came).
    bool m_part = false;
    qint64 m_restFrom = -1, m_total = -1;
    bool m_restAsked = false;
    QByteArray m_validator;
    QByteArray m_held;   // the part's bytes not yet passed on when the rest was asked for
};

quint16 MyMediaRelayServer::start()
{
    m_managers = new MyMediaRelayManagers();
    m_managers->setParent(this);
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new MyMediaRelayExchange(socket, this, m_managers);
    });
    return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
}

const QList<std::pair<QByteArray, QByteArray>> &MyMediaRelayServer::engineFirstHeaders()
{
    static const QList<std::pair<QByteArray, QByteArray>> headers{{"range", "bytes=0-"}, {"icy-metadata", "1"}};
    return headers;
}

void MyMediaRelayServer::fetchEarly(const QString &token, const MyMediaRelay::Entry &entry)
{
    dropEarly();
    static const QList<std::pair<QByteArray, QByteArray>> part{
        {"range", "bytes=0-" + QByteArray::number(kEarlyBytes - 1)}, {"icy-metadata", "1"}};
    m_earlyToken = token;
    m_early = relayRequest(m_managers, "GET", entry.url, part, entry);
    m_early->setParent(this);
    QNetworkReply *early = m_early;
    connect(early, &QNetworkReply::metaDataChanged, this, [this, early] {
        const int status = early->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_early == early && status >= 200 && status < 300 && status != 206)
            dropEarly();
    });
    QTimer::singleShot(kEarlyKeepMs, early, [this, early] {
        if (m_early == early)
            dropEarly();
    });
}

QNetworkReply *MyMediaRelayServer::takeEarly(const QString &token, const QByteArray &method,
                                               const QList<std::pair<QByteArray, QByteArray>> &forward)
{
    if (!m_early || token != m_earlyToken)
        return nullptr;
    const auto value = [&](const QByteArray &name) {
        for (const auto &[n, v] : forward)
            if (n == name)
                return v;
        return QByteArray();
    };
    bool same = method == "GET";
    for (const auto &[name, v] : engineFirstHeaders())
        same = same && value(name) == v;
    if (!same) {
        dropEarly();
        return nullptr;
    }
    QNetworkReply *reply = m_early;
    reply->disconnect(this);
    m_early = nullptr;
    m_earlyToken.clear();
    return reply;
}

void MyMediaRelayServer::dropEarly(const QString &token)
{
    if (!token.isEmpty() && token != m_earlyToken)
        return;
    letGo(m_early, this);
    m_early = nullptr;
    m_earlyToken.clear();
}

MyMediaRelay &MyMediaRelay::instance()
{
    // Never destroyed: its thread serves until the process ends.
    static MyMediaRelay *relay = new MyMediaRelay();
    return *relay;
}

MyMediaRelay::MyMediaRelay()
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("media relay"));
    m_thread->start();
    m_server = new MyMediaRelayServer();
    m_server->moveToThread(m_thread);
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->start(); }, Qt::BlockingQueuedConnection);
}

namespace {

// The form of add's addresses: the loopback host, a port, a token of 32 hexadecimal digits.
const QRegularExpression &relayAddressToken()
{
    static const QRegularExpression re(QStringLiteral(R"((https?://127\.0\.0\.1:\d+/)[0-9a-f]{32}(?=[/?#\s"']|$))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString MyMediaRelay::maskTokens(const QString &text)
{
    if (!text.contains(QLatin1String("127.0.0.1:")))
        return text;
    QString out = text;
    out.replace(relayAddressToken(), QStringLiteral("\\1***"));
    return out;
}

void MyMediaRelay::dropEarly(const QString &address)
{
    const QUrl url(address);
    const QString token = url.path().section(u'/', 1, 1);
    if (m_port == 0 || url.port() != m_port || token.isEmpty())
        return;
    QMetaObject::invokeMethod(m_server, [server = m_server, token] { server->dropEarly(token); });
}

QString MyMediaRelay::add(Entry entry)
{
    const QUrl url = entry.url;
    if (m_port == 0)
        return {};
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::number(words[0], 16).rightJustified(16, u'0')
                          + QString::number(words[1], 16).rightJustified(16, u'0');
    {
        const std::lock_guard lock(m_mutex);
        m_entries.append({token, entry});
        while (m_entries.size() > kKeep)
            m_entries.removeFirst();
    }
    QMetaObject::invokeMethod(m_server, [server = m_server, token, entry = std::move(entry)] { server->fetchEarly(token, entry); });
    // The file name stays in the address, so the engine still sees the media's kind.
    const QString name = QString::fromUtf8(QUrl::toPercentEncoding(url.fileName()));
    return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(m_port).arg(token, name);
}

std::optional<MyMediaRelay::Entry> MyMediaRelay::find(const QString &token) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto &[t, entry] : m_entries)
        if (t == token)
            return entry;
    return std::nullopt;
}
