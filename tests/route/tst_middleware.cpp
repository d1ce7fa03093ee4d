/*
 * Opens routes on the real navigator and checks where the installed guards lead, what the
 * now-playing guard does to the message list, and which values it passes to its setter hooks. The
 * guard reads its inputs through hooks that return members of the test object, so a test steers it
 * by changing a member. Stores, hooks and guards are set up once for the whole run, while the
 * members and window size are restored before each test. Closing a page has delayed effects, so
 * the cleanup after a test also waits for the message list to come back.
 */
#include "GlobalStore.h"
#include "MsgStore.h"
#include "MuiscWarpMiddleware.h"
#include "MyMiddleware.h"
#include "RouteTestUtil.h"
#include "SearchMiddleware.h"
#include "SettingStore.h"
#include "UserInfoMiddleware.h"
#include "UserStore.h"

#include <QSignalSpy>
#include <QTest>

// The route guards against the stores they read.
class TestMiddleware : public QObject {
    Q_OBJECT

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    // The cast gives null when another type is installed under this name, so callers depend on
    // installAll having run in initTestCase.
    MuiscWarpMiddleware_c *warpGuard()
    {
        return dynamic_cast<MuiscWarpMiddleware_c *>(MyRoute_c::middleware(MuiscWarpMiddleware_c::name));
    }

    // What the now-playing guard sees and sets outside the navigator.
    MyIconShowType_e m_iconType = MyIconShowType_e::Photo;
    int m_autoFullScreen = MuiscWarpMiddleware_c::OnlyHFullScreen;
    bool m_immersion = true;
    int m_tab = 0;
    // Both lists grow by one entry per hook call, so a comparison checks the number and order of
    // the calls as well as the values.
    QList<bool> m_hideMax;
    QList<bool> m_simpleLyric;

    // The member is written first because the iconShowType hook returns it; a check made before
    // that would still see the old type.
    void setIconType(MyIconShowType_e type)
    {
        m_iconType = type;
        warpGuard()->checkIconShowType();
    }

private slots:
    void initTestCase()
    {
        MyStoreRegistry::put(new UserStore());
        MyStoreRegistry::put(new SettingStore());
        MyStoreRegistry::put(new MsgStore());
        MyMiddleware::installAll();
        // This is a reference, so the assignments change the guard's own hooks. The lambdas read
        // the members when called, which lets init reset the inputs without installing anything
        // again.
        auto &hooks = MuiscWarpMiddleware_c::hooks();
        hooks.iconShowType = [this] { return m_iconType; };
        hooks.autoFullScreen = [this] { return m_autoFullScreen; };
        hooks.immersion = [this] { return m_immersion; };
        hooks.currentIndex = [this] { return m_tab; };
        hooks.setIsHideMax = [this](bool hide) { m_hideMax << hide; };
        hooks.setShowSimpleLyric = [this](bool show) { m_simpleLyric << show; };
    }
    void init()
    {
        m_iconType = MyIconShowType_e::Photo;
        m_autoFullScreen = MuiscWarpMiddleware_c::OnlyHFullScreen;
        m_immersion = true;
        m_tab = 0;
        m_hideMax.clear();
        m_simpleLyric.clear();
        // 1280 × 720 is landscape. Together with the H rule and immersion set above, these are the
        // conditions under which a video opens full screen.
        nav()->setViewSize(1280, 720);
        nav()->setWindowSize(1280, 720);
    }
    void cleanup()
    {
        nav()->reset();
        // A closed now-playing page shows the list again only after a delay. Without this wait the
        // next test could start with the list still hidden.
        QTRY_VERIFY(GlobalStore::msg_s()->listVisible());
    }

    void everyGuardOfTheTableIsInstalled()
    {
        for (const MyRoutePage_c &page : MyRoute_c::routes())
            for (const QString &guard : page.middlewares)
                QVERIFY2(MyRoute_c::middleware(guard), qPrintable(page.name + u' ' + guard));
    }

    void signedOutUsersAreSentToSignIn_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("signedOut");
        QTest::addColumn<QString>("signedIn");
        QTest::addRow("user page") << "/user/info" << "/user/login" << "/user/info";
        QTest::addRow("service management") << "/serverManage" << "/user/login" << "/serverManage";
        QTest::addRow("version publishing") << "/serverManage/app/version" << "/user/login"
                                            << "/serverManage/app/version";
        // This route has no guard in the table, so both expectations are the route itself.
        QTest::addRow("client download stays open") << "/serverManage/app/download"
                                                     << "/serverManage/app/download" << "/serverManage/app/download";
    }
    void signedOutUsersAreSentToSignIn()
    {
        QFETCH(QString, route);
        QFETCH(QString, signedOut);
        QFETCH(QString, signedIn);
        // The installed guard reads UserStore, where nobody is signed in.
        QVERIFY(!GlobalStore::user_s()->isLogin());
        startRoute(route);
        QCOMPARE(MyRoute_c::currentRoute(), signedOut);
        // Back to the home page, because opening the route that is already current would open
        // nothing and the second half would prove nothing.
        nav()->reset();

        // This guard's sign-in check answers true, so the same route must now open unredirected,
        // whatever UserStore holds.
        MyRoute_c::setMiddleware(UserInfoMiddleware_c::name, std::make_shared<UserInfoMiddleware_c>([] { return true; }));
        startRoute(route);
        QCOMPARE(MyRoute_c::currentRoute(), signedIn);
        // Guards are shared by the whole run, so the one that reads the store goes back in.
        MyRoute_c::setMiddleware(UserInfoMiddleware_c::name, std::make_shared<UserInfoMiddleware_c>());
    }

    void searchGuardPreparesTheSearchType()
    {
        int prepared = 0;
        SearchMiddleware_c::initSearchType() = [&] { ++prepared; };
        startRoute("/search");
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/search"));
        QCOMPARE(prepared, 1);
        // The callback refers to the local counter and must be gone before the function returns.
        SearchMiddleware_c::initSearchType() = nullptr;
    }

    // The simple lyric changes at once on opening and closing, while the message list follows
    // later in both directions. The checks right after each step pin that difference.
    void nowPlayingHidesTheMessageListWhileOpen()
    {
        MsgStore *msg = GlobalStore::msg_s();
        startRoute("/musicWarp");
        QCOMPARE(m_simpleLyric, QList<bool>{false});
        QVERIFY(msg->listVisible());   // hidden only after 300 ms
        QTRY_VERIFY(!msg->listVisible());
        MyRoute_c::back();
        QCOMPARE(m_simpleLyric, QList<bool>({false, true}));
        QVERIFY(!msg->listVisible());   // shown again after 100 ms
        QTRY_VERIFY(msg->listVisible());
    }

    void quickCloseLeavesTheMessageListShown()
    {
        MsgStore *msg = GlobalStore::msg_s();
        QSignalSpy changes(msg, &MsgStore::listVisibleChanged);
        startRoute("/musicWarp");
        // 150 ms is half of the 300 ms hide delay, so the page closes while the hide is still
        // pending.
        QTest::qWait(150);
        MyRoute_c::back();
        // Waits past the moment the hide would have fired. The signal count of zero then shows
        // that the list did not even flicker.
        QTest::qWait(MuiscWarpMiddleware_c::hideMsgDelayMs + 200);
        QVERIFY(msg->listVisible());
        QCOMPARE(changes.size(), 0);

        // Reopened while the show is pending: the list ends hidden, as the page is open.
        startRoute("/musicWarp");
        QTRY_VERIFY(!msg->listVisible());
        MyRoute_c::back();
        // The list is still hidden here and its show is due 100 ms after the close, so reopening
        // at once has to stop it.
        startRoute("/musicWarp");
        QTest::qWait(MuiscWarpMiddleware_c::hideMsgDelayMs + 200);
        QVERIFY(!msg->listVisible());
    }

    void columnLayoutHidesTheMaximiseControl_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<bool>("hidden");
        QTest::addRow("portrait view") << QSizeF(500, 900) << true;
        QTest::addRow("landscape view") << QSizeF(900, 500) << false;
        QTest::addRow("square view") << QSizeF(600, 600) << false;
        // A default QSizeF is −1 × −1. Its sides are equal, as in the square row, so it does not
        // count as portrait.
        QTest::addRow("no view yet") << QSizeF() << false;
    }
    void columnLayoutHidesTheMaximiseControl()
    {
        QFETCH(QSizeF, view);
        QFETCH(bool, hidden);
        nav()->setViewSize(view.width(), view.height());
        startRoute("/musicWarp");
        // One entry means the hook is called exactly once on opening, also when the value is
        // false.
        QCOMPARE(m_hideMax, QList<bool>{hidden});
    }

    void fullScreenVideoFollowsTheCoverArea()
    {
        startRoute("/musicWarp");
        QVERIFY(warpGuard()->isWatching());
        setIconType(MyIconShowType_e::Video);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"));   // only after the wait
        QTRY_COMPARE(MyRoute_c::currentRoute(), MuiscWarpMiddleware_c::fullScreenVideoRoute);
        // The watcher keeps acting under the video page: back to the cover leaves it.
        setIconType(MyIconShowType_e::Photo);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"));
        MyRoute_c::back();
        QVERIFY(!warpGuard()->isWatching());
        setIconType(MyIconShowType_e::Video);
        // Outlasts the watcher's wait, so a watcher still running after the page closed would have
        // opened the video page by now.
        QTest::qWait(MuiscWarpMiddleware_c::watchWaitMs + 200);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
    }

    void quickVideoPhotoFlipOpensNothing()
    {
        startRoute("/musicWarp");
        setIconType(MyIconShowType_e::Video);
        // This pause must stay shorter than watchWaitMs, or the video page would open before the
        // flip back.
        QTest::qWait(100);
        setIconType(MyIconShowType_e::Photo);   // a song without video after all
        QTest::qWait(MuiscWarpMiddleware_c::watchWaitMs + 200);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"));
    }

    void fullScreenRule_data()
    {
        using M = MuiscWarpMiddleware_c;
        // In these rows a video opens only with immersion on. Landscape opens under the H rule;
        // portrait opens only on tab 2, under the V rule or the always rule.
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("immersion");
        QTest::addColumn<bool>("opens");
        // The rule is cast to int because a value streamed into a row must have exactly the type
        // its column was declared with.
        QTest::addRow("landscape, H rule, immersion") << true << true << 0 << int(M::OnlyHFullScreen) << true << true;
        QTest::addRow("photo never opens") << false << true << 0 << int(M::AwalyWhenFullScreen) << true << false;
        QTest::addRow("no immersion") << true << true << 0 << int(M::OnlyHFullScreen) << false << false;
        QTest::addRow("never") << true << true << 2 << int(M::Never) << true << false;
        QTest::addRow("portrait on another tab") << true << false << 1 << int(M::AwalyWhenFullScreen) << true << false;
        QTest::addRow("portrait on tab 2, always") << true << false << 2 << int(M::AwalyWhenFullScreen) << true << true;
        QTest::addRow("portrait on tab 2, H rule") << true << false << 2 << int(M::OnlyHFullScreen) << true << false;
        QTest::addRow("portrait on tab 2, V rule") << true << false << 2 << int(M::OnlyVFullScreen) << true << true;
        QTest::addRow("landscape, V rule") << true << true << 2 << int(M::OnlyVFullScreen) << true << false;
    }
    void fullScreenRule()
    {
        QFETCH(bool, video);
        QFETCH(bool, landscape);
        QFETCH(int, tab);
        QFETCH(int, rule);
        QFETCH(bool, immersion);
        QFETCH(bool, opens);
        const auto type = video ? MyIconShowType_e::Video : MyIconShowType_e::Photo;
        // The rule is a static function of its five arguments, so no page has to be open and the
        // hooks play no part.
        QCOMPARE(MuiscWarpMiddleware_c::shouldOpenFullScreenVideo(type, landscape, tab, rule, immersion), opens);
    }
};

QTEST_GUILESS_MAIN(TestMiddleware)
#include "tst_middleware.moc"
