// The now-playing page's rules over the real stores on a temporary database: the tab index and its
// row, the keys, the swipes, dragging to close, idle hiding through the route guard, the sizes of
// the control bar and cover views, the background colours and blur, and the automatic full screen
// when a video starts (the scripted engine reports the video's frame rate as libmpv does).
#include "MuiscWarpMiddleware.h"
#include "MusicWarp.h"
#include "MusicWarpBlur.h"
#include "MyMiddleware.h"
#include "MsgStore.h"
#include "QueueTestSupport.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "UserStore.h"

#include <QSignalSpy>
#include <QTest>

// Drives the single MusicWarp object directly: a test sets a tab, key, swipe, drag or clock time
// and reads the state that results. initTestCase starts the queue fixture and registers the stores
// once; they are shared by the tests, so init puts back the clock, the page state and the view
// sizes before each one. Idle time is the member now, moved by at(), while stored rows, seeks and
// route changes are waited for in real time. The checks of key choice, sizes and colours call
// static functions with plain arguments. Data-driven tests take their rows from the slot of the
// same name ending in _data.
class TestMusicWarp : public QObject {
    Q_OBJECT

    QueueRun run;
    std::unique_ptr<SettingStore> setting;
    std::unique_ptr<MsgStore> msg;
    std::unique_ptr<UserStore> user;
    // Milliseconds of a hand-driven clock. init() hands it to the idle logic, so a three-second
    // delay can be tested without waiting for it.
    qint64 now = 0;

    MusicWarp *warp() { return MusicWarp::instance(); }
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }
    // Moves the clock first and then asks the idle logic to act on what is due, in place of a real
    // timer. With the order turned round, expire() would judge by the old time.
    void at(qint64 ms)
    {
        now = ms;
        warp()->idle().expire();
    }
    // Reads the tab index from the database, not from memory. The wait comes first so that a write
    // started by the last tab change can land before the row is read.
    std::optional<QString> tabRow()
    {
        QueueRun::settle(100);
        return run.stored(SettingStore::musicWarpTabRow);
    }
    // A full tap of a key. With repeat set no release follows, because a key that repeats is still
    // held down.
    void press(int key, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        warp()->keyPressed(key, int(mods), repeat);
        if (!repeat)
            warp()->keyReleased(key, int(mods), false);
    }

private slots:
    void initTestCase()
    {
        QueueRun::wipe();
        run.start();
        run.audio->baseInitDo(true);   // restored: its views and watchers hear its changes
        // The registry is given raw pointers; the unique_ptr members keep ownership, so the stores
        // live as long as the test object. They are registered before the middleware and guard
        // hooks are installed.
        setting = std::make_unique<SettingStore>();
        MyStoreRegistry::put<SettingStore>(setting.get());
        msg = std::make_unique<MsgStore>();
        MyStoreRegistry::put<MsgStore>(msg.get());
        user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(user.get());
        MyMiddleware::installAll();
        MusicWarp::installGuardHooks();
    }
    void cleanupTestCase()
    {
        nav()->reset();
        QueueRun::settle(100);
        run.close();
    }
    void init()
    {
        now = 0;
        // The lambda reads the member at each call, so a later change of now is seen without
        // setting the clock again.
        warp()->idle().clock = [this] { return now; };
        warp()->reset();
        warp()->runKey = nullptr;
        // Landscape is the starting direction; a test that needs portrait narrows the width to 600
        // against the height of 720.
        nav()->setViewSize(1280, 720);
        nav()->setWindowSize(1280, 800);
    }
    void cleanup()
    {
        // Leaves no page open for the next test, then lets the work set off by closing run out
        // while this test is still the current one.
        nav()->reset();
        QueueRun::settle();
    }

    // ---- tabs

    void startTab_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("expected");
        // A null string is the case without a stored row. The default is then 1 in landscape and 2
        // in portrait, so the two rows differ only by direction.
        QTest::addRow("nothing stored, landscape") << QString() << false << 1;
        QTest::addRow("nothing stored, portrait") << QString() << true << 2;
        QTest::addRow("stored 3") << QStringLiteral("3") << true << 3;
        // 0 is a valid tab and must not be taken for a missing value: were it ignored, landscape
        // would give 1.
        QTest::addRow("stored 0") << QStringLiteral("0") << false << 0;
        // Tabs run from 0 to 4, so 5 is the first value past the end. It falls back to the
        // portrait default 2, just as text falls back to the landscape default 1 in the next row.
        QTest::addRow("stored 5 is ignored") << QStringLiteral("5") << true << 2;
        QTest::addRow("stored text is ignored") << QStringLiteral("two") << false << 1;
    }
    void startTab()
    {
        QFETCH(QString, stored);
        QFETCH(bool, column);
        QFETCH(int, expected);
        // The row as the program reads it at start-up.
        run.store(MusicWarp::musicWarpTabRow, stored);
        // The load is asynchronous. It must be finished before the route opens, or the guard would
        // decide without the stored index.
        dbWait(MusicWarp::loadStoredIndex());
        // Without one, the route guard decides it on the first opening, by the view's direction.
        nav()->setViewSize(column ? 600 : 1280, 720);
        startRoute(QStringLiteral("/musicWarp"));
        QCOMPARE(warp()->currentIndex(), expected);
        // Later openings keep it, whatever the direction.
        nav()->reset();
        // The direction is turned round for the second opening. In the first row the index was set
        // to 1 in landscape; were it decided again at width 600, it would become 2 and the
        // comparison would fail.
        nav()->setViewSize(column ? 1280 : 600, 720);
        startRoute(QStringLiteral("/musicWarp"));
        QCOMPARE(warp()->currentIndex(), expected);
    }

    void tabKeysWrapAndStoreTheRow()
    {
        // Starts at the lower end so that both wraps are met: Ctrl+Left goes from 0 to 4, and
        // Ctrl+Right from 4 back to 0. The row is read after each step, which shows that the keys
        // store the tab as well as change it.
        warp()->setCurrentIndex(0);
        QCOMPARE(tabRow(), QStringLiteral("0"));
        press(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(warp()->currentIndex(), 4);
        QCOMPARE(tabRow(), QStringLiteral("4"));
        press(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(warp()->currentIndex(), 0);
        QCOMPARE(tabRow(), QStringLiteral("0"));
        // An auto-repeat repeats the action.
        warp()->keyPressed(Qt::Key_Right, Qt::ControlModifier, false);
        // From 0 the press moves to 1 and the repeat to 2; the release moves nothing.
        warp()->keyPressed(Qt::Key_Right, Qt::ControlModifier, true);
        warp()->keyReleased(Qt::Key_Right, Qt::ControlModifier, false);
        QCOMPARE(warp()->currentIndex(), 2);
        // The pager is told to jump, except when it moved there itself.
        QSignalSpy jumps(warp(), &MusicWarp::scrollPageRequested);
        // The false argument marks a change that came from the pager, so no jump is requested. The
        // next call leaves it out and adds exactly one signal, and its row is stored too.
        warp()->setCurrentIndex(3, false);
        QCOMPARE(jumps.count(), 0);
        warp()->setCurrentIndex(1);
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(tabRow(), QStringLiteral("1"));
    }

    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("action");
        QTest::addColumn<qint64>("seekMs");
        using K = MusicWarp::Key_e;
        const int ctrl = Qt::ControlModifier;
        // The step handed to keyAction() is 2.5 seconds, hence 2500 ms with the sign giving the
        // direction. Actions that do not seek report 0.
        QTest::addRow("left seeks back") << int(Qt::Key_Left) << 0 << false << int(K::SeekBack) << qint64(-2500);
        QTest::addRow("right seeks forward") << int(Qt::Key_Right) << 0 << false << int(K::SeekForward) << qint64(2500);
        QTest::addRow("ctrl left") << int(Qt::Key_Left) << ctrl << false << int(K::PrevTab) << qint64(0);
        QTest::addRow("space") << int(Qt::Key_Space) << 0 << false << int(K::PlayPause) << qint64(0);
        QTest::addRow("up") << int(Qt::Key_Up) << 0 << false << int(K::Prev) << qint64(0);
        QTest::addRow("down") << int(Qt::Key_Down) << 0 << false << int(K::Next) << qint64(0);
        QTest::addRow("f11") << int(Qt::Key_F11) << 0 << false << int(K::Immersion) << qint64(0);
        QTest::addRow("escape") << int(Qt::Key_Escape) << 0 << false << int(K::Back) << qint64(0);
        QTest::addRow("f12") << int(Qt::Key_F12) << 0 << false << int(K::SwitchTheme) << qint64(0);
        // Enter acts only while a video is shown; over a cover the same key gives None.
        QTest::addRow("enter over a cover") << int(Qt::Key_Return) << 0 << false << int(K::None) << qint64(0);
        QTest::addRow("enter over a video") << int(Qt::Key_Return) << 0 << true << int(K::FullScreenVideo) << qint64(0);
        // Keypad Enter arrives as a different key code and with KeypadModifier set, so the
        // modifier must not keep it from matching.
        QTest::addRow("keypad enter over a video") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true
                                                   << int(K::FullScreenVideo) << qint64(0);
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, video);
        QFETCH(int, action);
        QFETCH(qint64, seekMs);
        // A fresh set of held keys for each row, so no key from an earlier row can turn the press
        // into a combination.
        MyHeldKeys keys;
        keys.press(key, Qt::KeyboardModifiers(mods), false);
        const MusicWarp::KeyAction got = MusicWarp::keyAction(keys, 2.5, video);
        QCOMPARE(int(got.key), action);
        QCOMPARE(got.seekMs, seekMs);
    }

    // The seek target is held at the start of the song but not at its end. The step here is 5 s:
    // 59000 + 5000 gives 64000 although the song lasts 60000, while 2000 - 5000 would be -3000 and
    // becomes 0.
    void seekKeysHaveNoEndGuard()
    {
        run.engine->emitDuration(60000);
        dbWait(run.queue->play_ssong(testList(2), testSong(0), false));
        run.engine->emitPlaying(true);
        run.engine->emitDuration(60000);
        run.engine->emitPosition(59000);
        QueueRun::settle();
        // Opening the song may have left calls in the log; clearing it makes sure that the seek
        // found below comes from the key.
        run.engine->calls.clear();
        press(Qt::Key_Right);
        QTRY_VERIFY(run.engine->calls.join(u'|').contains(QStringLiteral("seek 64000")));
        run.engine->emitPosition(2000);
        QueueRun::settle();
        // Cleared again, so the second search cannot match anything from the forward seek.
        run.engine->calls.clear();
        press(Qt::Key_Left);
        QTRY_VERIFY(run.engine->calls.join(u'|').contains(QStringLiteral("seek 0")));
    }

    // ---- swipes

    void swipeRanges_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("expected");
        const int def = int(MusicWarpType_e::Default), lyr = int(MusicWarpType_e::IndexAndLyric),
                  lst = int(MusicWarpType_e::IndexAndList), icon = int(MusicWarpType_e::OnlyIconLyric);
        // A negative velocity is a swipe to the left and moves to the next tab, a positive one to
        // the previous. The limit of 100 is inclusive: -100 moves from 4 to 0, while 99 two rows
        // down leaves the tab alone.
        QTest::addRow("default landscape, left from 4 wraps") << def << false << 4 << -100.0 << 0;
        QTest::addRow("default landscape, right from 0 wraps") << def << false << 0 << 100.0 << 4;
        QTest::addRow("default landscape, slow drag") << def << false << 2 << 99.0 << 2;
        QTest::addRow("default portrait has the pager") << def << true << 2 << 500.0 << 2;
        // In portrait this layout swipes between 1 and 2 only. From 2, going forward wraps to 1
        // and going back steps to 1, so both directions end on the same tab.
        QTest::addRow("index-lyric, left from 2 wraps to 1") << lyr << true << 2 << -300.0 << 1;
        QTest::addRow("index-lyric, right from 2") << lyr << true << 2 << 300.0 << 1;
        QTest::addRow("index-lyric landscape has none") << lyr << false << 2 << 300.0 << 2;
        // Here the swipes end on tabs from 1 to 3. A stored 0 lies below them: a step forward
        // gives 1, and a step back, which would be -1, comes in at 3.
        QTest::addRow("index-list, stored 0, left") << lst << true << 0 << -100.0 << 1;
        QTest::addRow("index-list, stored 0, right") << lst << true << 0 << 100.0 << 3;
        QTest::addRow("index-list, left from 2") << lst << true << 2 << -150.0 << 3;
        QTest::addRow("icon-lyric has none") << icon << true << 2 << -500.0 << 2;
    }
    void swipeRanges()
    {
        QFETCH(int, layout);
        QFETCH(bool, column);
        QFETCH(int, from);
        QFETCH(double, velocity);
        QFETCH(int, expected);
        warp()->setCurrentIndex(from);
        // The layout and direction are passed in as arguments, so no setting has to be stored and
        // no view resized for a row.
        warp()->swipeEnd(layout, column, velocity);
        QCOMPARE(warp()->currentIndex(), expected);
    }

    void coverAreaSwipes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("expected");
        // The cover area does not wrap: from 2 it goes to 1 or 3 and from 3 only back to 2. The
        // speed limit applies here too, as 100 moves and 50 does not.
        QTest::addRow("cover, right") << 2 << 100.0 << 1;
        QTest::addRow("cover, left") << 2 << -100.0 << 3;
        QTest::addRow("cover, slow") << 2 << 50.0 << 2;
        QTest::addRow("queue, right") << 3 << 120.0 << 2;
        QTest::addRow("queue, left does nothing") << 3 << -500.0 << 3;
    }
    void coverAreaSwipes()
    {
        QFETCH(int, from);
        QFETCH(double, velocity);
        QFETCH(int, expected);
        warp()->setCurrentIndex(from);
        warp()->rowIconSwipeEnd(velocity);
        QCOMPARE(warp()->currentIndex(), expected);
    }

    // ---- dragging the page down

    void dragToClose_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("durationMs");
        // Past the middle, at 0.55 or 0.6, the page closes even at rest or moving up. At 0.3 it
        // needs speed: 1000 px/s is enough and 600 is not. At 0.1 no speed is enough, while 0.11
        // can close. The duration grows as the downward speed falls, from 150 ms for the fast rows
        // to 375 ms when moving up.
        QTest::addRow("0.3 at 1000 px/s closes") << 0.3 << 1000.0 << true << 150;
        QTest::addRow("0.3 at 600 px/s springs back") << 0.3 << 600.0 << false << 200;
        QTest::addRow("0.6 moving up closes slowly") << 0.6 << -500.0 << true << 375;
        QTest::addRow("0.55 at rest closes") << 0.55 << 0.0 << true << 300;
        QTest::addRow("0.1 however fast springs back") << 0.1 << 5000.0 << false << 200;
        QTest::addRow("0.11 at 5000 px/s closes") << 0.11 << 5000.0 << true << 150;
    }
    void dragToClose()
    {
        QFETCH(double, value);
        QFETCH(double, velocity);
        QFETCH(bool, close);
        QFETCH(int, durationMs);
        // The drag arrives in steps of the view height.
        warp()->dragBy(value * 400, 800);
        // Two equal steps add up to the value: for 0.3 each is 120 px of 800, or 0.15. This shows
        // that dragBy() adds to the offset instead of replacing it, and the tolerance below allows
        // for floating-point sums.
        warp()->dragBy(value * 400, 800);
        QVERIFY(qAbs(warp()->pageOffset() - value) < 1e-9);
        // The release reports the decision and the length of the animation in a map, which is read
        // here by its key names.
        const QVariantMap end = warp()->dragRelease(velocity);
        QCOMPARE(end.value(QStringLiteral("close")).toBool(), close);
        QCOMPARE(end.value(QStringLiteral("durationMs")).toInt(), durationMs);
    }

    // The first drag would give -200 / 800 = -0.25 and is held at -0.07; the second would go well
    // past 6 and is held at 1.0, the page fully down.
    void dragIsHeldToItsRange()
    {
        warp()->dragBy(-200, 800);
        QCOMPARE(warp()->pageOffset(), -0.07);
        warp()->dragBy(5000, 800);
        QCOMPARE(warp()->pageOffset(), 1.0);
    }

    // ---- idle hiding

    void movesKeepTheControlsAndLeavingHides()
    {
        warp()->setIsHideMax(false);
        // Fifty moves, 100 ms apart, cover 5 s, which is longer than the three-second delay. The
        // time is advanced before each move, so a deadline that had not been pushed back would
        // show up as hidden controls.
        for (qint64 t = 100; t <= 5000; t += 100) {
            at(t);
            warp()->setIsHideMax(false);
            QVERIFY2(!warp()->isHiddenMax(), qPrintable(QString::number(t)));
        }
        // Hiding on request takes effect at once, with no delay and no repeat guard.
        warp()->setIsHideMax(true);
        QVERIFY(warp()->isHiddenMax());
        // Three seconds after the last honoured move the controls hide by themselves.
        // A move inside the repeat guard of the last one (at 5000) changes nothing.
        at(5100);
        warp()->setIsHideMax(false);
        QVERIFY(warp()->isHiddenMax());
        at(5600);
        warp()->setIsHideMax(false);
        QVERIFY(!warp()->isHiddenMax());
        // The move at 5600 was honoured, so the deadline is 5600 + 3000 = 8600. One millisecond
        // earlier the controls must still be there.
        at(8599);
        QVERIFY(!warp()->isHiddenMax());
        at(8600);
        QVERIFY(warp()->isHiddenMax());
    }

    void openingSetsTheControlsByDirection_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hidden");
        QTest::addRow("portrait opens hidden") << 600 << true;
        QTest::addRow("landscape shows them") << 1280 << false;
    }
    void openingSetsTheControlsByDirection()
    {
        QFETCH(int, width);
        QFETCH(bool, hidden);
        nav()->setViewSize(width, 720);
        startRoute(QStringLiteral("/musicWarp"));
        QCOMPARE(warp()->isHiddenMax(), hidden);
        // The route was opened with the clock at 0, so 2999 is the last moment before the
        // deadline. Until then the state chosen at opening holds; at 3000 the controls are hidden
        // in both directions.
        at(2999);
        QCOMPARE(warp()->isHiddenMax(), hidden);
        at(3000);
        QVERIFY(warp()->isHiddenMax());
    }

    // ---- sizes

    void ctrlBarHeights_data()
    {
        QTest::addColumn<bool>("immersion");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("column");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("expected");
        const int all = int(ImmersionModelType_e::AllHide), hide = int(ImmersionModelType_e::Hide),
                  hAll = int(ImmersionModelType_e::HAllHide_VHide), vAll = int(ImmersionModelType_e::HHide_VAllHide);
        // Only a style that hides everything brings the bar down to 70, and only while it is
        // hidden.
        QTest::addRow("all-hide, hidden") << true << all << true << true << 1920.0 << 70.0;
        // 384 is 0.2 of the 1920 view height. The same share of 1000 would be 200, so the next row
        // expects the minimum of 230 instead.
        QTest::addRow("all-hide, shown, portrait") << true << all << true << false << 1920.0 << 384.0;
        QTest::addRow("all-hide, shown, small portrait") << true << all << true << false << 1000.0 << 230.0;
        QTest::addRow("all-hide, shown, landscape") << true << all << false << false << 2000.0 << 300.0;
        QTest::addRow("hide keeps the height") << true << hide << true << true << 1920.0 << 300.0;
        // The next three rows tell the mixed styles apart: the first hides everything in landscape
        // only, the second in portrait only. In the other direction the hidden bar keeps its
        // ordinary height, 300 in portrait.
        QTest::addRow("landscape all-hide style, portrait") << true << hAll << true << true << 1920.0 << 300.0;
        QTest::addRow("landscape all-hide style, landscape") << true << hAll << false << true << 1080.0 << 70.0;
        QTest::addRow("portrait all-hide style, portrait") << true << vAll << true << true << 1920.0 << 70.0;
        // With immersion off neither the style nor the hidden flag counts: the height is 300 in
        // portrait and 230 in landscape.
        QTest::addRow("immersion off, portrait") << false << all << true << true << 1920.0 << 300.0;
        QTest::addRow("immersion off, landscape") << false << all << false << true << 1080.0 << 230.0;
    }
    void ctrlBarHeights()
    {
        QFETCH(bool, immersion);
        QFETCH(int, style);
        QFETCH(bool, column);
        QFETCH(bool, hidden);
        QFETCH(double, viewHeight);
        QFETCH(double, expected);
        // The style is first resolved for the direction, and the result goes into the height. A
        // row therefore covers both functions together.
        const bool all = MusicWarp::hideAll(ImmersionModelType_e(style), column);
        QCOMPARE(MusicWarp::ctrlBarHeight(immersion, all, hidden, column, viewHeight), expected);
    }

    void coverViewSizes()
    {
        // The frames are 16:9. 450 can be the height, since 450 × 16 / 9 = 800 fits in 1000. 900
        // would need a width of 1600, so it becomes the width, and the height is 900 × 9 / 16 =
        // 506.25.
        QCOMPARE(MusicWarp::videoFrame(900, 1000), QSizeF(900, 506.25));
        QCOMPARE(MusicWarp::videoFrame(450, 1000), QSizeF(800, 450));
        // M = 800, s = 800 / 500 / 15 ≈ 0.107: ≈ 723 (500 units are 500 px).
        QVERIFY(qAbs(MusicWarp::rowIconSide(1000, 800, 1.0) - 722.9) < 0.1);
        // s is held to [0.02, 0.2].
        QCOMPARE(MusicWarp::rowIconSide(100, 100, 1.0), 100 / 1.02);
        // The side is M / (1 + s). For M = 8000, s would be about 1.07 and is held to 0.2; for M =
        // 100 above, it would be about 0.013 and is raised to 0.02.
        QCOMPARE(MusicWarp::rowIconSide(10000, 8000, 1.0), 8000 / 1.2);
    }

    // ---- backgrounds

    void radialStops_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QList<QColor>>("given");   // dominant, light muted (empty: none)
        QTest::addColumn<QList<QColor>>("expected");
        // A QColor built from a QRgb is opaque whatever the top byte holds, so the alpha has to be
        // set afterwards.
        const auto a = [](QRgb rgb, int alpha) {
            QColor c(rgb);
            c.setAlpha(alpha);
            return c;
        };
        // Without cover colours two fixed ones are used. Night and day differ only in the first,
        // and portrait has higher alphas than landscape: 42 and 31 against 29 and 22.
        QTest::addRow("night, landscape, no colours") << true << false << QList<QColor>{}
                                                     << QList<QColor>{a(0x6B5A5F, 29), a(0x7CC4E5, 22)};
        QTest::addRow("night, portrait, no colours") << true << true << QList<QColor>{}
                                                    << QList<QColor>{a(0x6B5A5F, 42), a(0x7CC4E5, 31)};
        QTest::addRow("day, portrait, no colours") << false << true << QList<QColor>{}
                                                  << QList<QColor>{a(0xBAE2F4, 42), a(0x7CC4E5, 31)};
        // Two given colours make three stops, the first returning at the end with the same alpha,
        // so the middle one is the strongest.
        QTest::addRow("day, two colours: first repeated") << false << true << QList<QColor>{QColor(0x102030), QColor(0x405060)}
                                                         << QList<QColor>{a(0x102030, 32), a(0x405060, 42), a(0x102030, 32)};
    }
    void radialStops()
    {
        QFETCH(bool, night);
        QFETCH(bool, portrait);
        QFETCH(QList<QColor>, given);
        QFETCH(QList<QColor>, expected);
        MusicWarp::CoverColors colors;
        // A row gives either both colours or none; with an empty list both stay unset and the
        // fixed ones apply.
        if (given.size() == 2) {
            colors.dominant = given[0];
            colors.lightMuted = given[1];
        }
        const QList<QColor> got = MusicWarp::radialColors(night, portrait, colors);
        // The sizes are compared first, so the loop cannot read past the end of the expected list.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // rgb() leaves the alpha out, so the colour is compared exactly and the alpha on its
            // own, with one step of room for rounding.
            QCOMPARE(got[i].rgb(), expected[i].rgb());
            QVERIFY2(qAbs(got[i].alpha() - expected[i].alpha()) <= 1,
                     qPrintable(QStringLiteral("stop %1: alpha %2").arg(i).arg(got[i].alpha())));
        }
    }

    void bandIsBlurredOnceOnASmallCanvas()
    {
        const QList<QColor> colors = MusicWarp::bandColors(true, {});
        QCOMPARE(colors, (QList<QColor>{QColor(0x66CCFF), QColor(0xF54133)}));
        // The id carries the colours themselves: turning it back must give the same list in the
        // same order.
        QCOMPARE(MusicWarpBlur::colorsOf(MusicWarpBlur::idFor(colors)), colors);
        const QImage image = MusicWarpBlur::render(colors);
        QCOMPARE(image.size(), QSize(MusicWarpBlur::canvasWidth, MusicWarpBlur::canvasHeight));
        // The band's middle is coloured; its hard edge is softened above it; far below is clear.
        const QColor middle = image.pixelColor(54, 35);
        const int above = image.pixelColor(54, 15).alpha();
        // The bounds are loose on purpose of the blur's exact strength not mattering: the middle
        // must be clearly visible, and the point 20 px above it fainter but not clear.
        QVERIFY2(middle.alpha() > 60, qPrintable(QString::number(middle.alpha())));
        QVERIFY2(above > 5 && above < middle.alpha(), qPrintable(QString::number(above)));
        QCOMPARE(image.pixelColor(54, 190).alpha(), 0);
        // Nothing to draw: a clear canvas.
        QCOMPARE(MusicWarpBlur::render({}).pixelColor(54, 35).alpha(), 0);
    }

    // ---- automatic full screen

    void videoOpensFullScreenAndTheNextSongClosesIt()
    {
        // Immersion is switched on for this test and off again at its end, because init() does not
        // touch the setting.
        dbWait(setting->setImmersionModel(true, false));
        nav()->setViewSize(1280, 720);
        nav()->setWindowSize(1280, 800);
        startRoute(QStringLiteral("/musicWarp"));
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"));
        dbWait(run.queue->play_ssong(testList(3), testSong(0), false));
        run.engine->emitPlaying(true);
        QueueRun::settle(500);
        // The cover must be showing first, so that the later change to Video can only come from
        // the log line.
        QCOMPARE(run.audio->iconShowType(), MyIconShowType_e::Photo);
        // libmpv names the video stream with its frame rate.
        QElapsedTimer clock;
        // Started before the log line is sent, so the measured time covers the whole wait. The
        // page must open within the timeout but not sooner than watchWaitMs.
        clock.start();
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"),
                            QStringLiteral("Video --vid=1 (*) (h264 640x360 25.000fps)"));
        QTRY_COMPARE_WITH_TIMEOUT(run.audio->iconShowType(), MyIconShowType_e::Video, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), MuiscWarpMiddleware_c::fullScreenVideoRoute, 5000);
        QVERIFY2(clock.elapsed() >= MuiscWarpMiddleware_c::watchWaitMs, qPrintable(QString::number(clock.elapsed())));
        // The next song has no video: the video page closes again.
        run.queue->next_click(true);
        QTRY_COMPARE_WITH_TIMEOUT(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 5000);
        dbWait(setting->setImmersionModel(false, false));
    }
};

// Supplies main(), which runs the private slots. The class carries Q_OBJECT inside a .cpp file, so
// its generated moc code has to be included below.
QTEST_MAIN(TestMusicWarp)
#include "tst_musicwarp.moc"
