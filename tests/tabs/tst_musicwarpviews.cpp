// The now-playing page as the program shows it after its real start-up, on an X server of its
// own: the layouts by layout type and direction, the control bar, the signed-out star, the touch
// lock, the full-screen video's held long press, and stillness: with the page shown and nothing
// playing, no frame is drawn in 5 s.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MusicWarp.h"
#include "FullScreenVideo.h"
#include "MyAudioPlayer.h"
#include "MyApp.h"
#include "MyGraphicsApi.h"
#include "ProgramStart.h"
#include "MyDataBase_c.h"
#include "PlaylistStore.h"
#include "MyRoute.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <clocale>

// Runs the whole program once and works it as a user would, with mouse events sent to the real
// window. initTestCase starts the engine and the app, and they stay up for all the tests, so
// cleanup puts back the lock, the layout type and the navigation after each one. Items are found
// by object name through collect() and shown(). Tests set their state and size first, then call
// openPage(), and poll because layouts and transitions need the event loop to run. The helpers are
// protected so that the picture-taking class below can use them.
class TestMusicWarpViews : public QObject {
    Q_OBJECT

protected:

    // Members are destroyed in reverse order, so the app goes before the engine.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;

    // Needs a loaded engine: constFirst() requires at least one root object.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst()); }
    // Walks the visual tree depth first, a parent before its children, and adds every match,
    // hidden ones included. It also goes on below a match, so nested items of the same name are
    // found.
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // A shown item of that name (every ancestor visible, some size).
    QQuickItem *shown(const char *name) const
    {
        QList<QQuickItem *> out;
        collect(window()->contentItem(), QString::fromUtf8(name), out);
        // Several items may share a name, so the first one that is shown wins. isVisible() in Qt
        // Quick already takes the ancestors into account. An item outside the window or with zero
        // opacity still counts as shown.
        for (QQuickItem *item : out)
            if (item->isVisible() && item->width() > 0 && item->height() > 0)
                return item;
        return nullptr;
    }
    // Scene coordinates are what the mouse functions expect for the window, so the item's middle
    // is mapped through its ancestors. The item must not be null.
    QPoint centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // Checked before a page is used, so that a test does not look for items or click while the
    // stack is still busy.
    bool settled() const { return !shownStack()->property("busy").toBool(); }
    // The first match in the tree, visible or not, and null when there is none. settled() uses the
    // result directly, so it needs a loaded window.
    QObject *shownStack() const
    {
        QList<QQuickItem *> out;
        collect(window()->contentItem(), QStringLiteral("routeStack"), out);
        return out.value(0);
    }
    SettingStore *setting() const { return GlobalStore::setting_s(); }
    // Does not open the page a second time when it is already the current route, so it can be
    // called after each change of setting. A failed wait returns from this helper only, and the
    // calling test goes on.
    void openPage()
    {
        if (MyRoute_c::currentRoute() != QStringLiteral("/musicWarp"))
            MyNavigator_c::instance()->open(QStringLiteral("/musicWarp"), {});
        QTRY_VERIFY(settled() && shown("musicWarpPage"));
    }
    // A resize goes through the window system and may take effect later. The width and height are
    // waited for, so that layouts and positions are read at the new size.
    void resize(int w, int h)
    {
        window()->resize(w, h);
        QTRY_COMPARE(window()->width(), w);
        QTRY_COMPARE(window()->height(), h);
    }

private slots:
    void initTestCase()
    {
        // QML warnings begin with the address of their source, so this pattern turns a QML error
        // into a failure. It is set before the program starts, to cover the loading as well.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        startAgreedProgram(m_engine, m_app);
        // A failed check inside the start helper returns only from that helper. Without this test
        // the next line would use a window that may not exist.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitForWindowExposed(window(), myWindowWaitMs));
    }
    void cleanupTestCase()
    {
        // The app is missing when the start-up failed, and this slot still runs then.
        if (m_app)
            m_app->closeStores();
    }
    void cleanup()
    {
        MusicWarp::instance()->setIsLockTap(false);
        setting()->setMusicWarpType(MusicWarpType_e::Default);
        MyNavigator_c::instance()->reset();
        // Waits until the stack is empty, so that the next test's openPage() starts from a closed
        // page.
        QTRY_VERIFY(settled() && MyNavigator_c::instance()->depth() == 0);
    }

    void layoutsByTypeAndDirection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArrayList>("present");
        QTest::addColumn<QByteArrayList>("absent");
        const int def = int(MusicWarpType_e::Default), icon = int(MusicWarpType_e::OnlyIconLyric),
                  lyr = int(MusicWarpType_e::IndexAndLyric), lst = int(MusicWarpType_e::IndexAndList);
        // The width picks the direction: the test keeps the height at 760, so 540 is portrait and
        // 1280 landscape. Each row also names items of other layouts, which shows that the old
        // layout has gone and not just that the new one was added.
        QTest::addRow("default portrait") << def << 540 << QByteArrayList{"musicWarpPager", "musicWarpDots", "musicWarpCtrlBar"}
                                          << QByteArrayList{"musicWarpRail", "musicWarpTag"};
        QTest::addRow("default landscape") << def << 1280 << QByteArrayList{"musicWarpRail", "musicWarpRowContent", "musicWarpSecondary"}
                                           << QByteArrayList{"musicWarpPager", "musicWarpDots"};
        QTest::addRow("icon-lyric portrait") << icon << 540 << QByteArrayList{"IndexWarp", "musicWarpTag"}
                                             << QByteArrayList{"musicWarpPager", "musicWarpDots"};
        QTest::addRow("icon-lyric landscape") << icon << 1280 << QByteArrayList{"musicWarpRowContent", "LyricWarp"}
                                              << QByteArrayList{"musicWarpRail"};
        QTest::addRow("index-lyric portrait") << lyr << 540 << QByteArrayList{"musicWarpTabView", "musicWarpTag"}
                                              << QByteArrayList{"musicWarpPager"};
        QTest::addRow("index-list landscape") << lst << 1280 << QByteArrayList{"musicWarpRowContent", "ListWarp"}
                                              << QByteArrayList{"LyricWarp", "musicWarpRail"};
    }
    void layoutsByTypeAndDirection()
    {
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(QByteArrayList, present);
        QFETCH(QByteArrayList, absent);
        // Set before the page opens, so each row starts from the same tab whatever the row before
        // left behind.
        MusicWarp::instance()->setCurrentIndex(1);
        setting()->setMusicWarpType(MusicWarpType_e(type));
        resize(width, 760);
        openPage();
        // The expected items are polled, since they may appear late. The absent ones are checked
        // once afterwards, when the new layout is known to be there; checked first, they could
        // pass on a page still being built.
        for (const QByteArray &name : present)
            QTRY_VERIFY2(shown(name.constData()), name.constData());
        for (const QByteArray &name : absent)
            QVERIFY2(!shown(name.constData()), name.constData());
        // The control bar: 300 units in portrait, 230 in landscape (immersion off).
        QQuickItem *bar = shown("musicWarpCtrlBar");
        QVERIFY(bar);
        // Sizes scale with the tighter side, and the height counts as at least 700. Both test
        // sizes give 760 / 1920 ≈ 0.396, so the bar is about 118.75 px in portrait and 91 px in
        // landscape; one pixel of room allows for rounding.
        const double unit = std::min(window()->width() / 1080.0, std::max(window()->height(), 700) / 1920.0);
        QTRY_VERIFY(qAbs(bar->height() - (width < 760 ? 300 : 230) * unit) < 1);
    }

    void starStaysWhileSignedOut()
    {
        resize(1280, 760);
        openPage();
        QQuickItem *star = shown("musicWarpStar");
        QVERIFY(star);
        QCOMPARE(star->property("svgName").toString(), QStringLiteral("star_d"));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(star));
        // Gives the tap time to start its work. Without the pause, loading could still be false
        // from before the tap and the next wait would pass at once.
        QTest::qWait(300);
        QTRY_VERIFY(!star->property("loading").toBool());
        QCOMPARE(star->property("svgName").toString(), QStringLiteral("star_d"));
    }

    // The play-mode button shows the picture of the mode the queue plays in, and a tap on it moves
    // to the next mode (Order → Rand → Only → Order) and to that mode's picture.
    void playModeButtonShowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("afterTap");
        QTest::addRow("Order") << int(MyPlayModel_e::Order) << QStringLiteral("playOrder") << QStringLiteral("playRand");
        QTest::addRow("Rand") << int(MyPlayModel_e::Rand) << QStringLiteral("playRand") << QStringLiteral("playOnly");
        QTest::addRow("Only") << int(MyPlayModel_e::Only) << QStringLiteral("playOnly") << QStringLiteral("playOrder");
    }
    void playModeButtonShowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, picture);
        QFETCH(QString, afterTap);
        PlaylistStore *queue = GlobalStore::playlist_s();
        // The mode is kept from the row before, so it is stepped round until it fits. Three modes
        // need at most two steps; the bound keeps a mode that is never reached from looping for
        // ever, and the comparison below then fails.
        for (int i = 0; i < 3 && int(queue->playModel()) != mode; ++i)
            queue->changePlayModel();
        QCOMPARE(int(queue->playModel()), mode);
        resize(1280, 760);
        openPage();
        QTRY_VERIFY(shown("musicWarpPlayMode"));
        QQuickItem *button = shown("musicWarpPlayMode");
        QTRY_COMPARE(button->property("svgName").toString(), picture);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(button));
        QTRY_VERIFY(int(queue->playModel()) != mode);
        // The button is looked up again, so the check does not depend on the item found before the
        // tap.
        QTRY_COMPARE(shown("musicWarpPlayMode")->property("svgName").toString(), afterTap);
    }

    void touchLockLeavesOnlyTheTitleBar()
    {
        resize(1280, 760);
        MusicWarp::instance()->setCurrentIndex(1);
        openPage();
        MusicWarp::instance()->setIsLockTap(true);
        // Disabling the layout also disables the items in it, so one flag stops their taps. The
        // lock picture has to stay outside it, or the lock could not be switched off by touch.
        QTRY_VERIFY(!shown("musicWarpLayout")->isEnabled());
        QCOMPARE(shown("musicWarpModeIcon")->property("name").toString(), QStringLiteral("lock"));
        // A tap on the rail changes no tab; the lock picture switches the lock off.
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(shown("musicWarpRailButton3")));
        QCOMPARE(MusicWarp::instance()->currentIndex(), 1);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(shown("musicWarpModeIcon")));
        QTRY_VERIFY(!MusicWarp::instance()->isLockTap());
        // The same tap as before, now with the lock off. That it changes the tab shows that the
        // first one was stopped by the lock and did not simply miss the button.
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(shown("musicWarpRailButton3")));
        QTRY_COMPARE(MusicWarp::instance()->currentIndex(), 3);
    }

    void stillWhileNothingPlays_data()
    {
        QTest::addColumn<int>("background");
        QTest::addRow("cover-colour gradient") << int(MusicWarpBackgroundType_e::GradientColor);
        QTest::addRow("weather") << int(MusicWarpBackgroundType_e::WeatherAuto);
    }
    void stillWhileNothingPlays()
    {
        QFETCH(int, background);
        setting()->setMusicWarpBackgroundType(MusicWarpBackgroundType_e(background));
        resize(1280, 760);
        openPage();
        // The frame count below only means something while nothing is playing, so this is checked
        // first.
        QVERIFY(GlobalStore::audio_s()->player()->stateInt() != 1);
        QTest::qWait(1500);   // the opening slide and the first frames
        // Counts one signal for each frame put on screen. It is created after the wait so that the
        // opening frames are left out; from here a single running animation or repeated update
        // would make the count rise.
        QSignalSpy frames(window(), &QQuickWindow::frameSwapped);
        QTest::qWait(5000);
        QCOMPARE(frames.count(), 0);
        // Put back here because cleanup() does not reset the background.
        setting()->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::GradientColor);
    }

    // The full-screen video's long press plays at three times the speed for as long as the press
    // lasts, past the 3 s after which the overlay that holds the press would hide.
    void videoLongPressLastsAsLongAsThePress()
    {
        resize(1280, 760);
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        // The speed is read and not assumed, so the test holds for a stored speed too: 1 becomes
        // 3, and the release must bring back 1.
        const double speed = player->speed();
        MyNavigator_c::instance()->open(QStringLiteral("/musicWarp/fullScreenVideo"), {});
        QTRY_VERIFY(settled() && shown("fullScreenVideoPage"));
        // A move shows the overlay with its gesture area.
        QTest::mouseMove(window(), QPoint(600, 380));
        // A second, different point, so that at least one of the two calls really moves the
        // pointer, wherever it was before.
        QTest::mouseMove(window(), QPoint(640, 400));
        QTRY_VERIFY(shown("videoGestureArea"));
        const QPoint at = centre(shown("videoGestureArea"));
        // Only the press is sent; the button stays down until the release at the same point
        // further below.
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(player->speed(), speed * 3);
        QElapsedTimer held;
        held.start();
        // Past the overlay's 3 s, with room: the speed and the press stay.
        while (held.elapsed() < FullScreenVideo::hideMs + 1500) {
            QTest::qWait(100);
            QCOMPARE(player->speed(), speed * 3);
        }
        QVERIFY(shown("videoGestureArea"));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(player->speed(), speed);
        // Released, the overlay hides 3 s later as after any show.
        QTRY_VERIFY_WITH_TIMEOUT(FullScreenVideo::instance()->isHiddenMax(), 10000);
    }
};

// Not a test: with TESSELO_SHOTS set to a folder, the program saves pictures of every layout in
// both directions and of every background, by day and by night, there instead.
class MusicWarpShots : public TestMusicWarpViews {
    Q_OBJECT
private slots:
    // Runs as a single test function, so cleanup() comes only after the last picture; in between,
    // the loops have to put the layout type and background back themselves. It saves 32 pictures:
    // for each side 16 / 2 = 8 of layouts, 4 of tabs and 4 of backgrounds.
    void shotsOfEveryLayoutAndBackground()
    {
        const QString dir = qEnvironmentVariable("TESSELO_SHOTS");
        QDir().mkpath(dir);
        // The pause lets the page and its background come to rest before the grab. A failed save
        // returns from the lambda only, so the remaining pictures are still taken. The ending of
        // the name chooses the file format.
        const auto save = [&](const QString &name) {
            QTest::qWait(900);
            QVERIFY(window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
        };
        const QStringList types{QStringLiteral("default"), QStringLiteral("iconlyric"), QStringLiteral("indexlyric"),
                                QStringLiteral("indexlist")};
        for (bool night : {false, true}) {
            // The theme can only be toggled, so it is switched just when it differs from the side
            // wanted.
            if (GlobalStore::theme_s()->isNight() != night)
                GlobalStore::theme_s()->toggleNight();
            const QString side = night ? QStringLiteral("night") : QStringLiteral("light");
            for (int t = 0; t < 4; ++t) {
                // The number is used both as the enum value and as the index of the name, so the
                // list above must keep the order of the enum.
                setting()->setMusicWarpType(MusicWarpType_e(t));
                for (const QSize size : {QSize(540, 900), QSize(1280, 760)}) {
                    resize(size.width(), size.height());
                    openPage();
                    // Gives names such as light-default-portrait.
                    save(QStringLiteral("%1-%2-%3").arg(side, types[t], size.width() < size.height() ? "portrait" : "landscape"));
                }
            }
            setting()->setMusicWarpType(MusicWarpType_e::Default);
            resize(1280, 760);
            // Tab 2 is left out. The last tab, 4, stays current for the background pictures that
            // follow.
            for (int tab : {0, 1, 3, 4}) {
                MusicWarp::instance()->setCurrentIndex(tab);
                openPage();
                save(QStringLiteral("%1-default-landscape-tab%2").arg(side).arg(tab));
            }
            for (const auto &[code, name] : {std::pair{1, "none"}, std::pair{2, "gradient"}, std::pair{5, "vague"}, std::pair{3, "weather"}}) {
                setting()->setMusicWarpBackgroundTypeCode(code);
                openPage();
                save(QStringLiteral("%1-background-%2").arg(side, QString::fromLatin1(name)));
            }
            // Back to the gradient, so the layouts of the next side are taken over the same
            // background.
            setting()->setMusicWarpBackgroundTypeCode(2);
        }
    }
};

// Written out because the graphics API has to be chosen before a window exists, and because the
// environment decides which of the two classes runs.
int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    // Must come after the application object: on Unix its constructor takes over the user's
    // locale, and libmpv needs a point as the decimal sign.
    std::setlocale(LC_NUMERIC, "C");
    // Keeps the application from quitting by itself when a window closes while tests are still to
    // run.
    QApplication::setQuitOnLastWindowClosed(false);
    if (qEnvironmentVariableIsSet("TESSELO_SHOTS")) {
        MusicWarpShots shots;
        return QTest::qExec(&shots, argc, argv);
    }
    TestMusicWarpViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_musicwarpviews.moc"
