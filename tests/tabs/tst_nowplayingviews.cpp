// The now-playing more panel and tabs as the program draws them, after its real start-up: each
// view is shown over the tab frame (as the now-playing page places it) and checked for what it
// shows and what its buttons do. With TESSELO_SHOTS set to a folder, each state is also saved
// there as a picture, light and night.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "ListWarp.h"
#include "LyricStore.h"
#include "MyApp.h"
#include "ProgramStart.h"
#include "MyAudioPlayer.h"
#include "MyDataBase_c.h"
#include "MyPopup.h"
#include "MyQmlPlugins.h"
#include "MyRoute.h"
#include "PlaylistStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// initTestCase() starts the program once and fixes the window size; each test then loads one view
// into a host rectangle with showView(), finds items by object name and clicks them with real
// mouse events. What the clicks did is read from the process-wide stores and from the items
// themselves. Sheets and menus open outside the loaded view, so they are looked up in the whole
// window. One host exists at a time, and closeView() takes down the open routes before it. The
// stores keep their state between tests, so volume, offset, theme and edit mode are put back.
class TestNowPlayingViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    // Root of the host made by showView(). It is deleted in closeView() and null while no view is
    // shown.
    QQuickItem *m_host = nullptr;

    // Valid only after the start-up has succeeded: constFirst() needs at least one root object.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst()); }
    // Depth first over the visual children, not the QObject children, so rows created by a list's
    // delegate are found where they are drawn. `from` itself is not tested.
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // The same name can occur many times, in hidden pages or in each row of a list; the first item
    // that is visible and has an area wins. An item of height 0 therefore counts as not shown.
    // Without `under` the whole window is searched.
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> out;
        collect(under ? under : window()->contentItem(), QString::fromUtf8(name), out);
        for (QQuickItem *item : out)
            if (item->isVisible() && item->width() > 0 && item->height() > 0)
                return item;
        return nullptr;
    }
    // The first visible item under `under` whose text is `text`.
    static QQuickItem *shownText(const QString &text, QQuickItem *under)
    {
        // An item without a text property reads as an empty string here, so `text` must not be
        // empty.
        for (QQuickItem *child : under->childItems()) {
            if (child->isVisible() && child->width() > 0 && child->height() > 0 && child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = shownText(text, child))
                return found;
        }
        return nullptr;
    }
    // How many pixels of the window within `item` are drawn in `color` (each channel within 8).
    int pixelsIn(QQuickItem *item, const QColor &color) const
    {
        // Grabs what is really drawn, so an item that is covered or transparent does not count
        // even if its colour property is right.
        const QImage image = window()->grabWindow();
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const double ratio = image.devicePixelRatio();
        // Item positions are in logical units and the picture in device pixels: at a ratio of 2,
        // an item at (10, 20) sized 100 x 30 covers 200 x 60 pixels from (20, 40). The cut with
        // the picture's rectangle keeps pixelColor() within range.
        const QRect area = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect() & image.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - color.red()) <= 8 && std::abs(c.green() - color.green()) <= 8
                         && std::abs(c.blue() - color.blue()) <= 8;
            }
        return count;
    }
    // Taps the middle of `item` once it rests in the window (a sheet slides in from below).
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Waiting runs the event loop, in which the item may be deleted, so the guard is asked
        // before the item is used.
        const QPointer<QQuickItem> guard(item);
        const auto middle = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
        QPoint last(-1, -1);
        // exchange() hands back the middle of the previous poll and stores the current one, so two
        // polls in a row must agree. The first compares with (-1, -1) and fails, and an item still
        // sliding gives a new point each time. The middle must also lie inside the window for the
        // click to reach it.
        QTRY_VERIFY(guard && std::exchange(last, middle()) == middle()
                    && QRect(QPoint(0, 0), window()->size()).contains(middle()));
        QTest::mouseClick(window(), Qt::LeftButton, {}, middle());
    }
    static QUrl pageFile(const QString &name)
    {
        // Searches the resources by file name, so the folder of the page need not be known. The
        // iterator's path starts with ":/", and "qrc" in front makes it a URL. A name not found
        // gives an empty URL, on which showView() returns null.
        QDirIterator it(QStringLiteral(":/Tesselo"), {name + QStringLiteral(".qml")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QUrl(QStringLiteral("qrc") + it.next()) : QUrl();
    }
    // Shows the view of that file over the tab frame, on the theme's background; the view.
    QQuickItem *showView(const QString &name, bool isColumn)
    {
        // The former view goes first, so pointers to it or its items are dangling from here on.
        closeView();
        const QUrl url = pageFile(name);
        if (url.isEmpty())
            return nullptr;
        QQmlComponent host(m_engine.get());
        // The host sets isColumn once the view is loaded and passes the view out through an alias.
        // Its z of 1000 lifts it above the tab frame.
        host.setData(QStringLiteral("import QtQuick\nimport Tesselo.Stores\n"
                                    "Rectangle { anchors.fill: parent; z: 1000; color: ThemeStore.mytheme.backgroundColor\n"
                                    "  property alias view: loader.item\n"
                                    "  Loader { id: loader; anchors.fill: parent; source: \"%1\"\n"
                                    "    onLoaded: item.isColumn = %2 } }")
                         .arg(url.toString(), isColumn ? QStringLiteral("true") : QStringLiteral("false"))
                         .toUtf8(),
                     QUrl(QStringLiteral("qrc:/tst_nowplayingviews/host.qml")));
        QQuickItem *stack = shown("routeStack");
        // Created in two steps, so the host already has its parent item when creation completes
        // and its anchors have something to fill.
        auto *item = qobject_cast<QQuickItem *>(host.beginCreate(qmlContext(stack)));
        if (!item) {
            qWarning() << host.errorString();
            return nullptr;
        }
        item->setParentItem(stack);
        host.completeCreate();
        m_host = item;
        // Null if the loader could not load the page, which the callers check.
        return item->property("view").value<QQuickItem *>();
    }
    void closeView()
    {
        // Open routes such as sheets and menus are popped before the view they were opened from is
        // deleted.
        MyNavigator_c::instance()->reset();
        QTRY_VERIFY(MyNavigator_c::instance()->depth() == 0);
        // setParentItem() only places the host in the scene and does not own it, so it is deleted
        // here. Deleting null does nothing, which lets showView() and both cleanup slots call this
        // freely.
        delete m_host;
        m_host = nullptr;
    }
    void setNight(bool night)
    {
        GlobalStore::theme_s()->setUseModel(night ? MyThemeUseModel_e::Night : MyThemeUseModel_e::Light);
        // Waits for the switch, so that a view created next is drawn in the right theme from the
        // start.
        QTRY_COMPARE(GlobalStore::theme_s()->isNight(), night);
    }
    // Saves the window as <name>_<light|night>.png when TESSELO_SHOTS names a folder.
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        MyPopup::closeEasy();   // start-up toasts are not part of the view
        QTest::qWait(400);      // animations of 300 ms settle
        // Only after the closing and the wait, so the tests run with the same timing whether or
        // not pictures are saved.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + (GlobalStore::theme_s()->isNight() ? QStringLiteral("_night") : QStringLiteral("_light"))
                             + QStringLiteral(".png");
        QVERIFY(window()->grabWindow().save(file));
    }

private slots:
    void initTestCase()
    {
        // QML warnings start with the URL of their file, so this pattern turns them into failures
        // while other warnings pass. It is set before the program starts, so warnings from the
        // start-up count too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        startAgreedProgram(m_engine, m_app);
        // A failed check inside the helper returns only from the helper. Without this question the
        // lines below would ask for a window that may not exist.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitForWindowExposed(window(), myWindowWaitMs));
        // A fixed size gives the same layout and pictures on each run. The window system applies
        // it later, so the width is polled.
        window()->resize(600, 800);
        QTRY_COMPARE(window()->width(), 600);
    }
    void cleanupTestCase()
    {
        closeView();
        // The view is closed before the stores it reads from. The app is missing if the start-up
        // failed.
        if (m_app)
            m_app->closeStores();
    }
    // Runs after a failed test as well, so the next one does not start with a leftover view or
    // sheet.
    void cleanup() { closeView(); }

    void morePanel()
    {
        for (bool night : {false, true}) {
            setNight(night);
            QQuickItem *view = showView(QStringLiteral("MoreBtnWarp"), true);
            QVERIFY(view);
            // Nothing plays: no facts. The engine here is libmpv: pitch and the engine row show.
            QTRY_VERIFY(shown("moreVolumeRow", view));
            QVERIFY(!shown("moreFacts", view));
            QVERIFY(shown("morePitch", view));
            QVERIFY(shown("moreMediaKit", view));
            QCOMPARE(shown("moreStep", view)->property("text").toString(), QStringLiteral("步长：5.0秒"));
            shot(QStringLiteral("more"));
            MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
            // Down and up again should lead back to the start, for example 1.0, 0.9, 1.0, so the
            // night pass begins with the same volume. This needs a start of at least 0.1.
            const double before = player->volume01();
            click(shown("moreVolumeDown", view));
            QTRY_COMPARE(player->volume01(), std::max(before - 0.1, 0.0));
            // The tag shows the player's volume as a whole percentage: 0.9 reads 90.
            QTRY_COMPARE(shown("moreVolumeTag", view)->property("text").toString(),
                         QString::number(player->volume01() * 100, 'f', 0));
            click(shown("moreVolumeUp", view));
            QTRY_COMPARE(player->volume01(), before);
            // The step sheet.
            click(shown("moreStep", view));
            // The sheet stays open; the next showView() or the cleanup closes it.
            QTRY_VERIFY(shown("moreStepSheet"));
            shot(QStringLiteral("more_step_sheet"));
        }
        setNight(false);
    }

    void lyricTab()
    {
        for (bool night : {false, true}) {
            setNight(night);
            QQuickItem *view = showView(QStringLiteral("LyricWarp"), true);
            QVERIFY(view);
            QTRY_VERIFY(shown("lyricTip", view));
            QCOMPARE(shown("lyricTip", view)->property("text").toString(), QStringLiteral("暂无歌词"));
            QVERIFY(shown("lyricButtonRow", view));
            shot(QStringLiteral("lyric"));
            click(shown("lyricMenu", view));
            QTRY_VERIFY(shown("lyricOffsetText"));
            // The leading space belongs to the text of a zero offset, so the stored offset has to
            // be 0 when this test runs.
            QCOMPARE(shown("lyricOffsetText")->property("text").toString(), QStringLiteral(" 0.0 秒"));
            shot(QStringLiteral("lyric_menu"));
        }
        setNight(false);
    }

    void lyricOffsetSheet()
    {
        QQuickItem *view = showView(QStringLiteral("LyricWarp"), true);
        QVERIFY(view);
        // Opens the sheet through the view's own QML function, without going through the menu.
        QVERIFY(QMetaObject::invokeMethod(view, "openOffset"));
        QTRY_VERIFY(shown("stepPlusTenth"));
        click(shown("stepPlusTenth"));
        QTRY_COMPARE(GlobalStore::lyric_s()->offSetTime(), 0.1);
        click(shown("stepMinusOne"));
        // 0.1 - 1 = -0.9: the buttons add to the current offset rather than setting one.
        QTRY_COMPARE(GlobalStore::lyric_s()->offSetTime(), -0.9);
        // The reset button doubles as the display of the offset.
        QTRY_COMPARE(shown("stepReset")->property("text").toString(), QStringLiteral("延后 -0.9 秒"));
        shot(QStringLiteral("lyric_offset_sheet"));
        // Also leaves the shared lyric store at 0 for whatever runs next.
        click(shown("stepReset"));
        QTRY_COMPARE(GlobalStore::lyric_s()->offSetTime(), 0.0);
    }

    void queueTab()
    {
        PlaylistStore *queue = GlobalStore::playlist_s();
        // Starts from no playlist, whatever song list an earlier step left in the queue.
        queue->set_slist(PlaylistEntity_c(), false);
        QQuickItem *view = showView(QStringLiteral("ListWarp"), true);
        QVERIFY(view);
        QTRY_VERIFY(shown("queueNoPlaylist", view));
        QCOMPARE(shown("queueNoPlaylist", view)->property("text").toString(), QStringLiteral("请选择歌单"));

        PlaylistEntity_c list;
        list.pid = 1000001;
        list.name = QStringLiteral("歌单");
        list.state = 200;
        QList<SongEntity_c> songs;
        const QStringList names{QStringLiteral("晴天"), QStringLiteral("Lemon"), QStringLiteral("夜に駆ける"),
                                QStringLiteral("Yesterday"), QStringLiteral("千本桜")};
        for (int i = 0; i < names.size(); ++i)
            songs << SongEntity_c{.sid = 500 + i, .name = names.at(i), .artist = QStringLiteral("歌手 %1").arg(i + 1), .type = 101};
        list.setSongs(songs);
        queue->set_slist(list, false);
        // The same view has to follow the queue; it is not opened again.
        QTRY_VERIFY(!shown("queueNoPlaylist", view));
        QTRY_VERIFY(shown("queueList", view));
        QCOMPARE(ListWarp::controller()->count(), 5);
        for (bool night : {false, true}) {
            setNight(night);
            QTRY_VERIFY(shown("songName", view));
            shot(QStringLiteral("queue"));
        }
        setNight(false);
        // Edit mode: each row offers its menu with "移出播放列表".
        ListWarp::controller()->editOpen();
        QTRY_VERIFY(shown("songRowMenu", view));
        QTest::qWait(500);   // the rows make room for the check boxes
        click(shown("songRowMenu", view));
        // The menu is a route of its own, so the navigator's depth tells that it is open. It is
        // popped below before edit mode ends.
        QTRY_VERIFY(MyNavigator_c::instance()->depth() > 0);
        shot(QStringLiteral("queue_row_menu"));
        MyNavigator_c::instance()->reset();
        ListWarp::controller()->editExit();
    }

    // Ticked songs taken out of the queue with "−", answered in the real question "移出播放列表（n）":
    // the queue loses them and the list leaves edit mode, its checks gone.
    void queueRemovalLeavesEditMode()
    {
        PlaylistStore *queue = GlobalStore::playlist_s();
        PlaylistEntity_c list;
        list.pid = 1000002;
        list.name = QStringLiteral("待删的歌单");
        list.state = 200;
        const QStringList names{QStringLiteral("晴天"), QStringLiteral("Lemon"), QStringLiteral("夜に駆ける")};
        QList<SongEntity_c> songs;
        for (int i = 0; i < names.size(); ++i)
            songs << SongEntity_c{.sid = 700 + i, .name = names.at(i), .type = 101};
        list.setSongs(songs);
        queue->set_slist(list, false);
        QQuickItem *view = showView(QStringLiteral("ListWarp"), true);
        QVERIFY(view);
        // The shared list may still hold another queue, so the count shows that this one has
        // arrived.
        QTRY_COMPARE(ListWarp::controller()->count(), 3);
        MySongListStore *store = ListWarp::controller();
        click(shown("btnEditOpen", view));
        QTRY_VERIFY(store->isEditing());
        QTest::qWait(500);   // the rows make room for the check boxes
        // shown() would return the first row, so the row is picked by its song name. The rows are
        // collected anew on each call, because the list may have rebuilt them.
        const auto named = [&](const QString &text) -> QQuickItem * {
            QList<QQuickItem *> rows;
            collect(view, QStringLiteral("songName"), rows);
            for (QQuickItem *row : std::as_const(rows))
                if (row->isVisible() && row->property("text").toString() == text)
                    return row;
            return nullptr;
        };
        click(named(QStringLiteral("Lemon")));
        // In edit mode a click on the name ticks the row instead of playing it; Lemon is row 1.
        QTRY_COMPARE(store->checkIndexList(), QList<int>{1});
        click(shown("btnRemove", view));
        QTRY_VERIFY(shown("alertTitle"));
        QCOMPARE(shown("alertTitle")->property("text").toString(), QStringLiteral("移出播放列表（1）"));
        click(shown("alertConfirm"));
        QTRY_COMPARE(queue->slist().song.size(), 2);
        // The third song has moved up to index 1, so it was the ticked one that went.
        QCOMPARE(queue->slist().song.at(1).name, QStringLiteral("夜に駆ける"));
        // Edit mode ends only after the list's own save, hence the longer wait. No change mark and
        // no check may be left afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!store->isEditing(), 10000);
        QVERIFY(!store->isChange());
        QVERIFY(store->checkIndexList().isEmpty());
        QCOMPARE(store->count(), 2);
    }

    void coverAndCommentTabs()
    {
        // Filled in the light pass, which runs first, and compared in the night pass.
        QColor lightText;
        for (bool night : {false, true}) {
            setNight(night);
            QQuickItem *view = showView(QStringLiteral("IndexWarp"), true);
            QVERIFY(view);
            QTRY_VERIFY(shown("indexCover", view));
            // No lyric: the short lyric block is 0 high.
            QVERIFY(!shown("simpleLyricBlock", view));
            shot(QStringLiteral("cover"));
            // No comments: the tab shows "暂无评论", drawn in the main text colour of the theme in use,
            // which differs between the light and the night theme.
            view = showView(QStringLiteral("CommentWarp"), true);
            QVERIFY(view);
            QQuickItem *tip = nullptr;
            // The assignment is part of the polled condition, so `tip` is the item found by the
            // last poll.
            QTRY_VERIFY((tip = shownText(QStringLiteral("暂无评论"), view)));
            const QColor text = GlobalStore::theme_s()->mytheme().textMainColor();
            if (night)
                QVERIFY2(text != lightText, qPrintable(text.name()));
            else
                lightText = text;
            QCOMPARE(tip->property("color").value<QColor>(), text);
            // The colour property alone does not prove that the text is drawn. Smoothed glyph
            // edges blend with the background, so only the solid parts of the characters match and
            // a small minimum of 20 pixels is asked for.
            QTRY_VERIFY2(pixelsIn(tip, text) > 20, qPrintable(QStringLiteral("%1 pixels of %2").arg(pixelsIn(tip, text)).arg(text.name())));
            shot(QStringLiteral("comment"));
        }
        setNight(false);
        // Landscape: the cover tab is empty.
        QQuickItem *view = showView(QStringLiteral("IndexWarp"), false);
        QVERIFY(view);
        QVERIFY(!shown("indexCover", view));
    }
};

QTEST_MAIN(TestNowPlayingViews)
#include "tst_nowplayingviews.moc"
