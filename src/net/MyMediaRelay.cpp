#include "MyMediaRelay.h"

#include "MyNetTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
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
// answer under way instead of waiting for a hop of its own to the host. One such answer is held,
// the newest media's, for kEarlyKeepMs at the most; a request that differs in what it asks (a
// range from elsewhere, a HEAD) is fetched as usual and the early answer dropped.
class MyMediaRelayServer : public QObject {
public:
    static constexpr int kEarlyKeepMs = 10000;

    quint16 start();
    void fetchEarly(const QString &token, const MyMediaRelay::Entry &entry);
    // The early answer of the token when the request asks what it asked; the server lets go of it.
    QNetworkReply *takeEarly(const QString &token, const QByteArray &method,
                                const QList<std::pair<QByteArray, QByteArray>> &forward);

private:
    static const QList<std::pair<QByteArray, QByteArray>> &earlyHeaders();
    void dropEarly();

    QTcpServer *m_server = nullptr;
    MyMediaRelayManagers *m_managers = nullptr;
    QString m_earlyToken;
    QPointer<QNetworkReply> m_early;
};

// One request of the engine: read its head, fetch the media hop by hop, stream the answer back.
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
            if (m_reply)
                m_reply->abort();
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
        if (QNetworkReply *early = m_server->takeEarly(token, m_method, m_forward))
            adopt(early);
        else
            fetch(entry->url);
    }

    void fetch(const QUrl &url)
    {
        m_url = url;
        adopt(relayRequest(m_managers, m_method, url, m_forward, m_entry));
    }

    // Takes an answer (asked for by fetch, or by the server before the engine asked) as this
    // exchange's: what it already holds goes out at once.
    void adopt(QNetworkReply *reply)
    {
        m_reply = reply;
        m_reply->setParent(this);   // goes with the exchange, also when the engine hangs up
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { pump(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            onHead();
        if (m_reply && m_reply->isFinished())
            onFinished();
        else
            pump();
    }

    void onHead()
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401 && !m_challenged && m_entry.auth) {
            // Answered once: a stale nonce, or the scheme settling on the first request.
            QList<std::pair<QByteArray, QByteArray>> headers;
            for (const auto &pair : m_reply->rawHeaderPairs())
                headers.append(pair);
            m_challenged = true;
            if (m_entry.auth->answerChallenge(MyWebdavAuth_c::challengesOf(headers))) {
                QNetworkReply *old = m_reply;
                m_reply = nullptr;
                old->disconnect(this);
                old->abort();
                old->deleteLater();
                fetch(m_url);
                return;
            }
        }
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            const QUrl next = m_url.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
            QNetworkReply *old = m_reply;
            m_reply = nullptr;
            old->disconnect(this);
            old->abort();
            old->deleteLater();
            const bool downgrade = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                                   && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            if (++m_redirects > kMaxRedirects || !isHttp(next) || downgrade) {
                answerError(502, "Bad Gateway");
                return;
            }
            fetch(next);
            return;
        }
        if (m_headSent || status == 0)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
                          + m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
        for (const auto &[name, value] : m_reply->rawHeaderPairs())
            if (forwardedAnswerHeaders().contains(name.toLower()))
                head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        m_headSent = true;
    }

    // Moves what the answer holds to the engine while the engine keeps up.
    void pump()
    {
        if (!m_reply || !m_headSent)
            return;
        while (m_reply->bytesAvailable() > 0 && m_socket->bytesToWrite() < kSocketBacklog)
            m_socket->write(m_reply->read(kSocketBacklog - m_socket->bytesToWrite()));
        if (m_done && m_reply->bytesAvailable() == 0)
            m_socket->disconnectFromHost();
    }

    void onFinished()
    {
        if (!m_reply)
            return;
        if (!m_headSent) {
            answerError(502, "Bad Gateway");
            return;
        }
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
    QByteArray m_head;
    QByteArray m_method;
    QList<std::pair<QByteArray, QByteArray>> m_forward;
    MyMediaRelay::Entry m_entry;
    QUrl m_url;
    int m_redirects = 0;
    bool m_challenged = false;
    bool m_started = false;
    bool m_headSent = false;
    bool m_done = false;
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

const QList<std::pair<QByteArray, QByteArray>> &MyMediaRelayServer::earlyHeaders()
{
    // What the engine's first request of a media asks (lower-case, as the forwarded headers are).
    static const QList<std::pair<QByteArray, QByteArray>> headers{{"range", "bytes=0-"}, {"icy-metadata", "1"}};
    return headers;
}

void MyMediaRelayServer::fetchEarly(const QString &token, const MyMediaRelay::Entry &entry)
{
    dropEarly();
    m_earlyToken = token;
    m_early = relayRequest(m_managers, "GET", entry.url, earlyHeaders(), entry);
    m_early->setParent(this);
    QTimer::singleShot(kEarlyKeepMs, m_early, [this, reply = m_early] {
        if (m_early == reply)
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
    for (const auto &[name, v] : earlyHeaders())
        same = same && value(name) == v;
    if (!same) {
        dropEarly();
        return nullptr;
    }
    QNetworkReply *reply = m_early;
    m_early = nullptr;
    m_earlyToken.clear();
    return reply;
}

void MyMediaRelayServer::dropEarly()
{
    if (m_early) {
        m_early->abort();
        m_early->deleteLater();
    }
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
