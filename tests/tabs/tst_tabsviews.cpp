// The main pages as the program shows them, after its real start-up (not a first start): the tab
// frame's tabs, bodies, keys and drawer, the search page, the welcome page and the full-screen
// video's overlay. One start for the whole run (the stores are process-wide).
#include "AudioStore.h"
#include "MyFrameViewTest.h"
#include "MyViewStr.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyGraphicsApi.h"
#include "ProgramStart.h"
#include "MyDataBase_c.h"
#include "MyPopup.h"
#include "MyQmlPlugins.h"
#include "MyAudioPlayer.h"
#include "MyRoute.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "MyPluginsEntity.h"
#include "SearchPage.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestTabsViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst()); }
    // Every item below `from` in the visual tree (delegates of views have no QObject parent).
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QList<QQuickItem *> all(const char *name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        collect(under ? under : window()->contentItem(), QString::fromUtf8(name), out);
        return out;
    }
    QQuickItem *find(const char *name, QQuickItem *under = nullptr) const
    {
        const QList<QQuickItem *> found = all(name, under);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // A shown item of that name (pages below keep theirs).
    QQuickItem *shown(const char *name) const
    {
        for (QQuickItem *item : all(name))
            if (item->isVisible() && item->width() > 0)
                return item;
        return nullptr;
    }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item) { QTest::mouseClick(window(), Qt::LeftButton, {}, centre(item)); }
    QObject *stack() const { return find("routeStack"); }
    bool settled() const { return !stack()->property("busy").toBool(); }
    void backToTabs()
    {
        MyNavigator_c::instance()->reset();
        QTRY_VERIFY(settled() && MyNavigator_c::instance()->depth() == 0);
    }
    // Resizes the window so that the page area has this width-to-height ratio.
    void pageRatio(double ratio)
    {
        const int h = 720;
        window()->resize(1000, h);
        QTRY_COMPARE(int(MyNavigator_c::instance()->viewSize().width()), 1000);
        const double viewH = MyNavigator_c::instance()->viewSize().height();
        window()->resize(int(std::round(viewH * ratio)), h);
        QTRY_VERIFY(qAbs(MyNavigator_c::instance()->viewSize().width() - std::round(viewH * ratio)) < 0.5);
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        startAgreedProgram(m_engine, m_app);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitForWindowExposed(window(), myWindowWaitMs));
        window()->requestActivate();
        QTRY_VERIFY(window()->isActive());
    }
    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }
    void cleanup() { backToTabs(); }

    void tabsSwitchTheirPage()
    {
        // The program starts on the music tab.
        QTRY_VERIFY(shown("musicPage"));
        QVERIFY(!shown("homePage"));
        click(shown("homeButton"));
        QTRY_VERIFY(shown("homePage"));
        QVERIFY(!shown("musicPage"));
        // With every plugin off the grid has five entries.
        QTRY_VERIFY(shown("srcEntry4"));
        QVERIFY(!find("srcEntry5"));
        // The music cloud and WebDAV add their entries; a longer name never widens a button past
        // its cell: every button is as wide as the first.
        QCoro::waitFor(PluginsStore::to()->install(*myPluginBaseInit(2, false)));
        QCoro::waitFor(PluginsStore::to()->install(*myPluginBaseInit(3, false)));
        QTRY_VERIFY(find("srcEntry6"));
        const qreal cell = find("srcEntry0")->width();
        QVERIFY(cell > 0);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(find(("srcEntry" + QByteArray::number(i)).constData())->width(), cell);
        QCoro::waitFor(PluginsStore::to()->remove(*PluginsStore::to()->installed(2)));
        QCoro::waitFor(PluginsStore::to()->remove(*PluginsStore::to()->installed(3)));
        QTRY_VERIFY(!find("srcEntry5"));
        // Signed out, the card asks to sign in.
        QCOMPARE(find("userName", shown("homePage"))->property("text").toString(), QStringLiteral("游客"));
        QCOMPARE(find("userId", shown("homePage"))->property("text").toString(), QStringLiteral("点击登录账号"));
        click(shown("musicButton"));
        QTRY_VERIFY(shown("musicPage"));
        // The playlist group's tabs choose the stored group.
        click(shown("contentType1"));
        QCOMPARE(find("contentType1")->property("selected").toBool(), true);
    }

    void bodiesFollowTheRatio_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("row");
        QTest::addRow("1.0: side rail") << 1.0 << true;
        QTest::addRow("0.99: bottom bar") << 0.99 << false;
        QTest::addRow("1.6: side rail") << 1.6 << true;
    }
    void bodiesFollowTheRatio()
    {
        QFETCH(double, ratio);
        QFETCH(bool, row);
        pageRatio(ratio);
        QTRY_VERIFY(shown(row ? "tabsSideRail" : "tabsBottomBar"));
        QTRY_VERIFY(!shown(row ? "tabsBottomBar" : "tabsSideRail"));
        // The music tab's control block shows only beside the playlists.
        QTRY_COMPARE(shown("controlBlock") != nullptr, row);
    }

    void keysOfTheTabFrame()
    {
        window()->resize(1000, 700);
        QTRY_VERIFY(shown("tabsMainScreen"));
        QQuickItem *main = shown("tabsMainScreen");
        // Escape opens and closes the drawer.
        QVERIFY(!GlobalStore::global_s()->drawerOpen());
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(GlobalStore::global_s()->drawerOpen());
        QTRY_VERIFY(main->x() > 0);
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!GlobalStore::global_s()->drawerOpen());
        QTRY_COMPARE(main->x(), 0.0);
        // "/" opens the search page, once per press.
        QTest::keyPress(window(), Qt::Key_Slash);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/search"));
        QTest::keyRelease(window(), Qt::Key_Slash);
        QTRY_VERIFY(settled());
        QCOMPARE(MyNavigator_c::instance()->depth(), 1);
        // Back on the frame, its keys work again ("/" was released on the search page).
        backToTabs();
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(GlobalStore::global_s()->drawerOpen());
        GlobalStore::global_s()->setDrawerOpen(false);
    }

    void searchPageShowsLocalResultsAndPlaceholders()
    {
        SearchPage::instance()->enableBili = [] { return false; };
        MyNavigator_c::instance()->open(QStringLiteral("/search"), {});
        QTRY_VERIFY(settled() && shown("searchPage"));
        // The guard restored the type: Bili is off, so local songs.
        QTRY_COMPARE(SearchPage::searchType(), SearchType_e::LocalSong);
        QTRY_VERIFY(shown("localResults"));
        QVERIFY(!shown("searchType4"));   // no "Bili歌曲"
        // Playlists before any search: the placeholder; an empty keyword only shows the toast.
        click(shown("searchType0"));
        QTRY_VERIFY(shown("searchPlaceholder"));
        click(shown("searchButton"));
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("请输入搜索内容"));
        QVERIFY(shown("searchPlaceholder"));
        // The keyword box has the focus 500 ms after opening.
        QTRY_VERIFY(shown("searchInput")->property("input").value<QQuickItem *>()->property("field").value<QQuickItem *>()->hasActiveFocus());
    }

    // A search the service does not answer (a closed port here) says it failed, under the typed
    // keyword, instead of asking for one.
    void failedSearchSaysSo_data()
    {
        QTest::addColumn<QByteArray>("typeButton");
        QTest::addRow("playlists") << QByteArray("searchType0");
        QTest::addRow("lyrics") << QByteArray("searchType2");
        QTest::addRow("users") << QByteArray("searchType3");
    }
    void failedSearchSaysSo()
    {
        QFETCH(QByteArray, typeButton);
        SearchPage::instance()->enableBili = [] { return false; };
        MyNavigator_c::instance()->open(QStringLiteral("/search"), {});
        QTRY_VERIFY(settled() && shown("searchPage"));
        click(shown(typeButton.constData()));
        QTRY_VERIFY(shown("searchPlaceholder"));
        QCOMPARE(shown("searchPlaceholder")->property("text").toString(), QStringLiteral("请输入搜索内容"));
        QQuickItem *field = shown("searchInput")->property("input").value<QQuickItem *>()->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QChar c : QStringLiteral("tesselo"))
            QTest::keyClick(window(), c.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("tesselo"));
        click(shown("searchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("searchPlaceholder")
                                     && shown("searchPlaceholder")->property("text").toString() == QStringLiteral("搜索失败"),
                                 20000);
        QCOMPARE(field->property("text").toString(), QStringLiteral("tesselo"));
        // In the light and in the night theme (a theme switch rebuilds the views).
        const QString shots = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(shown("searchPlaceholder") && shown("searchPlaceholder")->property("text").toString() == QStringLiteral("搜索失败"));
            if (!shots.isEmpty())
                window()->grabWindow().save(shots + QStringLiteral("/%1_failed_search_%2.png").arg(GlobalStore::theme_s()->isNight() ? "night" : "light", QString::fromLatin1(QTest::currentDataTag())));
            GlobalStore::theme_s()->toggleNight();
        }
    }

    void welcomePage()
    {
        MyNavigator_c::instance()->open(QStringLiteral("/hello"), {});
        QTRY_VERIFY(settled() && shown("helloPage"));
        QVERIFY(shown("helloTab1")->property("selected").toBool());
        click(shown("helloTab2"));
        QTRY_VERIFY(shown("helloTab2")->property("selected").toBool());
        click(shown("helloTab1"));
        QTRY_VERIFY(shown("helloTab1")->property("selected").toBool());
        // " 开始使用 " closes the page.
        click(shown("startButton"));
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
    }

    void quitDialogContentFollowsTheCacheSettings()
    {
        GlobalStore::global_s()->setDrawerOpen(true);
        QTRY_VERIFY(shown("drawerList"));
        QQmlExpression ask(qmlContext(shown("mainDrawer")), shown("mainDrawer"), QStringLiteral("askQuit()"));
        ask.evaluate();
        QTRY_COMPARE(MyNavigator_c::instance()->depth(), 1);
        QVERIFY(!shown("quitCleanRow") && !shown("quitAutoText"));   // both cache options off
        MyRoute_c::back();
        GlobalStore::global_s()->setDrawerOpen(false);
    }

    // In the music tab's grid (the window is wider than high), the playlist that becomes the
    // current one while the grid shows it: its cell is marked and its cover shrinks with the
    // cell's square, staying above its name.
    void musicGridMarksTheCurrentList()
    {
        PlaylistEntity_c list;
        list.name = QStringLiteral("网格里的歌单");
        QVERIFY(QCoro::waitFor(GlobalStore::playlist_s()->localLists()->localDB_createList(list)));
        SongEntity_c song{.sid = 1, .name = QStringLiteral("歌"), .type = 101, .audio = {SongAudioSrc_c(QStringLiteral("/music/1.flac"))}};
        list.setSongs(QList<SongEntity_c>{song});
        QVERIFY(QCoro::waitFor(GlobalStore::playlist_s()->localLists()->localDB_setSongs(list)));
        QCoro::waitFor(GlobalStore::playlist_s()->localDB_getList());
        window()->resize(1000, 700);
        QTRY_VERIFY(shown("musicPage"));
        click(shown("contentType2"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("mylist-grid"), 10000);
        // Looked up at each call: the page may build its grid again (a resize).
        const auto cellOf = [this](const QString &name) -> QQuickItem * {
            QQuickItem *grid = shown("mylist-grid");
            if (!grid)
                return nullptr;
            for (QQuickItem *cell : all("myGridCell", grid))
                for (QQuickItem *text : all("listName", cell))
                    if (cell->isVisible() && text->property("text").toString() == name)
                        return cell;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cellOf(list.name), 10000);
        QVERIFY(!cellOf(list.name)->property("selected").toBool());
        GlobalStore::playlist_s()->set_slist(list, false);
        QTRY_VERIFY(cellOf(list.name) && cellOf(list.name)->property("selected").toBool());
        const auto fitted = [&] {
            QQuickItem *cell = cellOf(list.name);
            QQuickItem *cover = cell ? find("myListIcon", cell) : nullptr;
            QQuickItem *name = cell ? find("listName", cell) : nullptr;
            if (!cover || !name)
                return QStringLiteral("no cover or name");
            const QRectF c = cover->mapRectToScene(QRectF(0, 0, cover->width(), cover->height()));
            const QRectF n = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
            const QRectF box = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
            if (c.bottom() > n.top() + 0.5 || c.left() < box.left() - 0.5 || c.right() > box.right() + 0.5)
                return QStringLiteral("cover %1,%2 %3x%4, name's top %5, cell %6..%7")
                    .arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height()).arg(n.top()).arg(box.left()).arg(box.right());
            return QString();
        };
        QTest::qWait(600);   // the mark's padding comes to rest
        QTRY_VERIFY2(fitted().isEmpty(), qPrintable(fitted()));
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("music-grid-current"));
        // Narrower cells (a narrow window keeps the grid it has): the cover follows its square.
        window()->resize(540, 960);
        QTRY_COMPARE(window()->contentItem()->width(), 540.0);
        QTest::qWait(600);
        QTRY_VERIFY2(fitted().isEmpty(), qPrintable(fitted()));
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("music-grid-current-narrow"));
    }

    // The plugin manager, and the screen mask's page over a stored opacity of 0.9: drawn at the
    // slider's most, 0.7.
    void pluginPages()
    {
        window()->resize(540, 960);
        MyNavigator_c::instance()->open(QStringLiteral("/plugins/manager"), {});
        QTRY_VERIFY(settled() && shown("pluginsManagerPage"));
        // Each row is as high as its wrapped info: no row's text runs into the next row.
        QTRY_VERIFY_WITH_TIMEOUT(all("pluginInfo", shown("pluginsManagerPage")).size() >= 3, 10000);
        QTest::qWait(500);
        const auto bottomOf = [](QQuickItem *i) { return i->mapToScene(QPointF(0, i->height())).y(); };
        const auto topOf = [](QQuickItem *i) { return i->mapToScene(QPointF(0, 0)).y(); };
        QList<QQuickItem *> infos = all("pluginInfo", shown("pluginsManagerPage"));
        QList<QQuickItem *> names = all("pluginName", shown("pluginsManagerPage"));
        const auto byTop = [&](QQuickItem *a, QQuickItem *b) { return topOf(a) < topOf(b); };
        std::sort(infos.begin(), infos.end(), byTop);
        std::sort(names.begin(), names.end(), byTop);
        QCOMPARE(infos.size(), names.size());
        for (int i = 0; i + 1 < names.size(); ++i)
            QVERIFY2(bottomOf(infos.at(i)) <= topOf(names.at(i + 1)),
                     qPrintable(QStringLiteral("row %1's info ends at %2, row %3's name starts at %4")
                                    .arg(i).arg(bottomOf(infos.at(i))).arg(i + 1).arg(topOf(names.at(i + 1)))));
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("plugins-manager"));
        backToTabs();
        QCoro::waitFor(PluginsStore::to()->setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.opacity = 0.9; }));
        QCOMPARE(PluginsStore::to()->screenMaskOpacity(), 0.9);
        QCOMPARE(PluginsStore::to()->screenMaskShownOpacity(), 0.7);
        MyNavigator_c::instance()->open(QStringLiteral("/plugins/screenMask"), {});
        QTRY_VERIFY(settled() && shown("screenMaskPage"));
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("screen-mask-stored-0.9"));
    }

    // The sign-in's snack bar (with its avatar) and a toast shown with it stand apart: the toast
    // comes below the bar, and back at its place once the bar is gone.
    void snackBarAndToastApart()
    {
        window()->resize(540, 960);
        QTRY_VERIFY(settled());
        MyPopup::showSnackBar(MyViewStr_e::tip_signIn_succ(), QStringLiteral("tester"),
                              MySnackBarOpt{.durationMs = 8000, .image = QString()});
        MyPopup::showSWinToast(QStringLiteral("无法安全保存登录状态，本次登录只在本次运行中有效"));
        QTRY_VERIFY(shown("snackBar") && shown("toast"));
        QTest::qWait(600);   // both slid in
        const auto rect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF bar = rect(shown("snackBar")), toast = rect(shown("toast"));
        QVERIFY2(!bar.intersects(toast), qPrintable(QStringLiteral("snack bar %1..%2, toast %3..%4")
                                                        .arg(bar.top()).arg(bar.bottom()).arg(toast.top()).arg(toast.bottom())));
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("snackbar-and-toast"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown("snackBar"), 15000);
    }

    // The WebDAV form keeps its inputs in place while the user types into them (the first letter
    // of an empty field, a Chinese text), narrow and wide.
    void webdavFormKeepsItsPlace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("narrow") << QSize(540, 960);
        QTest::addRow("wide") << QSize(1280, 720);
    }
    void webdavFormKeepsItsPlace()
    {
        QFETCH(QSize, size);
        window()->resize(size);
        QTRY_COMPARE(window()->contentItem()->size().toSize(), size);
        MyNavigator_c::instance()->open(QStringLiteral("/webdav/addwebdav"), {});
        QTRY_VERIFY(settled() && shown("addWebdavPage"));
        const QList<const char *> names{"webdavNameInput", "webdavDepictInput", "webdavLinkInput",
                                        "webdavUserInput", "webdavPasswdInput", "webdavPemInput"};
        const auto tops = [&] {
            QList<qreal> out;
            for (const char *name : names)
                out << (shown(name) ? shown(name)->mapToScene(QPointF()).y() : -1.0);
            return out;
        };
        QTest::qWait(500);
        const QList<qreal> before = tops();
        QVERIFY(!before.contains(-1.0));
        for (const char *name : names) {
            QQuickItem *input = shown(name);
            if (input->mapToScene(QPointF(0, input->height())).y() > window()->height())
                continue;   // below the window in the narrow column
            click(input);
            for (const QChar c : QStringLiteral("h连接"))
                QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::qWait(300);
            const QList<qreal> after = tops();
            for (int i = 0; i < names.size(); ++i)
                QVERIFY2(qAbs(after.at(i) - before.at(i)) < 0.5,
                         qPrintable(QStringLiteral("typing into %1 moved %2 from %3 to %4")
                                        .arg(QLatin1String(name), QLatin1String(names.at(i))).arg(before.at(i)).arg(after.at(i))));
        }
        myview::shot(window(), GlobalStore::theme_s(), QStringLiteral("webdav-add-typed-") + QLatin1String(QTest::currentDataTag()));
    }

    void fullScreenVideoOverlay()
    {
        MyNavigator_c::instance()->open(QStringLiteral("/musicWarp/fullScreenVideo"), {});
        QTRY_VERIFY(settled() && shown("fullScreenVideoPage"));
        QQuickItem *page = shown("fullScreenVideoPage");
        // The pointer rests over the window: shown at first, hidden 3 s later.
        QTRY_VERIFY_WITH_TIMEOUT(!shown("videoCtrlPopup"), 10000);
        QTest::mouseMove(window(), centre(page));
        QTest::mouseMove(window(), centre(page) + QPoint(5, 5));
        QTRY_VERIFY(shown("videoCtrlPopup"));
        QCOMPARE(shown("videoSongName")->property("text").toString(), QStringLiteral("音乐"));
        QCOMPARE(shown("videoSongArtist")->property("text").toString(), QStringLiteral("群星"));
        QVERIFY(!QGuiApplication::overrideCursor());
        // Hidden 3 s later, with the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(!shown("videoCtrlPopup"), 10000);
        QTRY_VERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // Escape leaves.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
        QTRY_VERIFY(!QGuiApplication::overrideCursor());   // the pointer is back
    }

    // A video plays: the page shows its picture under the overlay (the test pattern's colour
    // bars across the middle). With TESSELO_SHOTS_DIR set, the page is saved there as a picture.
    void fullScreenVideoShowsThePlayingVideo()
    {
        const QString video = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/mv.mp4");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                "testsrc=size=320x240:rate=25:duration=60", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=60", "-shortest", "-c:v", "libx264", "-preset",
                                                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", video});
        if (!ffmpeg.waitForStarted())
            QSKIP("needs ffmpeg");
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        window()->resize(1000, 700);
        QVERIFY(QCoro::waitFor(GlobalStore::playlist_s()->playShareList({video})));
        MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play, 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(GlobalStore::audio_s()->iconShowType() == MyIconShowType_e::Video,
                                  qPrintable(QStringLiteral("av type %1").arg(int(player->avType()))), 20000);
        MyNavigator_c::instance()->open(QStringLiteral("/musicWarp/fullScreenVideo"), {});
        QTRY_VERIFY(settled() && shown("fullScreenVideoPage"));
        QQuickItem *page = shown("fullScreenVideoPage");
        QTRY_VERIFY_WITH_TIMEOUT(!shown("videoCtrlPopup"), 10000);
        QTest::mouseMove(window(), centre(page) + QPoint(20, 20));
        QTest::mouseMove(window(), centre(page) + QPoint(25, 25));
        QTRY_VERIFY(shown("videoCtrlPopup"));
        QCOMPARE(shown("videoSongName")->property("text").toString(), QStringLiteral("mv"));
        // The picture: many colours along the page's middle line.
        const auto colours = [this, page] {
            const QImage image = window()->grabWindow();
            const QPoint mid = centre(page) * window()->devicePixelRatio();
            QSet<QRgb> seen;
            for (int x = 0; x < image.width(); x += 2)
                seen.insert(image.pixel(x, mid.y()) & 0xF0F0F0);
            return seen.size();
        };
        const QString shots = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        // In the light and in the night theme (a theme switch rebuilds the views).
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(colours() >= 6, 15000);
            QVERIFY(shown("videoCtrlPopup"));
            if (!shots.isEmpty())
                window()->grabWindow().save(shots + QStringLiteral("/%1_fullscreen_video.png").arg(GlobalStore::theme_s()->isNight() ? "night" : "light"));
            GlobalStore::theme_s()->toggleNight();
            QTest::mouseMove(window(), centre(page) + QPoint(30 + 5 * i, 30));
        }
        QCoro::waitFor(player->pause(false));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestTabsViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tabsviews.moc"
