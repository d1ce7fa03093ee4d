// The stores' side of the service client: the server check of GlobalStore and the sign-in
// refresh of UserStore, against the fake maker's service.

#include "FakeService.h"
#include "GlobalStore.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"
#include "UserStore.h"

#include <QTest>

using namespace std::chrono_literals;

// Runs both stores against a local fake service, with one client and one pair of stores shared by
// all tests. What a test leaves in the client, such as a token, is therefore seen by the next one.
class TestServiceStores : public QObject {
    Q_OBJECT

    FakeService svc;
    QStringList toasts;
    GlobalStore *global = nullptr;
    UserStore *user = nullptr;

private slots:
    void initTestCase()
    {
        // The service's port is known only at run time, so the addresses are set here, before the
        // stores exist. Prefix and referer end in a slash, the origin does not.
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
        MyNet_c::serviceOptions = {2000ms, 2000ms, 2000ms, 3};
        MyNet_c::to()->setToastHook([this](const QString &text) { toasts << text; });
        global = MyStoreRegistry::put(new GlobalStore());
        user = MyStoreRegistry::put(new UserStore());   // hands the client its sign-in refresh
    }

    // Runs before each test and each data row, so the checks on requests and toasts see only what
    // the current one caused.
    void init()
    {
        svc.clearRequests();
        toasts.clear();
    }

    // An integer, or a text holding one, is taken as the state; other data gives 500. A toast
    // appears only when the request or its envelope failed, not when the data is merely unusable.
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
        // The data 200 is ignored because the envelope's own code reports an error.
        QTest::addRow("error envelope") << QByteArray(R"({"code":5000,"data":200})") << 200 << qint64(500) << true;
        QTest::addRow("failed request") << QByteArray("down") << 503 << qint64(500) << true;
    }
    void serverAvailable()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(qint64, expected);
        QFETCH(bool, toast);
        svc.on("GET", "/api/global/available", FakeReply::text(body, "application/json", status));
        QCOMPARE(QCoro::waitFor(global->getServerAvailable()), expected);
        // The result is both returned and kept in the store.
        QCOMPARE(global->serverAvailable(), expected);
        QCOMPARE(!toasts.isEmpty(), toast);
    }

    void serverAvailableOfAnotherServer()
    {
        // The server-address page tests an address before it is saved, with its own headers.
        FakeService candidate;
        candidate.on("GET", "/api/global/available", FakeReply::envelope(2000, 401));
        // A token must be present, or its absence from the candidate's request would prove
        // nothing.
        MyNet_c::to()->setJwtUser(QStringLiteral("tok"));
        const qint64 code = QCoro::waitFor(global->getServerAvailable({{QStringLiteral("Host"), QStringLiteral("candidate")}},
                                                                      candidate.base() + u'/'));
        QCOMPARE(code, qint64(401));
        QCOMPARE(candidate.requests().size(), 1);
        QCOMPARE(candidate.requests()[0].header("Host"), QByteArray("candidate"));
        QVERIFY(!candidate.requests()[0].hasHeader("JwtUser"));   // the token stays with the service
        QVERIFY(svc.requests().isEmpty());
        // Drops the token again, so that later tests don't start signed in.
        MyNet_c::to()->signOut_todo();
    }

    // Code 4000 on a signed-in request means that the sign-in has run out. With no cookie to renew
    // it, the user is signed out, the token cleared and one toast shown, while the caller still
    // receives the 4000 reply.
    void expiredSignInWithoutCookieSignsOut()
    {
        user->signInDone(QStringLiteral("expired-token"));
        QVERIFY(user->isLogin());
        svc.on("GET", "/api/secure", FakeReply::envelope(4000));
        const MyNetResp resp = QCoro::waitFor(MyNet_c::to()->myGet(QStringLiteral("/api/secure"), true));
        QCOMPARE(MyResponse_c::fromResp(resp).code, qint64(4000));
        QVERIFY(!user->isLogin());
        QCOMPARE(MyNet_c::to()->jwtUser(), QString());
        QCOMPARE(toasts, QStringList{QStringLiteral("请登录账号")});
        QVERIFY(svc.requestsTo(QStringLiteral("/api/user/login/auto_signin")).isEmpty());   // no cookie, no attempt
    }
};

QTEST_GUILESS_MAIN(TestServiceStores)
#include "tst_servicestores.moc"
