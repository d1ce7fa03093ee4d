#pragma once

// The fake maker's service of the tests: an HTTP server on 127.0.0.1 with a port the system
// picks. It records every request and answers by routes that each test adds in one line:
//
//   FakeService svc;
//   svc.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
//   svc.on("POST", "/api/user/login/auto_signin", [](const FakeRequest &r) { ... return FakeReply::envelope(...); });
//
// Routes match the path with runs of "/" collapsed (an address may bring its own). A request
// without a route gets 404.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerResponder;

struct FakeRequest {
    QByteArray method;    // "GET", "POST" …
    QString path;         // as sent, e.g. "/api/x"
    QString route;        // runs of "/" collapsed: "/api/x"
    QUrlQuery query;
    QString rawQuery;     // the query as sent (percent-encoded), without "?"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(QByteArrayView name) const;
    QByteArray header(QByteArrayView name) const;   // the first value, name without case
    nlohmann::ordered_json json() const;            // the body as JSON (discarded when it is not)
    QUrlQuery form() const;                         // the body as a form
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};   // answer this much later
    bool hang = false;                    // never answer (the connection stays open)
    qint64 declaredLength = -1;           // a Content-Length above the body's: the body stalls
    int fragments = 1;                       // the body in this many fragments …
    std::chrono::milliseconds fragmentInterval{0};   // … this far apart

    static FakeReply json(const nlohmann::ordered_json &j, int status = 200);
    // {"code": code, "data": data, "tip": tip}
    static FakeReply envelope(qint64 code, const nlohmann::ordered_json &data = nlohmann::ordered_json::object(),
                              const QString &tip = QString());
    static FakeReply text(const QByteArray &body, const QByteArray &contentType = "text/html", int status = 200);
    static FakeReply bytes(const QByteArray &body);
    static FakeReply redirect(const QString &location, int status = 302);
    FakeReply after(std::chrono::milliseconds d) const { FakeReply r = *this; r.delay = d; return r; }
    FakeReply trickle(int n, std::chrono::milliseconds interval) const { FakeReply r = *this; r.fragments = n; r.fragmentInterval = interval; return r; }
};

class FakeService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    // port 0: one the system picks.
    explicit FakeService(QObject *parent = nullptr, quint16 port = 0);
    ~FakeService() override;

    quint16 port() const { return m_port; }
    QString base() const;                       // "http://127.0.0.1:<port>"
    QString url(const QString &path) const;     // base() + path

    void on(const QByteArray &method, const QString &route, Handler handler);
    void on(const QByteArray &method, const QString &route, const FakeReply &reply);

    // Unreachable: the server drops its connections and stops listening, so connections are
    // refused; reachable again: it listens on the same port.
    void setReachable(bool reachable);
    bool reachable() const { return m_reachable; }

    // Answers to the route are held (made when the request comes, sent later) until release:
    // a service slow to answer exactly while a test acts.
    void hold(const QString &route);
    // Sends the held answers of the route (of every route when empty) and holds no more.
    void release(const QString &route = QString());
    int heldCount(const QString &route) const;

    const QList<FakeRequest> &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &route) const;
    void clearRequests() { m_requests.clear(); }

private:
    void handle(const FakeRequest &request, QHttpServerResponder &&responder);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    bool m_reachable = true;
    QList<std::pair<QString, Handler>> m_routes;   // "METHOD /route"
    QList<FakeRequest> m_requests;
    QList<std::shared_ptr<QHttpServerResponder>> m_held;   // delayed and hanging answers
    QStringList m_heldRoutes;
    struct Waiting {
        QString route;
        std::function<void()> answer;
    };
    QList<Waiting> m_waiting;   // answers held until release
};
