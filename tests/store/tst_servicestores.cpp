// The stores' side of the service client: the server check of GlobalStore and the sign-in
// refresh of UserStore, against the fake maker's service.

#include "DataBaseStore.h"
#include "FakeKeyStore.h"
#include "FakeService.h"
#include "GlobalStore.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MySecretBox.h"
#include "MyUrl_e.h"
#include "TestWait.h"
#include "UserStore.h"

#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Blocks on a nested event loop until the write is done, so the next statement can rely on the
// stored row.
void waitSetting(qint64 id, const QString &value)
{
    QCoro::waitFor(GlobalStore::setSettingValue(id, value));
}

std::optional<QString> readSetting(qint64 id)
{
    return QCoro::waitFor(GlobalStore::settingValue(id));
}

// Every log entry written while it lives, as "logger message".
class LogLines {
public:
    // The listener captures this, so the object must stay where it was built and must not be
    // copied.
    LogLines()
    {
        m_id = MyLogger::addListener([this](MyLogLevel, const QString &logger, const QString &message, qint64, qint64) {
            m_lines << logger + u' ' + message;
        });
    }
    // The destructor's body runs before the members are destroyed, so the listener is gone before
    // the list it appends to.
    ~LogLines() { MyLogger::removeListener(m_id); }
    QString all() const { return m_lines.join(u'\n'); }

private:
    int m_id;
    QStringList m_lines;
};

} // namespace

// One fake service, one client and one pair of stores serve all the tests, so state carries over
// between them. A test that moves the service address calls pointAtService again, and the sign-in
// tests write their own cookie row first.
class TestServiceStores : public QObject {
    Q_OBJECT

    FakeService svc;
    // Filled by the toast hook in place of anything on screen and emptied by init, so a test can
    // compare the whole list.
    QStringList toasts;
    GlobalStore *global = nullptr;
    UserStore *user = nullptr;

    void pointAtService()
    {
        qputenv("TESSELO_SERVICE_URL", (svc.base() + u'/').toUtf8());   // what the defaults become
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
    }

private slots:
    void initTestCase()
    {
        // The settings rows live in a real database in the temporary documents folder.
        auto *database = MyStoreRegistry::put(new DataBaseStore());
        QCoro::waitFor(database->initDataBase());
        pointAtService();
        MyNet_c::serviceOptions = {2000ms, 2000ms, 2000ms, 3};
        MyNet_c::to()->setToastHook([this](const QString &text) { toasts << text; });
        global = MyStoreRegistry::put(new GlobalStore());
        user = MyStoreRegistry::put(new UserStore());   // hands the client its sign-in refresh
        MySecretBox::to()->setKeyStore(std::make_shared<FakeKeyStore>());
        // Each sign-in loads the user's record; these tests have none to give.
        svc.on("GET", "/api/user/get/info", FakeReply::envelope(2000, ordered_json::object()));
    }

    void cleanupTestCase() { GlobalStore::database_s()->onClose(); }

    // Runs before each test and each data row, so request counts and toasts start from zero.
    void init()
    {
        svc.clearRequests();
        toasts.clear();
    }

    // A whole number is taken as the code, also when it comes as text. Other data, such as "abc",
    // a list or 200.5, gives 500 silently. An error envelope or a failed request gives 500 as
    // well, but with a toast.
    void serverAvailable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("toast");
        QTest::addRow("200") << QByteArray(R"({"code":2000,"data":200})") << 200 << qint64(200) << false;
        QTest::addRow("402") << QByteArray(R"({"code":2000,"data":402})") << 200 << qint64(402) << false;
        QTest::addRow("text 401") << QByteArray(R"({"code":2000,"data":"401"})") << 200 << qint64(401) << false;
        QTest::addRow("text abc") << QByteArray(R"({"code":2000,"data":"abc"})") << 200 << qint64(500) << false;
        QTest::addRow("a list") << QByteArray(R"({"code":2000,"data":[200]})") << 200 << qint64(500) << false;
        QTest::addRow("a real") << QByteArray(R"({"code":2000,"data":200.5})") << 200 << qint64(500) << false;
        QTest::addRow("error envelope") << QByteArray(R"({"code":5000,"data":200})") << 200 << qint64(500) << true;
        QTest::addRow("failed request") << QByteArray("down") << 503 << qint64(500) << true;
    }
    // The answer is checked twice, as the returned value and as what the store keeps, and the
    // toast by its presence, not its text.
    void serverAvailable()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(qint64, expected);
        QFETCH(bool, toast);
        svc.on("GET", "/api/global/available", FakeReply::text(body, "application/json", status));
        QCOMPARE(QCoro::waitFor(global->getServerAvailable()), expected);
        QCOMPARE(global->serverAvailable(), expected);
        QCOMPARE(!toasts.isEmpty(), toast);
    }

    void serverAvailableOfAnotherServer()
    {
        // The server-address page tests an address before it is saved, with its own headers.
        FakeService candidate;
        candidate.on("GET", "/api/global/available", FakeReply::envelope(2000, 401));
        // The client holds a token during the call; without one, the missing JwtUser header below
        // would prove nothing.
        MyNet_c::to()->setJwtUser(QStringLiteral("tok"));
        // The second argument takes the place of the saved address for this call and ends with a
        // slash, as the prefix does.
        const qint64 code = QCoro::waitFor(global->getServerAvailable({{QStringLiteral("Host"), QStringLiteral("candidate")}},
                                                                      candidate.base() + u'/'));
        QCOMPARE(code, qint64(401));
        QCOMPARE(candidate.requests().size(), 1);
        QCOMPARE(candidate.requests()[0].header("Host"), QByteArray("candidate"));
        QVERIFY(!candidate.requests()[0].hasHeader("JwtUser"));   // the token stays with the service
        QVERIFY(svc.requests().isEmpty());
        // Clears the token, which would otherwise go along with the requests of later tests.
        MyNet_c::to()->signOut_todo();
    }

    // With the built-in placeholder address (a host that does not exist) a start sends nothing
    // and shows nothing: it behaves as an offline start and says why in the log. A request would
    // have to pass the loopback proxy set here, which counts every connection.
    void placeholderAddressSendsNothing()
    {
        // The variable must go before resetDefaults, since the defaults are built from it.
        qunsetenv("TESSELO_SERVICE_URL");
        MyUrl_e::resetDefaults();
        QVERIFY(!MyUrl_e::isServiceSet());
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&proxy, &QTcpServer::newConnection, this, [&] {
            // One signal may stand for several waiting connections, so the loop takes them all.
            // Aborting at once makes a stray request fail quickly instead of hanging.
            while (QTcpSocket *socket = proxy.nextPendingConnection()) {
                ++connections;
                socket->abort();
            }
        });
        // With an HTTP proxy the client connects to the proxy and leaves the host name to it, so
        // even a request to a host that does not exist would be counted.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
        LogLines log;
        // Remembered because the offline start must leave the last known state as it was.
        const qint64 available = global->serverAvailable();
        QCoro::waitFor(global->initDo());
        // Gives a request that initDo might start without awaiting it time to reach the proxy.
        QTest::qWait(300);
        // Proxy and address are put back before the checks, because a failed check returns at once
        // and the following tests would then run with this set-up.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        pointAtService();
        QCOMPARE(connections, 0);
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(u'\n')));
        QCOMPARE(global->serverAvailable(), available);
        QVERIFY2(log.all().contains(QStringLiteral("no service address is set")), qPrintable(log.all()));
        QVERIFY(MyUrl_e::isServiceSet());
    }

    // The machine id goes to the service inside the client description, but never into a log,
    // hashed or not, also when the request fails and its headers are logged.
    void machineIdNeverLogged()
    {
        // The description may already have been built by an earlier request; it is made here only
        // when it is missing.
        if (!MyGlobalUtil_c::hasDeviceUA())
            QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
        // Takes the hexadecimal digits after the label: "machineId: 3f9a" gives "3f9a". No match
        // gives an empty text, and the test is skipped.
        const QString id = QRegularExpression(QStringLiteral("machineId: ([0-9a-f]+)")).match(MyGlobalUtil_c::deviceUA()).captured(1);
        if (id.isEmpty())
            QSKIP("this system has no machine id");
        svc.on("GET", "/api/global/available", FakeReply::text("down", "text/plain", 503));
        LogLines log;
        QCOMPARE(QCoro::waitFor(global->getServerAvailable()), qint64(500));
        // The id must really have been sent and, in the next check, the headers really logged;
        // otherwise its absence from the log would show nothing.
        QVERIFY(svc.requests().constLast().header("ClientInfo").contains(id.toUtf8()));
        QVERIFY2(log.all().contains(QStringLiteral("ClientInfo")), qPrintable(log.all()));
        QVERIFY2(!log.all().contains(id), qPrintable(log.all()));
        // The label stays in the log and the value is masked, so the entry was rewritten rather
        // than dropped.
        QVERIFY(log.all().contains(QStringLiteral("machineId: ***")));
    }

    void serviceAddressInItsSettingsRow()
    {
        // The row holds the host alone, to show that a partial row is laid over the present
        // values.
        waitSetting(MyUrl_e::settingId, QStringLiteral(R"({"host":"h.example"})"));
        QCoro::waitFor(MyUrl_e::initDo());
        QCOMPARE(MyUrl_e::myUrl_host, QStringLiteral("h.example"));
        QCOMPARE(MyUrl_e::myUrl_prefix, svc.base() + u'/');   // the members not stored stay
        // Restores the full address before saving, so the row written next describes the fake
        // service and replaces the example host.
        pointAtService();
        QCoro::waitFor(MyUrl_e::save_myServer());
        // Reads the row back as raw JSON rather than through initDo, so the member names of the
        // stored form are checked too.
        const ordered_json stored = parseJsonOrDiscard(readSetting(MyUrl_e::settingId).value_or(QString()));
        QVERIFY(stored.is_object());
        QCOMPARE(fromStd(stored["prefix"].get<std::string>()), svc.base() + u'/');
        QCOMPARE(fromStd(stored["host"].get<std::string>()), MyUrl_e::myUrl_host);
    }

    // The reply 4000 makes the client ask UserStore for a new sign-in. With no cookie stored, the
    // store signs out without asking the service; the caller still gets the original 4000, the
    // token is cleared and one toast appears.
    void expiredSignInWithoutCookieSignsOut()
    {
        waitSetting(UserStore::autoSignInCookieId, QString());
        waitOrThrow(user->signIn_todo(QStringLiteral("expired-token")));
        QVERIFY(user->isLogin());
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        const MyNetResp resp = QCoro::waitFor(MyNet_c::to()->myGet(QStringLiteral("/api/secure"), true));
        QCOMPARE(MyResponse_c::fromResp(resp).code, qint64(4000));
        QVERIFY(!user->isLogin());
        QCOMPARE(MyNet_c::to()->jwtUser(), QString());
        QCOMPARE(toasts, QStringList{QStringLiteral("请登录账号")});
        QVERIFY(svc.requestsTo(QStringLiteral("/api/user/login/auto_signin")).isEmpty());   // no cookie, no attempt
    }

    // The path is: request with "old", answer 4000, sign-in with the cookie, token "fresh", and
    // the same request again. That makes two calls to /api/secure and one to auto_signin, and the
    // caller sees just the final "mine".
    void expiredSignInRenewsWithTheCookie()
    {
        waitSetting(UserStore::autoSignInCookieId, QStringLiteral("remember=c00kie"));
        waitOrThrow(user->signIn_todo(QStringLiteral("old")));
        svc.on("GET", "/api/secure", [](const FakeRequest &r) {
            // The answer depends on the token sent, so "mine" can come only from a repeat that
            // carries the renewed one.
            return r.header("JwtUser") == "fresh" ? FakeReply::envelope(2000, "mine") : FakeReply::envelope(4000);
        });
        svc.on("POST", "/api/user/login/auto_signin", [](const FakeRequest &r) {
            return r.header("Cookie") == "remember=c00kie" ? FakeReply::envelope(2000, ordered_json{{"JwtUser", "fresh"}})
                                                          : FakeReply::envelope(4011);
        });
        const MyNetResp resp = QCoro::waitFor(MyNet_c::to()->myGet(QStringLiteral("/api/secure"), true));
        QVERIFY(MyResponse_c::fromResp(resp).data == "mine");
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/user/login/auto_signin")).size(), 1);
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/secure")).size(), 2);
        QCOMPARE(MyNet_c::to()->jwtUser(), QStringLiteral("fresh"));
        QVERIFY(user->isLogin());
        QVERIFY(toasts.isEmpty());
    }

    // The service refuses the cookie with 4011. One attempt is made and not repeated, then the
    // user is signed out and the caller gets the first answer, 4000, not the 4011 of the refresh.
    void refusedCookieSignsOut()
    {
        waitSetting(UserStore::autoSignInCookieId, QStringLiteral("remember=stale"));
        waitOrThrow(user->signIn_todo(QStringLiteral("old-again")));
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        svc.on("POST", "/api/user/login/auto_signin", FakeReply::envelope(4011));
        const MyNetResp resp = QCoro::waitFor(MyNet_c::to()->myGet(QStringLiteral("/api/secure"), true));
        QCOMPARE(MyResponse_c::fromResp(resp).code, qint64(4000));
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/user/login/auto_signin")).size(), 1);
        QVERIFY(!user->isLogin());
        QCOMPARE(MyNet_c::to()->jwtUser(), QString());
        // The refresh itself shows nothing; the request it served shows that a sign-in is needed.
        QCOMPARE(toasts, QStringList{QStringLiteral("请登录账号")});
    }
};

// No window is opened here, so an application object without GUI support is enough.
QTEST_GUILESS_MAIN(TestServiceStores)
#include "tst_servicestores.moc"
