// The service client against the fake maker's service on 127.0.0.1.

#include "FakeService.h"
#include "FakeSockets.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyBiliUrl_e.h"
#include "MyNet_c.h"
#include "MyNetTransfer.h"
#include "MyUrl_e.h"
#include "NoServiceAddress.h"
#include "TestWait.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Collects the SEVERE entries of the client while it lives.
struct LogCapture {
    QStringList severe;
    int id;
    LogCapture()
    {
        id = MyLogger::addListener([this](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe)
                severe << message;
        });
    }
    ~LogCapture() { MyLogger::removeListener(id); }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &m : severe)
            n += m.contains(u'"' + prefix + u'"') ? 1 : 0;
        return n;
    }
};

// Restores the base options of both clients when it goes.
struct OptionsGuard {
    MyNetOptions_c service = MyNet_c::serviceOptions;
    MyNetOptions_c plain = MyNet_c::plainOptions;
    ~OptionsGuard()
    {
        MyNet_c::serviceOptions = service;
        MyNet_c::plainOptions = plain;
    }
};

MyNet_c *net() { return MyNet_c::to(); }

MyResponse_c envelopeOf(const MyNetResp &resp) { return MyResponse_c::fromResp(resp); }

// A manager that keeps the thread asking for a request still for a while, as a loaded machine
// may: once the request is made (Qt has then started a request without a body) and once more on
// the next turn of the event loop (Qt has then started one with a body). Meanwhile Qt's
// connection thread goes on alone.
class HeldManager : public QNetworkAccessManager {
public:
    static constexpr std::chrono::milliseconds kHeld{300};

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *body) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, body);
        std::this_thread::sleep_for(kHeld);
        QMetaObject::invokeMethod(reply, [] { std::this_thread::sleep_for(kHeld); }, Qt::QueuedConnection);
        return reply;
    }
};

} // namespace

class TestNet : public QObject {
    Q_OBJECT

    FakeService svc;
    FakeService other;   // another origin: a media host, a server being tested
    QStringList toasts;

    void pointAtService()
    {
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
    }

    MyNetResp myGet(const QString &path, bool istip = true, MyNetGetOpt opt = {})
    {
        return QCoro::waitFor(net()->myGet(path, istip, std::move(opt)));
    }

    // The codes of `n` GETs of the path sent together, in the order they were sent.
    static QList<qint64> codesOfTogether(int n, const QString &path, bool istip)
    {
        QList<qint64> codes;
        auto all = [&]() -> QCoro::Task<> {
            std::vector<QCoro::Task<MyNetResp>> tasks;
            for (int i = 0; i < n; ++i)
                tasks.push_back(net()->myGet(path, istip));
            for (auto &task : tasks)
                codes << envelopeOf(co_await std::move(task)).code;
        };
        QCoro::waitFor(all());
        return codes;
    }

private slots:
    void initTestCase()
    {
        MyLogger::initDo();   // the log files of the temporary documents folder
        pointAtService();
        net()->setToastHook([this](const QString &text) { toasts << text; });
        MyNet_c::serviceOptions = {2000ms, 2000ms, 2000ms, 3};
        MyNet_c::plainOptions = {2000ms, 2000ms, 2000ms, 3};
        svc.on("GET", "/api/echo", FakeReply::envelope(2000, "ok"));
        svc.on("POST", "/api/echo", FakeReply::envelope(2000, "ok"));
        other.on("GET", "/api/echo", FakeReply::envelope(2000, "ok"));
        other.on("GET", "/api/global/available", FakeReply::envelope(2000, 200));
    }

    void init()
    {
        svc.clearRequests();
        other.clearRequests();
        toasts.clear();
        net()->setJwtUser(QString());
        net()->setSignInHooks({}, {});
    }

    // Runs first: the device information is not known yet.
    void clientInfoBeforeDeviceInfo()
    {
        LogCapture log;
        QVERIFY(myGet(QStringLiteral("/api/echo")));
        QCOMPARE(svc.requests().size(), 1);
        QVERIFY(svc.requests()[0].hasHeader("ClientInfo"));
        QCOMPARE(svc.requests()[0].header("ClientInfo"), QByteArray());
        QCOMPARE(log.count(QStringLiteral("getUserAgentStr 构造Json失败")), 1);
        QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
    }

    void serviceHeaders()
    {
        net()->setJwtUser(QStringLiteral("tok-123"));
        const MyNetResp resp = myGet(QStringLiteral("/api/echo"));
        QVERIFY(resp);
        QCOMPARE(resp->uri.toString(), svc.base() + QStringLiteral("/api/echo"));
        QCOMPARE(svc.requests().size(), 1);
        const FakeRequest &r = svc.requests()[0];
        QCOMPARE(r.route, QStringLiteral("/api/echo"));
        QCOMPARE(r.header("JwtUser"), QByteArray("tok-123"));
        QCOMPARE(r.header("User-Agent"), QByteArray("TesseloMusic App"));
        QCOMPARE(r.header("Referer"), (svc.base() + u'/').toUtf8());
        QCOMPARE(r.header("Origin"), svc.base().toUtf8());
        QCOMPARE(r.header("Host"), MyUrl_e::myUrl_host.toUtf8());

        // "ClientInfo": compact JSON, keys in their order, the system it really runs on.
        const ordered_json info = ordered_json::parse(r.header("ClientInfo").toStdString());
        QStringList keys;
        for (auto it = info.begin(); it != info.end(); ++it)
            keys << fromStd(it.key());
        QCOMPARE(keys, (QStringList{"name", "version", "versionStr", "appBranch", "system_type", "device_info"}));
        QVERIFY(info["name"] == "TesseloMusic");
        QVERIFY(info["version"] == 800);
        QVERIFY(info["versionStr"] == "0.8.0");
        QVERIFY(info["appBranch"] == "Main");
        QCOMPARE(fromStd(info["system_type"].get<std::string>()), MySystemTypeStr_e::getSystemTypeStr());
        QVERIFY(fromStd(info["system_type"].get<std::string>()).startsWith(QStringLiteral("linux")));
        QCOMPARE(fromStd(info["device_info"].get<std::string>()), MyGlobalUtil_c::deviceUA());
        QCOMPARE(r.header("ClientInfo"), QByteArray::fromStdString(info.dump()));

        // Signed out: the header is there, empty. A caller's Host is kept.
        net()->signOut_todo();
        QVERIFY(myGet(QStringLiteral("/api/echo"), true, {.header = {{QStringLiteral("host"), QStringLiteral("mine.example")}}}));
        QVERIFY(svc.requests()[1].hasHeader("JwtUser"));
        QCOMPARE(svc.requests()[1].header("JwtUser"), QByteArray());
        QCOMPARE(svc.requests()[1].header("Host"), QByteArray("mine.example"));
    }

    // The service's address and the route are joined with one "/", however many either brings.
    void addressJoinsWithOneSlash_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("asOption");
        QTest::addColumn<QString>("path");
        const QString base = svc.base();
        QTest::addRow("saved address ends with /") << base + u'/' << false << "/api/echo";
        QTest::addRow("saved address ends with //") << base + QStringLiteral("//") << false << "/api/echo";
        QTest::addRow("saved address without /") << base << false << "/api/echo";
        QTest::addRow("tested address ends with /") << base + u'/' << true << "/api/echo";
        QTest::addRow("tested address without /") << base << true << "/api/echo";
    }
    void addressJoinsWithOneSlash()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, asOption);
        QFETCH(QString, path);
        const QString saved = MyUrl_e::myUrl_prefix;
        const auto restore = qScopeGuard([&] { MyUrl_e::myUrl_prefix = saved; });
        MyNetGetOpt opt;
        if (asOption)
            opt.prefix = prefix;
        else
            MyUrl_e::myUrl_prefix = prefix;
        const MyNetResp resp = myGet(path, true, std::move(opt));
        QVERIFY(resp);
        QCOMPARE(resp->uri.toString(), svc.base() + QStringLiteral("/api/echo"));
        QCOMPARE(svc.requests().size(), 1);
    }

    void addresses()
    {
        net()->setJwtUser(QStringLiteral("tok-123"));
        // A path starting with "." gets the prefix too.
        QVERIFY(myGet(QStringLiteral("./api/echo")));
        QCOMPARE(svc.requests().size(), 1);
        QVERIFY(svc.requests()[0].path.endsWith(QStringLiteral("api/echo")));

        // A full address of another host is used as it is, without the token or cookies.
        QVERIFY(myGet(other.url(QStringLiteral("/api/echo")), true,
                      {.header = {{QStringLiteral("Cookie"), QStringLiteral("a=1")}, {QStringLiteral("Authorization"), QStringLiteral("Basic x")}}}));
        // A server address being tested, through `prefix`.
        QVERIFY(myGet(QStringLiteral("/api/global/available"), true, {.prefix = other.base()}));
        QCOMPARE(other.requests().size(), 2);
        for (const FakeRequest &r : other.requests()) {
            QVERIFY(!r.hasHeader("JwtUser"));
            QVERIFY(!r.hasHeader("Cookie"));
            QVERIFY(!r.hasHeader("Authorization"));
            QCOMPARE(r.header("User-Agent"), QByteArray("TesseloMusic App"));
        }
        QCOMPARE(other.requests()[1].path, QStringLiteral("/api/global/available"));

        // The service's own origin keeps a caller's cookie.
        QVERIFY(myGet(QStringLiteral("/api/echo"), true, {.header = {{QStringLiteral("Cookie"), QStringLiteral("a=1")}}}));
        QCOMPARE(svc.requests().last().header("Cookie"), QByteArray("a=1"));
    }

    void queryAndBodies()
    {
        QVERIFY(myGet(QStringLiteral("/api/echo?keep=1"), true,
                      {.queryParameters = {{QStringLiteral("q"), QStringLiteral("a b&c=d")}, {QStringLiteral("plus"), QStringLiteral("1+1")}}}));
        const QUrlQuery q = svc.requests().last().query;
        QCOMPARE(q.queryItemValue(QStringLiteral("keep")), QStringLiteral("1"));
        QCOMPARE(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b&c=d"));
        QCOMPARE(q.queryItemValue(QStringLiteral("plus"), QUrl::FullyDecoded), QStringLiteral("1+1"));

        QVERIFY(QCoro::waitFor(net()->myPost(QStringLiteral("/api/echo"),
                                             {.data = ordered_json{{"name", "周 杰&伦"}, {"n", 5}, {"on", true}}})));
        FakeRequest post = svc.requests().last();
        QCOMPARE(post.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(post.form().queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("周 杰&伦"));
        QCOMPARE(post.form().queryItemValue(QStringLiteral("n")), QStringLiteral("5"));
        QCOMPARE(post.form().queryItemValue(QStringLiteral("on")), QStringLiteral("true"));

        QVERIFY(QCoro::waitFor(net()->myPost_json(QStringLiteral("/api/echo"), {.data = ordered_json{{"a", 1.0}, {"b", "x"}}})));
        post = svc.requests().last();
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.body, QByteArray(R"({"a":1.0,"b":"x"})"));
    }

    void envelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("istip");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("toast");   // "" for none
        QTest::addColumn<int>("failedLogs");  // "网络请求失败"
        QTest::addColumn<int>("parseLogs");   // "Json解析错误"
        QTest::addRow("2000") << QByteArray(R"({"code":2000,"data":{}})") << true << qint64(2000) << "" << 0 << 0;
        QTest::addRow("2777 shows its tip, is no failure") << QByteArray(R"({"code":2777,"tip":"已收藏"})") << true << qint64(2777) << "已收藏" << 0 << 0;
        QTest::addRow("4001") << QByteArray(R"({"code":4001,"tip":"x"})") << true << qint64(4001) << "权限不足" << 1 << 0;
        QTest::addRow("4001 without toasts") << QByteArray(R"({"code":4001})") << false << qint64(4001) << "" << 1 << 0;
        QTest::addRow("unknown code shows the tip") << QByteArray(R"({"code":4999,"tip":"服务说明"})") << true << qint64(4999) << "服务说明" << 1 << 0;
        QTest::addRow("4777 with empty tip shows nothing") << QByteArray(R"({"code":4777,"tip":""})") << true << qint64(4777) << "" << 1 << 0;
        QTest::addRow("HTML page") << QByteArray("<html>proxy error</html>") << true << qint64(-1) << "未知网络错误" << 1 << 1;
        QTest::addRow("a list") << QByteArray("[1]") << true << qint64(-1) << "未知网络错误" << 1 << 1;
        QTest::addRow("empty body") << QByteArray() << true << qint64(-1) << "未知网络错误" << 1 << 1;
        // Read as text with its broken sequences replaced, not refused.
        QTest::addRow("broken UTF-8") << QByteArray("{\"code\":2000,\"data\":\"a\xff\xfe\"}") << true << qint64(2000) << "" << 0 << 0;
        // Answers past MyResponse_c::parseOnWorkerFrom, parsed on a worker: the same envelopes.
        const QByteArray large(MyResponse_c::parseOnWorkerFrom + 1, 'x');
        const auto withData = [&large](const char *code, const char *before) {
            return QByteArray("{\"code\":") + code + ",\"data\":\"" + before + large + "\"}";
        };
        QTest::addRow("2000, large") << withData("2000", "") << true << qint64(2000) << "" << 0 << 0;
        QTest::addRow("4001, large") << withData("4001", "") << true << qint64(4001) << "权限不足" << 1 << 0;
        QTest::addRow("broken UTF-8, large") << withData("2000", "a\xff\xfe") << true << qint64(2000) << "" << 0 << 0;
        QTest::addRow("HTML page, large") << "<html>" + large + "</html>" << true << qint64(-1) << "未知网络错误" << 1 << 1;
        QTest::addRow("a code of the wrong type, large") << withData("\"2000\"", "") << true << qint64(-1) << "未知网络错误" << 1 << 1;
    }
    void envelopes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, istip);
        QFETCH(qint64, code);
        QFETCH(QString, toast);
        QFETCH(int, failedLogs);
        QFETCH(int, parseLogs);
        svc.on("GET", "/api/env", FakeReply::text(body, "application/json"));
        LogCapture log;
        const MyNetResp resp = myGet(QStringLiteral("/api/env"), istip);
        QVERIFY(resp);   // every answer with status 200 reaches the caller
        QCOMPARE(envelopeOf(resp).code, code);
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(log.count(QStringLiteral("网络请求失败")), failedLogs);
        QCOMPARE(log.count(QStringLiteral("Json解析错误")), parseLogs);
    }

    void bytesBody()
    {
        // A media body fetched through the service client passes as a success.
        svc.on("GET", "/media", FakeReply::bytes("\x89PNG\r\n"));
        LogCapture log;
        const MyNetResp resp = myGet(QStringLiteral("/media"), true, {.responseType = MyRespType_e::Bytes});
        QVERIFY(resp);
        QCOMPARE(resp->body, QByteArray("\x89PNG\r\n"));
        QCOMPARE(envelopeOf(resp).code, qint64(2000));
        QVERIFY(toasts.isEmpty());
        QVERIFY(log.severe.isEmpty());
    }

    void requestTable()
    {
        svc.on("GET", "/api/env", FakeReply::envelope(4010, {}, QStringLiteral("ignored")));
        MyErrTipStr_c table;
        table.addAll({{4010, QStringLiteral("账号不存在")}});
        QVERIFY(myGet(QStringLiteral("/api/env"), true, {.errTipObj = table}));
        // A code the request table does not know falls back to the global one.
        svc.on("GET", "/api/env", FakeReply::envelope(4016));
        QVERIFY(myGet(QStringLiteral("/api/env"), true, {.errTipObj = table}));
        QCOMPARE(toasts, (QStringList{QStringLiteral("账号不存在"), QStringLiteral("访问太频繁")}));
    }

    void badStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addRow("404") << 404 << "请求不存在";
        QTest::addRow("401") << 401 << "未知网络错误";
        QTest::addRow("500") << 500 << "服务错误";
        QTest::addRow("503") << 503 << "服务正在维护中";
    }
    void badStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, toast);
        svc.on("GET", "/api/status", FakeReply::text(R"({"code":2000})", "application/json", status));
        LogCapture log;
        QVERIFY(!myGet(QStringLiteral("/api/status")));
        QCOMPARE(toasts, QStringList{toast});
        QCOMPARE(log.count(QStringLiteral("网络请求错误")), 1);
    }

    // Each check gives a short limit only to the phase it waits out and a generous one to the
    // others: a loaded machine leaves this process (the fake service in it too) without the
    // processor for up to a second at a time, and a short limit of another phase would then be
    // met first. A limit that must wait for Qt's word or outlast the gaps of an answer has the 2 s
    // of the rest of these tests.
    void timeouts()
    {
        OptionsGuard guard;
        const auto limits = [](MyNetOptions_c options) { MyNet_c::serviceOptions = MyNet_c::plainOptions = options; };

        // Connecting: the accept queue is full, the connection never completes. (A connection
        // Qt has not yet said it opens when the limit is met is taken for one already open.)
        limits({2000ms, 60s, 60s, 3});
        FullBacklogPort backlog;
        QVERIFY(!myGet(QStringLiteral("http://127.0.0.1:%1/x").arg(backlog.port())));
        // Sending: the server takes the connection and never reads the body.
        limits({60s, 300ms, 60s, 3});
        StalledServer stalled;
        QVERIFY(!QCoro::waitFor(net()->put(QStringLiteral("http://127.0.0.1:%1/up").arg(stalled.port()), QString(),
                                           QByteArray(32 << 20, 'x'), true)));
        // Receiving: no answer at all, and an answer whose body stops half-way.
        limits({60s, 60s, 300ms, 3});
        svc.on("GET", "/api/hang", [](const FakeRequest &) { FakeReply r; r.hang = true; return r; });
        QVERIFY(!myGet(QStringLiteral("/api/hang")));
        svc.on("GET", "/api/half", [](const FakeRequest &) {
            FakeReply r = FakeReply::text("{\"code\":", "application/json");
            r.declaredLength = 100;
            return r;
        });
        QVERIFY(!myGet(QStringLiteral("/api/half")));
        QCOMPARE(toasts, (QStringList{QStringLiteral("网络连接超时"), QStringLiteral("网络请求超时"),
                                      QStringLiteral("网络接收超时"), QStringLiteral("网络接收超时")}));

        // A POST whose answer is slow times out while receiving, not while sending.
        toasts.clear();
        svc.on("POST", "/api/hang", [](const FakeRequest &) { FakeReply r; r.hang = true; return r; });
        QVERIFY(!QCoro::waitFor(net()->myPost(QStringLiteral("/api/hang"), {.data = QByteArray(1000, 'x')})));
        QCOMPARE(toasts, QStringList{QStringLiteral("网络接收超时")});

        // The receive limit is a quiet time: an answer that keeps coming takes longer than the
        // limit and still arrives.
        toasts.clear();
        limits({60s, 60s, 2000ms, 3});
        svc.on("GET", "/api/slow", FakeReply::envelope(2000, std::string(400, 'x')).trickle(15, 200ms));
        const MyNetResp slow = myGet(QStringLiteral("/api/slow"));
        QVERIFY(slow);
        QCOMPARE(envelopeOf(slow).code, qint64(2000));
        QVERIFY(toasts.isEmpty());
    }

    void redirects()
    {
        net()->setJwtUser(QStringLiteral("tok-123"));
        for (int i = 1; i <= 4; ++i)
            svc.on("GET", QStringLiteral("/r%1").arg(i), FakeReply::redirect(QStringLiteral("/r%1").arg(i - 1)));
        svc.on("GET", "/r0", FakeReply::envelope(2000, "end"));
        const MyNetResp three = myGet(QStringLiteral("/r3"));
        QVERIFY(three);
        QVERIFY(envelopeOf(three).data == "end");
        QCOMPARE(three->uri.path(), QStringLiteral("/r0"));
        QCOMPARE(svc.requests().size(), 4);
        // A fourth redirect is one too many.
        QVERIFY(!myGet(QStringLiteral("/r4")));
        QCOMPARE(toasts, QStringList{QStringLiteral("未知网络错误")});

        // A redirect to another origin leaves the token, the cookie and the Host behind.
        svc.clearRequests();
        svc.on("GET", "/away", FakeReply::redirect(other.url(QStringLiteral("/api/echo"))));
        QVERIFY(myGet(QStringLiteral("/away"), true, {.header = {{QStringLiteral("Cookie"), QStringLiteral("s=1")}}}));
        QCOMPARE(svc.requests()[0].header("JwtUser"), QByteArray("tok-123"));
        QCOMPARE(other.requests().size(), 1);
        QVERIFY(!other.requests()[0].hasHeader("JwtUser"));
        QVERIFY(!other.requests()[0].hasHeader("Cookie"));
        QCOMPARE(other.requests()[0].header("Host"), QStringLiteral("127.0.0.1:%1").arg(other.port()).toUtf8());

        // 302 after a POST continues as GET; 307 repeats the POST with its body.
        svc.clearRequests();
        svc.on("POST", "/p302", FakeReply::redirect(QStringLiteral("/api/echo"), 302));
        svc.on("POST", "/p307", FakeReply::redirect(QStringLiteral("/api/echo"), 307));
        QVERIFY(QCoro::waitFor(net()->myPost(QStringLiteral("/p302"), {.data = QByteArray("a=1")})));
        QVERIFY(QCoro::waitFor(net()->myPost(QStringLiteral("/p307"), {.data = QByteArray("b=2")})));
        const auto echoed = svc.requestsTo(QStringLiteral("/api/echo"));
        QCOMPARE(echoed.size(), 2);
        QCOMPARE(echoed[0].method, QByteArray("GET"));
        QCOMPARE(echoed[1].method, QByteArray("POST"));
        QCOMPARE(echoed[1].body, QByteArray("b=2"));

        // Any other method keeps itself and its body after 301 or 302: a PUT answered by a GET
        // would count as stored.
        svc.on("PUT", "/put302", FakeReply::redirect(QStringLiteral("/api/echo"), 302));
        svc.on("PUT", "/api/echo", FakeReply::envelope(2000, "ok"));
        QNetworkAccessManager nam;
        MyNetRequest_c put;
        put.method = "PUT";
        put.url = QUrl(svc.url(QStringLiteral("/put302")));
        put.body = QByteArray("c=3");
        QVERIFY(QCoro::waitFor(myNetTransfer(&nam, put)).resp);
        const auto put302 = svc.requestsTo(QStringLiteral("/api/echo"));
        QCOMPARE(put302.size(), 3);
        QCOMPARE(put302[2].method, QByteArray("PUT"));
        QCOMPARE(put302[2].body, QByteArray("c=3"));
    }

    void refreshRepeatsOnce()
    {
        int refreshes = 0;
        net()->setSignInHooks([&]() -> QCoro::Task<bool> {
            ++refreshes;
            net()->setJwtUser(QStringLiteral("new"));
            co_return true;
        }, [] {});
        svc.on("GET", "/api/secure", [](const FakeRequest &r) {
            return r.header("JwtUser") == "new" ? FakeReply::envelope(2000, "secret") : FakeReply::envelope(4000);
        });
        net()->setJwtUser(QStringLiteral("old"));
        const MyNetResp resp = myGet(QStringLiteral("/api/secure"));
        QVERIFY(envelopeOf(resp).data == "secret");
        QCOMPARE(refreshes, 1);
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/secure")).size(), 2);
        QVERIFY(toasts.isEmpty());

        // A repeat that answers 4000 again ends there: no second refresh, one toast.
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        net()->setJwtUser(QStringLiteral("other"));
        svc.clearRequests();
        QCOMPARE(envelopeOf(myGet(QStringLiteral("/api/secure"))).code, qint64(4000));
        QCOMPARE(refreshes, 2);
        QCOMPARE(svc.requests().size(), 2);
        QCOMPARE(toasts, QStringList{QStringLiteral("请登录账号")});

        // Sign-in calls pass doFlushJwt false: no refresh at all.
        svc.on("POST", "/api/secure", FakeReply::envelope(4000));
        net()->setJwtUser(QStringLiteral("third"));
        QCoro::waitFor(net()->myPost(QStringLiteral("/api/secure"), {.doErrTip = false, .doFlushJwt = false}));
        QCOMPARE(refreshes, 2);
    }

    void concurrentExpiryRefreshesOnce()
    {
        int refreshes = 0;
        net()->setSignInHooks([&]() -> QCoro::Task<bool> {
            ++refreshes;
            co_await QCoro::sleepFor(150ms);
            net()->setJwtUser(QStringLiteral("fresh"));
            co_return true;
        }, [] {});
        svc.on("GET", "/api/secure", [](const FakeRequest &r) {
            return r.header("JwtUser") == "fresh" ? FakeReply::envelope(2000, "ok") : FakeReply::envelope(4000).after(30ms);
        });
        net()->setJwtUser(QStringLiteral("stale"));
        const QList<qint64> codes = codesOfTogether(5, QStringLiteral("/api/secure"), true);
        QCOMPARE(refreshes, 1);
        QCOMPARE(codes, (QList<qint64>{2000, 2000, 2000, 2000, 2000}));
        QCOMPARE(svc.requests().size(), 10);
    }

    void failedRefreshSignsOutOnce()
    {
        int refreshes = 0, signOuts = 0;
        net()->setSignInHooks([&]() -> QCoro::Task<bool> {
            ++refreshes;
            co_await QCoro::sleepFor(50ms);
            co_return false;
        }, [&] { ++signOuts; });
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        net()->setJwtUser(QStringLiteral("expired"));
        const QList<qint64> codes = codesOfTogether(3, QStringLiteral("/api/secure"), false);
        QCOMPARE(codes, (QList<qint64>{4000, 4000, 4000}));
        QCOMPARE(refreshes, 1);
        QCOMPARE(signOuts, 1);
        QCOMPARE(net()->jwtUser(), QString());
        QCOMPARE(svc.requests().size(), 3);   // nothing repeated

        // Signed out now: a 4000 answer asks for no refresh (no loop).
        myGet(QStringLiteral("/api/secure"), false);
        QCOMPARE(refreshes, 1);
        QCOMPARE(signOuts, 1);
    }

    // The sign-in changed hands while a refresh waited (the user signed out, or signed in anew):
    // that change stands. The requests of the old sign-in end with their 4000 answer, neither
    // repeated (the refresh's token would go out with them) nor followed by a sign-out or a
    // toast, whatever the refresh ends with.
    void refreshOvertakenBySignInChange_data()
    {
        QTest::addColumn<bool>("signIn");   // else a sign-out
        QTest::addColumn<bool>("renews");   // the refresh gives a token all the same
        QTest::addRow("signed out, the refresh fails") << false << false;
        QTest::addRow("signed out, the refresh renews") << false << true;
        QTest::addRow("signed in anew, the refresh fails") << true << false;
    }
    void refreshOvertakenBySignInChange()
    {
        QFETCH(bool, signIn);
        QFETCH(bool, renews);
        int refreshes = 0, signOuts = 0;
        net()->setSignInHooks([&]() -> QCoro::Task<bool> {
            ++refreshes;
            co_await QCoro::sleepFor(100ms);
            // The user, while the service is slow to answer.
            if (signIn)
                net()->setJwtUser(QStringLiteral("typed"));
            else
                net()->signOut_todo();
            co_await QCoro::sleepFor(100ms);
            if (renews)
                net()->setJwtUser(QStringLiteral("renewed"));
            co_return renews;
        }, [&] { ++signOuts; });
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        net()->signOut_todo();   // no refreshes in a row left from before
        const QString expired = QStringLiteral("expired-") + QString::fromLatin1(QTest::currentDataTag());
        net()->setJwtUser(expired);
        const QList<qint64> codes = codesOfTogether(2, QStringLiteral("/api/secure"), true);
        QCOMPARE(codes, (QList<qint64>{4000, 4000}));
        QCOMPARE(refreshes, 1);
        QCOMPARE(signOuts, 0);
        QCOMPARE(svc.requests().size(), 2);   // nothing repeated
        for (const FakeRequest &r : svc.requests())
            QCOMPARE(QString::fromUtf8(r.header("JwtUser")), expired);
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(u'|')));
        if (!renews)
            QCOMPARE(net()->jwtUser(), signIn ? QStringLiteral("typed") : QString());
    }

    void cancel()
    {
        svc.on("POST", "/api/hang", [](const FakeRequest &) { FakeReply r; r.hang = true; return r; });
        auto token = std::make_shared<MyCancelToken_c>();
        QTimer::singleShot(100ms, token.get(), &MyCancelToken_c::cancel);
        QVERIFY(!QCoro::waitFor(net()->myPost(QStringLiteral("/api/hang"), {.cancelToken = token})));
        QCOMPARE(toasts, QStringList{QStringLiteral("未知网络错误")});
        // A token cancelled before: nothing is sent.
        svc.clearRequests();
        QVERIFY(!QCoro::waitFor(net()->myPost(QStringLiteral("/api/echo"), {.cancelToken = token, .doErrTip = false})));
        QVERIFY(svc.requests().isEmpty());
    }

    void downloads()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("sub/song.mp3"));
        QByteArray content(3 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        svc.on("GET", "/file", FakeReply::bytes(content));
        qint64 lastDone = 0, lastTotal = 0;
        const MyNetResp resp = waitOrThrow(net()->download(svc.url(QStringLiteral("/file")), target, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        }));
        QVERIFY(resp);
        QCOMPARE(MyResponse_c::fromResp(resp).code, qint64(2000));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(lastDone, content.size());
        QCOMPARE(lastTotal, content.size());

        // Failures reach the caller as errors and leave the file as it was, with no leftovers. An
        // error status is told at once, however long the answer behind it.
        OptionsGuard guard;
        svc.on("GET", "/missing-long", FakeReply::text(QByteArray(8 << 20, 'e'), "text/html", 404));
        svc.on("GET", "/half", [](const FakeRequest &) {
            FakeReply r = FakeReply::bytes(QByteArray(1000, 'h'));
            r.declaredLength = 5000;
            return r;
        });
        QTcpServer closed;   // a port nothing listens on any more
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        const std::pair<QString, MyNetErrorKind_e> failing[] = {
            {svc.url(QStringLiteral("/missing")), MyNetErrorKind_e::BadResponse},
            {svc.url(QStringLiteral("/missing-long")), MyNetErrorKind_e::BadResponse},
            {svc.url(QStringLiteral("/half")), MyNetErrorKind_e::ReceiveTimeout},
            {QStringLiteral("http://127.0.0.1:%1/x").arg(deadPort), MyNetErrorKind_e::Connection},
        };
        for (const auto &[url, kind] : failing) {
            // Only the answer that stops half-way waits out the receive limit; the others are told
            // before it however long this process waits for the processor.
            MyNet_c::plainOptions.receiveTimeout = kind == MyNetErrorKind_e::ReceiveTimeout ? 300ms : 60s;
            try {
                waitOrThrow(net()->download(url, target));
                QFAIL("no error");
            } catch (const MyNetError_c &e) {
                QCOMPARE(e.kind(), kind);
            }
        }
        QCOMPARE(toasts, (QStringList{QStringLiteral("请求不存在"), QStringLiteral("请求不存在"), QStringLiteral("网络接收超时"),
                              QStringLiteral("未知网络错误")}));
        QVERIFY(f.seek(0));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), QStringList{"song.mp3"});

        // Only an address that cannot be requested gives nothing.
        QVERIFY(!waitOrThrow(net()->download(QStringLiteral("ftp://x/y"), target)));
    }

    // A connection closed before the announced length arrived, or a disk that fills up, is a
    // failure every time; the file that was there stays.
    void downloadsCutShortFail()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("song.mp3"));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("before");
        }
        CutBodyServer cut;
        for (int run = 0; run < 20; ++run) {
            try {
                waitOrThrow(net()->download(cut.url(QStringLiteral("/song.mp3")), target));
                QFAIL("a cut download was reported complete");
            } catch (const MyNetError_c &) {
            }
        }
        svc.on("GET", "/big", FakeReply::bytes(QByteArray(200000, 'b')));
        {
            FullDisk full(50000);
            try {
                waitOrThrow(net()->download(svc.url(QStringLiteral("/big")), target));
                QFAIL("a download onto a full disk was reported complete");
            } catch (const MyNetError_c &) {
            }
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("before"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"song.mp3"});
    }

    // An answer read into memory stops at the limit of its type: the request fails with a
    // message saying so, its toast says the answer was too large, and the connection is dropped
    // at once, an announced length past the limit before any of the body is taken, an endless
    // answer once the limit is passed. An answer just at the limit is read whole, and a download
    // to a file is not limited, whether the request has a body or not. What the program reads stays
    // within the limit and the reply's backlog however slowly its thread takes the answer in: held
    // busy for a second while the answer streams, it has not let more arrive.
    void hugeAnswers_data()
    {
        QTest::addColumn<QString>("client");   // service, service POST, bili, picture, download
        QTest::addColumn<qint64>("size");       // HugeAnswerServer::kEndless: no end
        QTest::addColumn<bool>("announced");     // the length goes with the answer
        QTest::addColumn<bool>("busy");          // the program's thread is held busy once meanwhile
        QTest::addColumn<QString>("message");   // empty: answered
        constexpr qint64 mib = 1024 * 1024;
        const QString json = QStringLiteral("the answer is larger than 16 MiB, the most read into memory for JSON");
        const QString bytes = QStringLiteral("the answer is larger than 64 MiB, the most read into memory for bytes");
        QTest::addRow("service, 512 MiB announced") << "service" << 512 * mib << true << false << json;
        QTest::addRow("Bilibili, 512 MiB announced") << "bili" << 512 * mib << true << false << json;
        QTest::addRow("picture, 512 MiB announced") << "picture" << 512 * mib << true << false << bytes;
        QTest::addRow("service, endless") << "service" << HugeAnswerServer::kEndless << false << false << json;
        QTest::addRow("Bilibili, endless") << "bili" << HugeAnswerServer::kEndless << false << false << json;
        QTest::addRow("picture, endless") << "picture" << HugeAnswerServer::kEndless << false << false << bytes;
        QTest::addRow("service, endless, the program busy") << "service" << HugeAnswerServer::kEndless << false << true << json;
        QTest::addRow("service, endless answer to a POST") << "service POST" << HugeAnswerServer::kEndless << false << false << json;
        QTest::addRow("service, endless answer to a POST, the program busy")
            << "service POST" << HugeAnswerServer::kEndless << false << true << json;
        QTest::addRow("picture, endless, the program busy") << "picture" << HugeAnswerServer::kEndless << false << true << bytes;
        QTest::addRow("Bilibili, just at the limit") << "bili" << 16 * mib << true << false << "";
        QTest::addRow("picture, just at the limit") << "picture" << 64 * mib << false << false << "";
        QTest::addRow("download, 96 MiB") << "download" << 96 * mib << true << false << "";
    }
    void hugeAnswers()
    {
        QFETCH(QString, client);
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, busy);
        QFETCH(QString, message);
        // Quiet times are not what is looked at here: a loaded machine may leave this process
        // without the processor for seconds while the answer waits in the socket.
        const OptionsGuard keep;
        MyNet_c::serviceOptions = MyNet_c::plainOptions = {60s, 60s, 60s, 3};
        HugeAnswerServer server(size, announced, client == u"picture" ? "image/png" : "application/json");
        const QString url = server.url(QStringLiteral("/answer"));
        // Holds this thread, the one the transfer takes the answer in on, once a few MiB of the
        // answer went out: meanwhile Qt's connection thread goes on alone.
        constexpr qint64 busyFrom = 1024 * 1024;
        qint64 sentBeforeBusy = -1;
        qint64 sentAfterBusy = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (server.sending() < busyFrom)
                return;
            watch.stop();
            sentBeforeBusy = server.sending();
            std::this_thread::sleep_for(1s);
            sentAfterBusy = server.sending();
        });
        if (busy)
            watch.start(1);
        QTemporaryDir dir;
        LogCapture log;
        MyNetResp resp;
        if (client == u"service")
            resp = myGet(url, true);
        else if (client == u"service POST")
            resp = QCoro::waitFor(net()->myPost(url, {.data = QByteArray("a=1")}));
        else if (client == u"bili")
            resp = QCoro::waitFor(net()->bili_get(url));
        else if (client == u"picture")
            resp = QCoro::waitFor(net()->get(url, {}, {}, MyRespType_e::Bytes));
        else
            resp = waitOrThrow(net()->download(url, dir.filePath(QStringLiteral("answer.bin"))));
        QVERIFY(QTest::qWaitFor([&] { return server.ended() == 1; }, 60000));
        if (message.isEmpty()) {
            QVERIFY(resp);
            QCOMPARE(client == u"download" ? QFileInfo(dir.filePath(QStringLiteral("answer.bin"))).size() : resp->body.size(), size);
            QVERIFY(!server.lastCutByClient());
            QCOMPARE(toasts, QStringList());
            return;
        }
        QVERIFY(!resp);
        QVERIFY2(log.severe.join(u'\n').contains(message), qPrintable(log.severe.join(u'\n')));
        QCOMPARE(toasts, QStringList{QStringLiteral("返回的数据过大")});
        QVERIFY(server.lastCutByClient());
        // What went out before the program dropped the connection: what it took of the body (none
        // of an announced one, one byte past the limit of an endless one), what its reply holds
        // beyond that, and what the sockets on the way hold, far from all of it.
        const qint64 taken = announced ? 0 : (client == u"picture" ? 64 : 16) * 1024 * 1024 + 1;
        const qint64 most = taken + myNetMemoryBacklog + server.buffered();
        QVERIFY2(server.lastSent() <= most, qPrintable(u"%1 bytes sent, at most %2 read"_s.arg(server.lastSent()).arg(most)));
        if (busy) {
            // While the program was held (before it had taken the limit), it read no further than
            // its reply's backlog.
            QVERIFY(sentBeforeBusy >= busyFrom && sentBeforeBusy < taken);
            QVERIFY2(sentAfterBusy - sentBeforeBusy <= myNetMemoryBacklog + server.buffered(),
                     qPrintable(u"%1 bytes sent while the program was busy"_s.arg(sentAfterBusy - sentBeforeBusy)));
        }
    }

    // The program's thread held still right after it made a request (at once for a GET, once Qt
    // has started it for a POST), before it could give the reply its read limit: Qt's connection
    // thread read no further meanwhile. The endless answer ends at the limit, with no more read
    // than the limit, the reply's backlog and what the sockets hold. (The first request of a
    // manager, whose connection thread is made with it.)
    void answerLimitHoldsWhileTheProgramIsHeld_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("GET") << QByteArray("GET") << QByteArray();
        QTest::addRow("POST") << QByteArray("POST") << QByteArray("a=1");
    }
    void answerLimitHoldsWhileTheProgramIsHeld()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        HugeAnswerServer server(HugeAnswerServer::kEndless, false, "application/json");
        HeldManager nam;
        MyNetRequest_c rq;
        rq.method = method;
        rq.url = QUrl(server.url(QStringLiteral("/answer")));
        rq.body = body;
        rq.options = {60s, 60s, 60s, 3};
        const MyNetOutcome_c out = QCoro::waitFor(myNetTransfer(&nam, rq));
        QVERIFY(QTest::qWaitFor([&] { return server.ended() == 1; }, 60000));
        QVERIFY(out.error);
        QCOMPARE(out.error->kind(), MyNetErrorKind_e::TooLarge);
        QVERIFY(server.lastCutByClient());
        const qint64 most = 16 * 1024 * 1024 + 1 + myNetMemoryBacklog + server.buffered();
        QVERIFY2(server.lastSent() <= most, qPrintable(u"%1 bytes sent, at most %2 read"_s.arg(server.lastSent()).arg(most)));
    }

    void plainClient()
    {
        net()->setJwtUser(QStringLiteral("tok-123"));
        const MyNetResp resp = QCoro::waitFor(net()->get(other.url(QStringLiteral("/api/echo")), {{QStringLiteral("X-A"), QStringLiteral("1")}}, {},
                                                         MyRespType_e::Json, {.queryParameters = {{QStringLiteral("k"), QStringLiteral("v")}}}));
        QVERIFY(resp);
        FakeRequest r = other.requests().last();
        QVERIFY(!r.hasHeader("JwtUser") && !r.hasHeader("ClientInfo"));
        QCOMPARE(r.header("X-A"), QByteArray("1"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("k")), QStringLiteral("v"));

        // Bilibili presets replace the caller's entries of the same name.
        QVERIFY(QCoro::waitFor(net()->bili_get(other.url(QStringLiteral("/api/echo")),
                                               {.header = {{QStringLiteral("referer"), QStringLiteral("mine")}, {QStringLiteral("Cookie"), QStringLiteral("SESSDATA=1")}}})));
        r = other.requests().last();
        QCOMPARE(r.header("Referer"), (MyBiliUrl_e::www() + u'/').toUtf8());
        QCOMPARE(r.header("Origin"), MyBiliUrl_e::www().toUtf8());
        QCOMPARE(r.header("Host"), QStringLiteral("127.0.0.1:%1").arg(other.port()).toUtf8());   // the URL's own host
        QCOMPARE(r.header("User-Agent"), MyNetHeaders_c::browserUserAgent.toUtf8());
        QCOMPARE(r.header("Cookie"), QByteArray("SESSDATA=1"));
        QVERIFY(QCoro::waitFor(net()->bili_get(other.url(QStringLiteral("/api/echo")), {.headerType = MyBiliHeaders_e::Space})));
        QCOMPARE(other.requests().last().header("Referer"), (MyBiliUrl_e::space() + u'/').toUtf8());
        QVERIFY(QCoro::waitFor(net()->bili_get(other.url(QStringLiteral("/api/echo")), {.headerType = MyBiliHeaders_e::None})));
        QVERIFY(!other.requests().last().hasHeader("Referer"));

        // PUT of bytes and of a stream, with send progress.
        other.on("PUT", "/up", FakeReply::text("", "text/plain"));
        qint64 sent = 0;
        QVERIFY(QCoro::waitFor(net()->put(other.url(QStringLiteral("/up")), QString(), QByteArray(70000, 'p'), true, {},
                                          [&](qint64 done, qint64) { sent = done; })));
        QCOMPARE(other.requests().last().header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(other.requests().last().body.size(), 70000);
        QCOMPARE(sent, 70000);
        auto stream = std::make_shared<QBuffer>();
        stream->setData("streamed");
        QVERIFY(stream->open(QIODevice::ReadOnly));
        QVERIFY(QCoro::waitFor(net()->put(other.url(QStringLiteral("/up")), QStringLiteral("audio/mpeg"),
                                          std::shared_ptr<QIODevice>(stream), true)));
        QCOMPARE(other.requests().last().body, QByteArray("streamed"));
        QCOMPARE(other.requests().last().header("Content-Type"), QByteArray("audio/mpeg"));
    }

    // With no service address set (the built-in placeholder), nothing is sent to the service: a
    // request to it, or to any address on the placeholder's hosts, gives nothing at once, as a
    // service out of reach does (envelope code -1), with no toast and no error entry. Every
    // connection would reach the loopback proxy set here, which counts them.
    void placeholderAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addRow("GET of a path") << u"myGet"_s;
        QTest::addRow("form POST of a path") << u"myPost"_s;
        QTest::addRow("JSON POST of a path") << u"myPost_json"_s;
        QTest::addRow("GET of the service's full address") << u"myGet full"_s;
        QTest::addRow("plain GET of the web site") << u"get site"_s;
        QTest::addRow("download from the service") << u"download"_s;
        QTest::addRow("PUT to the service") << u"put"_s;
    }
    void placeholderAddressSendsNothing()
    {
        QFETCH(QString, call);
        const NoServiceAddress none;
        QVERIFY(!MyUrl_e::isServiceSet());
        const QString service = MyUrl_e::myUrl_prefix;
        LogCapture log;
        CountingProxy proxy;
        MyNetResp resp;
        bool thrown = false;
        if (call == u"myGet"_s)
            resp = myGet(u"/api/lyric/get/recommend"_s);
        else if (call == u"myPost"_s)
            resp = QCoro::waitFor(net()->myPost(u"/api/lyric/get/recommend"_s, {.data = ordered_json{{"info", "a b"}}}));
        else if (call == u"myPost_json"_s)
            resp = QCoro::waitFor(net()->myPost_json(u"/api/playlist/add/listen/list"_s, {.data = QByteArray("x")}));
        else if (call == u"myGet full"_s)
            resp = myGet(service + u"api/global/available"_s);
        else if (call == u"get site"_s)
            resp = QCoro::waitFor(net()->get(MyUrl_e::myUrl_referer + u"help"_s));
        else if (call == u"put"_s)
            resp = QCoro::waitFor(net()->put(service + u"up"_s, QString(), QByteArray("x"), true));
        else {
            try {
                waitOrThrow(net()->download(service + u"src/a.mp3"_s, QDir::tempPath() + u"/tesselo-nothing.mp3"_s));
            } catch (const MyNetError_c &) {
                thrown = true;   // download alone throws what stopped it
            }
            QVERIFY(thrown);
        }
        QVERIFY(!resp);
        QCOMPARE(envelopeOf(resp).code, qint64(-1));
        QTest::qWait(200);   // a connection on its way would have arrived
        QCOMPARE(proxy.connections(), 0);
        QVERIFY2(log.severe.isEmpty(), qPrintable(log.severe.join(u'\n')));
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(u'\n')));
    }
    // The neighbours of that rule: a server being tested by its own address (the service-address
    // page) is still asked while none is set, and the service is asked again once one is set.
    void placeholderRuleSparesOtherAddresses()
    {
        {
            const NoServiceAddress none;
            QVERIFY(!MyUrl_e::isServiceSet());
            QVERIFY(myGet(u"/api/global/available"_s, true, {.prefix = other.base() + u'/'}));
            QCOMPARE(other.requests().size(), 1);
        }
        QVERIFY(MyUrl_e::isServiceSet());
        QVERIFY(myGet(u"/api/echo"_s));
        QCOMPARE(svc.requests().size(), 1);
    }

    void urlParams()
    {
        QCOMPARE(MyNet_c::listToUrlParams({7, 9}), QStringLiteral("lrcid=7&lrcid=9"));
        QCOMPARE(MyNet_c::listToUrlParams({1}), QStringLiteral("lrcid=1"));
        QVERIFY_THROWS_EXCEPTION(MyException, MyNet_c::listToUrlParams({}));
    }

    // Runs last: reads the log files every test above wrote to.
    void noSecretInTheLogFiles()
    {
        const QStringList secrets{"SECRET-TOKEN-1", "SECRET-COOKIE-2", "SECRET-AUTH-3", "SECRET-SIG-4",
                                  "SECRET-TOKEN-5", "SECRET-PASS-6", "SECRET-SET-COOKIE-7", "SECRET-SIG-8"};
        net()->setJwtUser(QStringLiteral("SECRET-TOKEN-1"));
        const MyHeaderMap headers{{QStringLiteral("Cookie"), QStringLiteral("SESSION=SECRET-COOKIE-2")},
                                  {QStringLiteral("Authorization"), QStringLiteral("Basic SECRET-AUTH-3")}};
        // A failure of the transport with every kind of secret on the request.
        QVERIFY(!myGet(QStringLiteral("/missing?sign=SECRET-SIG-4&token=SECRET-SIG-4"), true, {.header = headers}));
        QVERIFY(!QCoro::waitFor(net()->get(other.url(QStringLiteral("/missing?sig=SECRET-SIG-8")), headers)));
        // Error envelopes and bodies that carry secrets, and a secret cookie set by the server.
        FakeReply withCookie = FakeReply::envelope(4001, ordered_json{{"JwtUser", "SECRET-TOKEN-5"}, {"user", {{"password", "SECRET-PASS-6"}}}});
        withCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "id=SECRET-SET-COOKIE-7"));
        svc.on("GET", "/api/leaky", withCookie);
        QVERIFY(myGet(QStringLiteral("/api/leaky"), true, {.header = headers}));
        svc.on("GET", "/api/leaky-html", FakeReply::text(R"(<p>token=SECRET-TOKEN-5 "password": "SECRET-PASS-6"</p>)"));
        QVERIFY(myGet(QStringLiteral("/api/leaky-html")));
        QVERIFY(!QCoro::waitFor(net()->myPost(QStringLiteral("/missing"), {.data = ordered_json{{"passwd", "SECRET-PASS-6"}}, .header = headers})));

        MyLogger::closeFiles();
        QByteArray logs;
        for (const QString &path : {MyLogger::infoLogFile(), MyLogger::errLogFile()}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            logs += f.readAll();
        }
        // The failures were logged …
        QVERIFY(logs.contains(QStringLiteral("网络请求错误").toUtf8()));
        QVERIFY(logs.contains(QStringLiteral("网络请求失败").toUtf8()));
        QVERIFY(logs.contains(QStringLiteral("Json解析错误").toUtf8()));
        QVERIFY(logs.contains("/missing"));
        // … without a single secret.
        for (const QString &secret : secrets)
            QVERIFY2(!logs.contains(secret.toUtf8()), qPrintable(secret));
    }
};

QTEST_GUILESS_MAIN(TestNet)
#include "tst_net.moc"
