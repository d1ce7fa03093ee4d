/*
 * Runs a scripted HTTP server inside the test process. The server's missing handler turns each
 * request into a FakeRequest, and handle records it and looks up the newest matching route, whose
 * handler builds a FakeReply straight away. The reply is then written at once, after its delay, on
 * release, or not at all. m_held shares ownership of each responder, so a stalled or hanging
 * answer keeps its connection while the service lives. Timers and sockets work through the event
 * loop, so a test has to keep that loop turning while it waits for an answer.
 */
#include "FakeService.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString collapseSlashes(QString path)
{
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    return path.replace(runs, QStringLiteral("/"));
}

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// Gives the offset where a fragment ends. Multiplying before dividing makes the last fragment end
// exactly at the body's size: 10 bytes in 3 fragments end at 3, 6 and 10. A count below 1 is
// treated as 1, which also avoids a division by zero.
qsizetype fragmentEnd(const FakeReply &reply, int fragment)
{
    return reply.body.size() * (fragment + 1) / std::max(reply.fragments, 1);
}

// Writes the status, the headers and the first fragment of the body.
void writeReply(QHttpServerResponder &responder, const FakeReply &reply)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    // An empty type leaves the header out altogether, which redirect relies on.
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    // The length covers the whole body even when only the first fragment follows here, so the
    // client waits for the rest. With a body of 10 bytes and a declared length of 100, it waits
    // for 90 bytes that do not come.
    const qint64 length = reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size();
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeBody(reply.body.left(fragmentEnd(reply, 0)));
}

// Writes the remaining fragments of a trickled body, one per interval, while the connection lasts
// (the server deletes the socket of a client that hung up).
void writeFragmentsFrom(std::shared_ptr<QHttpServerResponder> responder, FakeReply reply, int fragment)
{
    // An ordinary reply has one fragment, so the first call, made with fragment 1, ends here and
    // starts no timer.
    if (fragment >= reply.fragments)
        return;
    // The socket is the timer's context object: when it is deleted, the pending call is dropped
    // and the chain ends. The lambda's copy of the shared pointer keeps the responder alive
    // between fragments.
    QTimer::singleShot(reply.fragmentInterval, responder->socket(), [responder, reply, fragment] {
        // Starting where the previous fragment ended leaves no gap or overlap: for 10 bytes in 3
        // fragments, fragment 1 writes 3 bytes from offset 3.
        const qsizetype from = fragmentEnd(reply, fragment - 1);
        responder->writeBody(reply.body.mid(from, fragmentEnd(reply, fragment) - from));
        writeFragmentsFrom(responder, reply, fragment + 1);
    });
}

} // namespace

bool FakeRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray FakeRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

nlohmann::ordered_json FakeRequest::json() const
{
    // The false turns parse exceptions off, so a malformed body gives a value for which
    // is_discarded() is true.
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
}

QUrlQuery FakeRequest::form() const
{
    return QUrlQuery(QString::fromUtf8(body));
}

FakeReply FakeReply::json(const nlohmann::ordered_json &j, int status)
{
    FakeReply r;
    r.status = status;
    r.body = QByteArray::fromStdString(j.dump());
    return r;
}

// The ordered JSON type keeps the keys in the order they are set here. The HTTP status stays 200
// whatever the code is, since the code travels only in the body, and a null tip is sent as an
// empty string.
FakeReply FakeReply::envelope(qint64 code, const nlohmann::ordered_json &data, const QString &tip)
{
    nlohmann::ordered_json j;
    j["code"] = code;
    j["data"] = data;
    j["tip"] = tip.toStdString();
    return json(j);
}

FakeReply FakeReply::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

FakeReply FakeReply::bytes(const QByteArray &body)
{
    return text(body, "application/octet-stream");
}

FakeReply FakeReply::redirect(const QString &location, int status)
{
    FakeReply r = text(QByteArray(), QByteArray(), status);
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

FakeService::FakeService(QObject *parent, quint16 port)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        FakeRequest request;
        request.method = methodName(r.method());
        // path stays percent-encoded while route is decoded and collapsed: "//api/a%20b" gives the
        // route "/api/a b". Routes therefore have to be registered in decoded form.
        request.path = r.url().path(QUrl::FullyEncoded);
        request.route = collapseSlashes(r.url().path());
        request.query = r.query();
        request.rawQuery = r.url().query(QUrl::FullyEncoded);
        for (const auto &[name, value] : r.headers())
            request.headers.append({name, value});
        request.body = r.body();
        handle(request, std::move(responder));
    });
    // The port actually bound is kept, so that setReachable can listen on the same one again and
    // addresses already handed out stay valid.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        qFatal("the fake service cannot listen on 127.0.0.1");
}

FakeService::~FakeService()
{
    // Both lists own shares of the responders, m_waiting through its closures and m_held directly,
    // so both are emptied.
    m_waiting.clear();   // before the server and its sockets go
    m_held.clear();
}

void FakeService::setReachable(bool reachable)
{
    // Without this check a repeated call with true would listen on a server that already listens,
    // which fails and ends the process.
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    for (QTcpServer *server : m_server->servers()) {
        if (!reachable) {
            server->close();
            // Open connections go too, or a client would keep using them.
            for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
                socket->abort();
        } else if (!server->listen(QHostAddress::LocalHost, m_port))
            qFatal("the fake service cannot listen on 127.0.0.1 again");
    }
}

QString FakeService::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FakeService::url(const QString &path) const
{
    return base() + path;
}

void FakeService::on(const QByteArray &method, const QString &route, Handler handler)
{
    // The key, such as "GET /api/x", has to equal the one handle builds. handle takes the first
    // match, so a test can replace a reply midway by adding the route again.
    m_routes.prepend({QString::fromLatin1(method) + u' ' + route, std::move(handler)});   // later routes win
}

void FakeService::on(const QByteArray &method, const QString &route, const FakeReply &reply)
{
    on(method, route, [reply](const FakeRequest &) { return reply; });
}

void FakeService::hold(const QString &route)
{
    if (!m_heldRoutes.contains(route))
        m_heldRoutes << route;
}

void FakeService::release(const QString &route)
{
    if (route.isEmpty())
        m_heldRoutes.clear();
    else
        m_heldRoutes.removeAll(route);
    // The due answers leave m_waiting before any of them runs, so nothing an answer sets off can
    // disturb this loop. They are sent in the order their requests came.
    QList<Waiting> due;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (route.isEmpty() || it->route == route) {
            due << *it;
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiting &w : std::as_const(due))
        w.answer();
}

int FakeService::heldCount(const QString &route) const
{
    // Entries stay until release, so a request whose client has already hung up still counts.
    return int(std::count_if(m_waiting.cbegin(), m_waiting.cend(), [&](const Waiting &w) { return w.route == route; }));
}

QList<FakeRequest> FakeService::requestsTo(const QString &route) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : m_requests)
        if (r.route == route)
            out << r;
    return out;
}

void FakeService::handle(const FakeRequest &request, QHttpServerResponder &&responder)
{
    // Recording comes before the handler runs, so a handler that looks at requests() finds its own
    // request there.
    m_requests << request;
    const QString key = QString::fromLatin1(request.method) + u' ' + request.route;
    FakeReply reply = FakeReply::text("no route", "text/plain", 404);
    for (const auto &[route, handler] : m_routes) {
        if (route == key) {
            reply = handler(request);
            break;
        }
    }
    // The responder can only be moved, but std::function needs a closure that can be copied, hence
    // the shared pointer.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_held << held;   // kept until the service goes: a stalled body keeps its connection open
    // This comes before the check for held routes, so a hanging reply is not counted by heldCount
    // and release does not send it.
    if (reply.hang)
        return;
    // A client that gave up before a delayed or held answer took its socket with it.
    auto answer = [held, reply, socket = QPointer<QTcpSocket>(held->socket())] {
        if (!socket)
            return;
        writeReply(*held, reply);
        // writeReply has sent fragment 0, so the rest starts at 1.
        writeFragmentsFrom(held, reply, 1);
    };
    // A hold takes precedence over a delay: a delayed reply on a held route goes out as soon as it
    // is released.
    if (m_heldRoutes.contains(request.route))
        m_waiting << Waiting{request.route, answer};
    else if (reply.delay.count() == 0)
        answer();
    else
        QTimer::singleShot(reply.delay, this, answer);
}
