/*
 * Tests the route table and the navigator's stack: opening and closing entries, handing results
 * back, guard redirects, popups over pages and the tabs of the home page. startRoute returns a
 * record that is filled when the opened entry ends. Stack changes are visible immediately, but the
 * opener resumes through the event loop, so the stack is compared directly and the record is
 * waited for. Fake guards note the routes they are asked about and redirect when told to. The
 * navigator and the guard table are shared by all tests, so both are put back around each one.
 */
#include "MyLogger.h"
#include "MyRoute.h"
#include "RouteTestUtil.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

// Navigation without QML: the navigator's stack is what the frame shows.
class TestRoute : public QObject {
    Q_OBJECT

    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    // The table and the test share these three objects, so a redirect set by a test takes effect
    // without installing the guard again.
    std::shared_ptr<FakeMiddleware> m_userGuard = std::make_shared<FakeMiddleware>();
    std::shared_ptr<FakeMiddleware> m_warpGuard = std::make_shared<FakeMiddleware>();
    std::shared_ptr<FakeMiddleware> m_searchGuard = std::make_shared<FakeMiddleware>();

private slots:
    // The fakes are overwritten in place, which clears their notes and redirects but keeps the
    // pointers valid.
    void init()
    {
        *m_userGuard = FakeMiddleware();
        *m_warpGuard = FakeMiddleware();
        *m_searchGuard = FakeMiddleware();
        MyRoute_c::setMiddleware("LoginMiddleware_c", std::make_shared<FakeMiddleware>());
        // Installed anew each time, because one test replaces this guard with null.
        MyRoute_c::setMiddleware("UserInfoMiddleware_c", m_userGuard);
        MyRoute_c::setMiddleware("MuiscWarpMiddleware_c", m_warpGuard);
        MyRoute_c::setMiddleware("SearchMiddleware_c", m_searchGuard);
        MyRoute_c::setMiddleware("LyricBarrageStyleMiddleware_c", std::make_shared<FakeMiddleware>());
    }
    void cleanup()
    {
        nav()->reset();
        // homeRoutesSelectTheTab counts tab changes and depends on starting from tab 1.
        nav()->selectTab(1);
    }

    void table()
    {
        const auto &routes = MyRoute_c::routes();
        // The number and the two ends pin the table, so adding or removing a route means changing
        // this line too.
        QCOMPARE(routes.size(), 59);
        QCOMPARE(routes.constFirst().name, QStringLiteral("/unknown"));
        QCOMPARE(routes.constLast().name, QStringLiteral("/DownloadSrc"));
        QSet<QString> names;
        for (const MyRoutePage_c &page : routes) {
            // Pages are looked up by name, so a name used twice would leave one of the two pages
            // out of reach.
            QVERIFY2(!names.contains(page.name), qPrintable(page.name));
            names.insert(page.name);
            QVERIFY(!page.page.isEmpty());
            for (const QString &guard : page.middlewares)
                QVERIFY2(MyRoute_c::middleware(guard), qPrintable(guard));
        }
        // The found page is used without a null check, so the names asked for below must be in the
        // table.
        const auto guards = [](const char *name) { return MyRoute_c::find(QString::fromUtf8(name))->middlewares; };
        QCOMPARE(guards("/user/info"), QStringList{"UserInfoMiddleware_c"});
        QCOMPARE(guards("/serverManage"), QStringList{"UserInfoMiddleware_c"});
        // Guards are listed per route and not inherited by path: the version page names the guard
        // itself, while the download page next to it has none.
        QCOMPARE(guards("/serverManage/app/version"), QStringList{"UserInfoMiddleware_c"});
        QVERIFY(guards("/serverManage/app/download").isEmpty());
        QCOMPARE(guards("/user/login"), QStringList{"LoginMiddleware_c"});
        QCOMPARE(guards("/setting/lyric/barrageStyle"), QStringList{"LyricBarrageStyleMiddleware_c"});
        const MyRoutePage_c *warp = MyRoute_c::find("/musicWarp");
        QVERIFY(warp->constant && !warp->opaque && warp->transition == MyRouteTransition_e::FromBottom);
        QVERIFY(MyRoute_c::find("/unknown")->constant);
    }

    void argumentsAndResultOnBack_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QVariant>("result");
        QTest::addRow("map argument, text result")
            << "/setting/about" << QVariant(QVariantMap{{"pid", 101}}) << QVariant(QStringLiteral("ok"));
        QTest::addRow("no argument, bool result") << "/playlist/addlist" << QVariant() << QVariant(true);
        // An argument is passed but no result comes back, which shows that the argument is not
        // returned in its place.
        QTest::addRow("closed without result") << "/webdav" << QVariant(7) << QVariant();
    }
    void argumentsAndResultOnBack()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, arguments);
        QFETCH(QVariant, result);
        QSignalSpy pushed(nav(), &MyNavigator_c::pagePushed);
        QSignalSpy popped(nav(), &MyNavigator_c::pagePopped);
        auto pending = startRoute(route, arguments);
        QCOMPARE(MyRoute_c::currentRoute(), route);
        QCOMPARE(nav()->arguments(), arguments);
        QCOMPARE(nav()->depth(), 1);
        QCOMPARE(pushed.size(), 1);
        // The push signal carries a map with the name and id of the entry.
        QCOMPARE(pushed.at(0).at(0).toMap().value("name").toString(), route);
        QVERIFY(!pending->done);

        MyRoute_c::back(result);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result, result);
        // With the stack empty, the home page's route is the current one.
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
        QCOMPARE(popped.size(), 1);
        // The pop signal carries only an id, which must be that of the entry pushed above.
        QCOMPARE(popped.at(0).at(0).toInt(), pushed.at(0).at(0).toMap().value("id").toInt());
    }

    // The opener resumes through a call queued when the entry closes; a pass that deletes deferred
    // objects before that call is delivered (QTest::qWait and nested event loops make one) must not
    // lose it: a lost one leaves the opener waiting for ever (a list's removal dialog held its
    // list's lock that way).
    void openerResumesWhenDeferredDeletesRunFirst()
    {
        auto page = startRoute("/setting");
        auto popup = std::make_shared<PendingRoute>();
        // The coroutine outlives this temporary lambda, so it gets the record and the address as
        // parameters, which are copied into it, and not as captures.
        [](std::shared_ptr<PendingRoute> p, QUrl url) -> QCoro::Task<> {
            p->result = co_await MyRoute_c::openPopup(url);
            p->done = true;
        }(popup, QUrl("qrc:/sheet.qml"));
        // Closes the popup, which is on top; the second call below closes the page. The different
        // texts show that each opener gets its own result.
        MyRoute_c::back(QStringLiteral("popup"));
        // Delivers only the pending deletions and leaves queued calls where they are, which forces
        // the order this test is about.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MyRoute_c::back(QStringLiteral("page"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(popup->done);
        QTRY_VERIFY(page->done);
        QCOMPARE(popup->result.toString(), QStringLiteral("popup"));
        QCOMPARE(page->result.toString(), QStringLiteral("page"));
    }

    void stackedPagesCloseInOrder()
    {
        auto first = startRoute("/setting");
        auto second = startRoute("/setting/about", QStringLiteral("second"));
        QCOMPARE(nav()->depth(), 2);
        // The 2 is the result handed to the opener, not a number of pages to close.
        MyRoute_c::back(2);
        QTRY_VERIFY(second->done);
        QVERIFY(!first->done);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
        MyRoute_c::back(1);
        QTRY_VERIFY(first->done);
        QCOMPARE(second->result.toInt(), 2);
        QCOMPARE(first->result.toInt(), 1);
        MyRoute_c::back();   // only the home page: nothing to close
        QCOMPARE(nav()->depth(), 0);
    }

    void currentRouteOpensNothing()
    {
        auto first = startRoute("/musicWarp");
        QCOMPARE(m_warpGuard->redirected.size(), 1);
        // A different argument does not make it a new page: the route's name alone decides.
        auto again = startRoute("/musicWarp", 5);
        QTRY_VERIFY(again->done);   // completes with nothing at once
        QVERIFY(!again->result.isValid());
        QCOMPARE(nav()->depth(), 1);
        QCOMPARE(m_warpGuard->redirected.size(), 1);   // not even the guard ran
        QVERIFY(!first->done);
    }

    void unknownNameReachesUnknownPage()
    {
        QStringList warnings;
        // Keeps only warnings of the Global logger, so that other output cannot disturb the count.
        const int listener = MyLogger::addListener([&](MyLogLevel level, const QString &logger,
                                                       const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Warning && logger == QStringLiteral("Global"))
                warnings << message;
        });
        auto pending = startRoute("/no/such/page", QVariantMap{{"a", 1}});
        // The listener refers to a local list, so it is removed before the first check that could
        // leave the function early.
        MyLogger::removeListener(listener);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/unknown"));
        QCOMPARE(warnings.size(), 1);
        // The logged text is itself a JSON log item, which is read back to compare its prefix and
        // message separately. The message holds the requested name and the arguments, not the page
        // shown.
        const MyLogItem item = MyLogItem::fromJsonStr(warnings.constFirst());
        QCOMPARE(item.prefix.value_or(QString()), QStringLiteral("Unknow Route"));
        QCOMPARE(item.msg.value_or(QStringList()),
                 QStringList{QStringLiteral("RouteSettings(\"/no/such/page\", {\"a\":1})")});
        // The unknown page behaves like any other, so the opener of the missing route still gets a
        // result.
        MyRoute_c::back(3);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result.toInt(), 3);
    }

    void guardRedirects()
    {
        m_userGuard->redirectTo = QStringLiteral("/user/login");
        auto pending = startRoute("/user/info");
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/user/login"));
        QCOMPARE(m_userGuard->redirected, QStringList{"/user/info"});
        // The opener asked for the user page, but it receives the result of the page it was
        // redirected to.
        MyRoute_c::back(QStringLiteral("signed in"));
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->result.toString(), QStringLiteral("signed in"));
        QCOMPARE(m_userGuard->disposed, 0);   // the guarded page never opened

        // Without a redirect the guard lets the route through. Its disposed count then rises to 1
        // when the page closes.
        m_userGuard->redirectTo.reset();
        auto info = startRoute("/user/info");
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/user/info"));
        MyRoute_c::back();
        QTRY_VERIFY(info->done);
        QCOMPARE(m_userGuard->disposed, 1);
    }

    void redirectOntoCurrentRouteOpensNothing()
    {
        // The redirect below ends on the page that is already open, so the second opener completes
        // with nothing and the first keeps waiting.
        auto login = startRoute("/user/login");
        m_userGuard->redirectTo = QStringLiteral("/user/login");
        auto info = startRoute("/user/info");
        QTRY_VERIFY(info->done);
        QCOMPARE(nav()->depth(), 1);
        QVERIFY(!login->done);
    }

    void brokenGuardsOpenNothing()
    {
        // A redirect loop is abandoned.
        m_searchGuard->redirectTo = QStringLiteral("/user/info");
        // The user guard sends to /search and the search guard sends back to /user/info, so
        // neither route could ever open. The opener must still complete.
        m_userGuard->redirectTo = QStringLiteral("/search");
        auto looped = startRoute("/user/info");
        QTRY_VERIFY(looped->done);
        QCOMPARE(nav()->depth(), 0);

        // A guard that was never installed keeps its page shut.
        MyRoute_c::setMiddleware("UserInfoMiddleware_c", nullptr);
        auto unguarded = startRoute("/serverManage");
        QTRY_VERIFY(unguarded->done);
        QCOMPARE(nav()->depth(), 0);
        // This route lists no guard, so the missing one does not affect it.
        auto open = startRoute("/serverManage/app/download");
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/serverManage/app/download"));
    }

    void homeRoutesSelectTheTab()
    {
        QSignalSpy tabs(nav(), &MyNavigator_c::tabsIndexChanged);
        startRoute("/home/user");
        QCOMPARE(nav()->tabsIndex(), 0);
        startRoute("/home/music");
        QCOMPARE(nav()->tabsIndex(), 1);
        // The tab goes from 1 to 0 and back to 1, which makes two changes.
        QCOMPARE(tabs.size(), 2);
        // A number outside the tabs is ignored and the selection stays.
        nav()->selectTab(5);   // not a tab
        QCOMPARE(nav()->tabsIndex(), 1);
    }

    void popupClosesBeforeThePageBelow()
    {
        auto page = startRoute("/setting");
        QSignalSpy closed(nav(), &MyNavigator_c::popupClosed);
        auto popupResult = std::make_shared<PendingRoute>();
        // (GCC 12 cannot compile QStringLiteral inside a coroutine: arguments come from outside.)
        [](std::shared_ptr<PendingRoute> p, QUrl url, QVariantMap properties) -> QCoro::Task<> {
            p->result = co_await MyRoute_c::openPopup(url, properties);
            p->done = true;
        }(popupResult, QUrl("qrc:/sheet.qml"), QVariantMap{{"title", "t"}});
        QCOMPARE(nav()->depth(), 2);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));   // a popup is no route
        // The popup has just been opened, so it is the last entry of the stack.
        const int popupId = nav()->stack().constLast().id;
        QVERIFY(!nav()->isCoveredByPage(popupId));
        auto over = startRoute("/setting/about");   // a page opened over the sheet
        QVERIFY(nav()->isCoveredByPage(popupId));
        MyRoute_c::back();
        QTRY_VERIFY(over->done);
        MyRoute_c::back(QStringLiteral("picked"));
        QTRY_VERIFY(popupResult->done);
        QCOMPARE(popupResult->result.toString(), QStringLiteral("picked"));
        // Closing the page above the sheet does not count as closing a popup, so there is one
        // signal only.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!page->done);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
    }

    // Views that stop when their page is hidden ask whether a page lies over theirs: an opaque or
    // full-window page does, a sheet does not.
    void pagesCoveredByPagesAbove()
    {
        // 0 is the id of the home page, which has nothing above it yet.
        QVERIFY(!nav()->isPageCovered(0));
        auto setting = startRoute("/setting");
        const int settingId = nav()->topId();
        QVERIFY(nav()->isPageCovered(0));
        QVERIFY(!nav()->isPageCovered(settingId));
        // Nobody needs this popup's result, so no record is kept; the back call below closes it
        // again.
        [](QUrl url) -> QCoro::Task<> { co_await MyRoute_c::openPopup(url); }(QUrl("qrc:/sheet.qml"));
        QVERIFY(!nav()->isPageCovered(settingId));
        MyRoute_c::back();
        auto input = startRoute("/global/textInput");   // full-window, the page below kept drawn
        QVERIFY(nav()->isPageCovered(settingId));
        QVERIFY(!nav()->isPageCovered(nav()->topId()));
        MyRoute_c::back();
        QTRY_VERIFY(input->done);
        // Coverage follows the stack: once the input page is gone, the page below counts as
        // visible again.
        QVERIFY(!nav()->isPageCovered(settingId));
        QVERIFY(!nav()->isPageCovered(12345));   // no such page
    }

    void resetCompletesEveryOpener()
    {
        auto a = startRoute("/lyrics");
        auto b = startRoute("/lyric/addlyric");
        // Openers must not be left waiting when the stack is cleared, so each one completes with
        // an empty result.
        nav()->reset();
        QTRY_VERIFY(a->done && b->done);
        QVERIFY(!a->result.isValid() && !b->result.isValid());
    }

    void startPageShowNames_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("expected");
        QTest::addRow("local songs") << "/songs/local" << "本地歌曲";
        QTest::addRow("user home") << "/home/user" << "功能主页";
        QTest::addRow("now playing") << "/musicWarp" << "播放页面";
        QTest::addRow("music home") << "/home/music" << "音乐主页";
        // An empty or unlisted route falls back to the name of the music home page, as does a
        // missing one in the check further down.
        QTest::addRow("empty") << "" << "音乐主页";
        QTest::addRow("other") << "/x" << "音乐主页";
    }
    void startPageShowNames()
    {
        QFETCH(QString, route);
        QFETCH(QString, expected);
        // The navigator's method and the static function must agree on the name for each row.
        QCOMPARE(nav()->startPageShowName(route), expected);
        QCOMPARE(MyRouteNames_e::getShowName(route), expected);
        QCOMPARE(MyRouteNames_e::getShowName(std::nullopt), QStringLiteral("音乐主页"));
        // The comparison fixes the order of the names as well as the set.
        QCOMPARE(MyRouteNames_e::values(),
                 QStringList({"/home/music", "/home/user", "/musicWarp", "/songs/local"}));
    }
};

QTEST_GUILESS_MAIN(TestRoute)
#include "tst_route.moc"
