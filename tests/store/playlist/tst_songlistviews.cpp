// The song and playlist views in the application frame, in a real window over the real stores, a
// real database and the fake playlist service: the songs page narrow and wide (side panel on and
// off, the choice stored), the history page, the music tab's favourites row and manager, each
// sheet (sort, search, copy, add music, the local-song picker with its row menu and its chosen
// songs, the song menu, the password page), a lost cover coming back in a song row, and the
// several-videos import's parts opened by a tap on an entry's row (over the fake Bilibili). Edits
// as a user makes them, the overlay's real question answered by a tap: a copy into a playlist
// opened empty, removals stored at once, the picker's list menu leaving the library alone. With
// TESSELO_SHOTS set to a folder, the views leave screenshots there in a light and a night theme.
#include "BiliFolderImport.h"
#include "BiliPartPickCtrl.h"
#include "DataBaseStore.h"
#include "FakeBili.h"
#include "FakeSockets.h"
#include "FakePlaylistService.h"
#include "GlobalStore.h"
#include "HistorySongsPage.h"
#include "LocalLibraryViews.h"
#include "MsgStore.h"
#include "MyAudioViews.h"
#include "MyBiliUrl_e.h"
#include "MyFrameViewTest.h"
#include "MyImageLoader.h"
#include "MyNet_c.h"
#include "MyRouteQml.h"
#include "MySrcFileOps_c.h"
#include "MyUrl_e.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "OverlayStore.h"
#include "PageTestSupport.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistSongs.h"
#include "PluginsStore.h"
#include "QuickTestSupport.h"
#include "SongFormCtrl.h"
#include "RouteTestUtil.h"
#include "SongBottomSheet.h"
#include "SongListViews.h"
#include "SongSearchSheet.h"
#include "MyTask.h"
#include "SongsPage.h"
#include "SongsPageShared.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QProcess>
#include <QScopeGuard>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_SettingPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)

using namespace std::chrono_literals;

namespace {

SongEntity_c song(int i, const QString &name, const QString &artist, MySrcType_e kind = MySrcType_e::Local)
{
    SongAudioSrc_c src(QStringLiteral("/music/%1.flac").arg(i));
    src.info.type = kind;
    if (kind == MySrcType_e::Bili)
        src.src = QStringLiteral("BV1xx411c7m%1").arg(i);
    return SongEntity_c{.sid = 100 + i, .name = name, .artist = artist, .type = 101, .audio = {src}};
}

QList<SongEntity_c> someSongs()
{
    const QStringList names{QStringLiteral("晴天"), QStringLiteral("Lemon"), QStringLiteral("夜に駆ける"),
                            QStringLiteral("Yesterday"), QStringLiteral("千本桜"), QStringLiteral("稻香"),
                            QStringLiteral("Shape of You"), QStringLiteral("海阔天空")};
    QList<SongEntity_c> songs;
    for (int i = 0; i < names.size(); ++i)
        songs << song(i, names.at(i), QStringLiteral("歌手 %1").arg(i + 1),
                      i == 1 ? MySrcType_e::Bili : i == 3 ? MySrcType_e::UrlLink : MySrcType_e::Local);
    return songs;
}

} // namespace

class TestSongListViews : public QObject {
    Q_OBJECT

    PageRun run;
    std::unique_ptr<FakeService> m_svc;
    std::unique_ptr<FakePlaylistService> m_model;
    std::unique_ptr<ThemeStore> m_theme;
    std::unique_ptr<OverlayStore> m_overlay;
    std::unique_ptr<MsgStore> m_msg;
    std::unique_ptr<PluginsStore> m_plugins;
    std::unique_ptr<UserStore> m_user;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_view = nullptr;
    PlaylistEntity_c m_local;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    QQuickItem *root() { return m_view->findChild<QQuickItem *>(QStringLiteral("appFrame")); }
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr) { return myview::findVisible(in ? in : root(), name); }
    QQuickItem *findText(QQuickItem *from, const QString &text) { return quickTextItem(from, text); }
    void clickAt(QQuickItem *item, qreal fx = 0.5) { myview::tap(m_view, item, fx); }
    bool settled()
    {
        QObject *stack = root()->findChild<QObject *>(QStringLiteral("routeStack"));
        return !stack->property("busy").toBool();
    }
    void resize(int w, int h) { myview::resize(m_view, w, h); }
    void shot(const QString &name)
    {
        QTest::qWait(700);   // sheets and pages come to rest
        myview::shot(m_view, m_theme.get(), name);
    }
    template <typename T>
    T *expose(T *store, const char *name)
    {
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
        return store;
    }
    void openSongs(const PlaylistEntity_c &playlist)
    {
        startRoute(QStringLiteral("/songs"), QVariant::fromValue(std::make_shared<PlaylistEntity_c>(playlist)));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("songsPage")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("songName")), 10000);
    }
    // The local library holds exactly these songs (its rows written, then loaded).
    void setLibrary(const QList<SongEntity_c> &songs)
    {
        QList<LocalSongEntityDB> rows;
        for (const SongEntity_c &s : songs) {
            LocalSongEntityDB row;
            row.id = s.sid;
            row.updateData(s);
            rows << row;
        }
        dbWait(run.db->localSong->clearAndSets(rows));
        dbWait(run.playlist->localLibrary()->load_localSongs(SongHashCalcType_e::None, true, true, false));
    }
    // Waits until the item named `name` (a sheet coming in) stands still inside the window.
    void waitStill(const QString &name)
    {
        QQuickItem *sheet = find(name);
        QVERIFY(sheet);
        qreal last = -1;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QTest::qWait(150);
                                     const qreal y = sheet->mapToScene(QPointF()).y();
                                     const bool still = y == last && y < m_view->height();
                                     last = y;
                                     return still;
                                 }()),
                                 15000);
    }
    // Taps what `find` gives once it keeps its place in the window (sheets and rows slide in).
    // False (with the reason logged) when it never does.
    template <typename F>
    bool tapSettled(F find, const QString &what)
    {
        if (quickClickWhenSettled(m_view, find))
            return true;
        qWarning().noquote() << "not shown:" << what;
        return false;
    }
    bool tapName(const QString &name) { return tapSettled([this, name] { return find(name); }, name); }
    bool tapText(const QString &text, const QString &in = QString())
    {
        return tapSettled([this, text, in] {
            QQuickItem *from = in.isEmpty() ? root() : find(in);
            return from ? findText(from, text) : nullptr;
        }, text);
    }
    // The real question of the overlay: its title shown, then "确定" tapped as a user does.
    bool confirmAlert(const QString &title)
    {
        const auto titled = [this, title] {
            QQuickItem *shown = find(QStringLiteral("alertTitle"));
            return shown && shown->property("text").toString() == title;
        };
        if (!QTest::qWaitFor(titled, 10000)) {
            qWarning().noquote() << "no question" << title;
            return false;
        }
        return tapName(QStringLiteral("alertConfirm"));
    }
    // The names of the songs in a playlist's stored song row; "<none>" without a readable row.
    QStringList storedNames(qint64 pid)
    {
        const std::optional<SongEntityDB> row = dbWait(run.db->song->gets(QList<qint64>{pid})).value(0);
        if (!row || !row->data())
            return {QStringLiteral("<none>")};
        QStringList names;
        for (const SongEntity_c &s : *row->data())
            names << s.name;
        return names;
    }
    // The open songs page's controller, and the names of the songs its list shows.
    SongsPage *songsPage()
    {
        QQuickItem *page = find(QStringLiteral("songsPage"));
        return page ? qobject_cast<SongsPage *>(page->property("pageCtrl").value<QObject *>()) : nullptr;
    }
    QStringList pageNames()
    {
        QStringList names;
        if (SongsPage *page = songsPage())
            for (const SongEntity_c &s : page->controller()->list())
                names << s.name;
        return names;
    }
    // Opens a local playlist's songs page as the music tab does: with the record it lists (the
    // header, no songs loaded).
    void openListed(const PlaylistEntity_c &playlist)
    {
        PlaylistEntity_c listed = playlist.copyWith(QList<SongEntity_c>(), false, playlist.song_num);
        startRoute(QStringLiteral("/songs"), QVariant::fromValue(std::make_shared<PlaylistEntity_c>(listed)));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && songsPage(), 10000);
    }
    // Ticks the row of the song named `name` in the open songs page (in edit mode).
    bool tickSong(const QString &name)
    {
        return tapSettled([this, name] { return findText(find(QStringLiteral("songsList")), name); }, name);
    }
    void closeTop()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
    }
    // Every icon the open menu's rows ask for is drawn: a name missing from its set draws nothing.
    void menuIconsDrawn(const QStringList &titles)
    {
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        for (const QString &title : titles)
            QTRY_VERIFY2(findText(root(), title), qPrintable(title));
        QList<QQuickItem *> leads;
        myview::collect(find(QStringLiteral("myListMenu")), QStringLiteral("leadSvg"), leads);
        myview::collect(find(QStringLiteral("myListMenu")), QStringLiteral("leadImg"), leads);
        int drawn = 0;
        for (QQuickItem *lead : std::as_const(leads)) {
            if (!lead->isVisible() || lead->property("source").toString().isEmpty())
                continue;
            QTRY_VERIFY2(lead->property("status").toInt() != 2, qPrintable(lead->property("source").toString()));   // loading
            QVERIFY2(lead->property("status").toInt() == 1 && lead->implicitWidth() > 0, qPrintable(lead->property("source").toString()));
            ++drawn;
        }
        QVERIFY(drawn >= titles.size());
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        PageRun::wipe();
        MyLogger::initDo();
        m_svc = std::make_unique<FakeService>();
        m_model = std::make_unique<FakePlaylistService>(m_svc.get());
        m_model->addUser(QStringLiteral("t7"), 7, QStringLiteral("tester"));
        m_model->lists[m_model->users[7].favory].songs = nlohmann::ordered_json::parse(SongEntity_c::listToUtf8(someSongs().mid(0, 3)));
        m_model->addList(7, QStringLiteral("通勤路上"), nlohmann::ordered_json::parse(SongEntity_c::listToUtf8(someSongs())));
        m_model->addList(7, QStringLiteral("深夜电台"));
        MyUrl_e::myUrl_prefix = m_svc->base() + u'/';
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(m_svc->port());
        run.open();
        run.global->baseInitDo(true);
        m_theme = std::make_unique<ThemeStore>();
        MyStoreRegistry::put<ThemeStore>(m_theme.get());
        m_theme->setSystemDarkSource([] { return false; });
        dbWait(m_theme->initDo());
        m_overlay = std::make_unique<OverlayStore>();
        MyStoreRegistry::put<OverlayStore>(m_overlay.get());
        m_msg = std::make_unique<MsgStore>();
        MyStoreRegistry::put<MsgStore>(m_msg.get());
        m_plugins = std::make_unique<PluginsStore>();
        MyStoreRegistry::put<PluginsStore>(m_plugins.get());
        m_user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(m_user.get());
        m_user->setUser(7, QStringLiteral("tester"));
        dbWait(m_user->signIn_todo(QStringLiteral("t7")));
        dbWait(run.playlist->favory()->load_playlist_favory());
        dbWait(run.playlist->userLists()->load_playList_create());
        expose(run.db.get(), "DataBaseStore");
        expose(run.global.get(), "GlobalStore");
        expose(run.src.get(), "SrcStore");
        expose(run.setting.get(), "SettingStore");
        expose(m_theme.get(), "ThemeStore");
        expose(run.audio.get(), "AudioStore");
        expose(run.lyric.get(), "LyricStore");
        expose(run.playlist.get(), "PlaylistStore");
        expose(run.webdav.get(), "WebdavStore");
        expose(m_overlay.get(), "OverlayStore");
        expose(m_msg.get(), "MsgStore");
        expose(m_plugins.get(), "PluginsStore");
        expose(m_user.get(), "UserStore");
        myInstallAudioViews(run.audio.get());
        myInstallLocalLibraryViews();
        myRegisterSongListViewTypes();
        myRegisterRouteQml();

        // A local playlist as the music tab makes one, with songs; another empty one.
        m_local.name = QStringLiteral("我的本地歌单");
        m_local.depict = QStringLiteral("下班路上听的歌");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(m_local)));
        m_local.setSongs(someSongs());
        QVERIFY(dbWait(run.playlist->localLists()->localDB_setSongs(m_local)));
        PlaylistEntity_c empty;
        empty.name = QStringLiteral("空歌单");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(empty)));
        dbWait(run.playlist->localDB_getList());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*m_engine);
        m_engine->loadData(R"(import QtQuick
import QtQuick.Window
import Tesselo
import Tesselo.Components
Window {
    width: 540; height: 960; visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    MyWindowBase {
        anchors.fill: parent
        AppFrame { objectName: "appFrame"; anchors.fill: parent }
    }
})");
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view, myWindowWaitMs));
        QTRY_VERIFY(nav()->hasOverlay());
    }
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
        clearToast();
    }
    void cleanupTestCase()
    {
        m_engine.reset();
        MyLogger::closeFiles();
        run.close();
    }

    // Narrow: the header above the list; wide: the side panel, hidden by "pointLeft" (stored),
    // brought back by "pointRight".
    void songsPageLayouts()
    {
        openSongs(m_local);
        QVERIFY(find(QStringLiteral("songsHeader")));
        QCOMPARE(find(QStringLiteral("songsPid"))->property("text").toString(), QStringLiteral("PID: %1").arg(m_local.pid));
        QVERIFY(find(QStringLiteral("songsLocalTag")));
        QVERIFY(find(QStringLiteral("songsAddMusic")));
        QVERIFY(findText(root(), QStringLiteral("Bili")));
        shot(QStringLiteral("songs-narrow"));
        resize(1280, 720);
        QTRY_VERIFY(find(QStringLiteral("rowIconHide")));
        QVERIFY(!find(QStringLiteral("songsHeader")));
        shot(QStringLiteral("songs-wide"));
        clickAt(find(QStringLiteral("rowIconHide")));
        QTRY_VERIFY(find(QStringLiteral("rowIconShow")));
        QTRY_COMPARE(run.stored(SongsPageShared::kIdShowRowIcon).value_or(QString()), QStringLiteral("false"));
        shot(QStringLiteral("songs-wide-panel-off"));
        clickAt(find(QStringLiteral("rowIconShow")));
        QTRY_VERIFY(find(QStringLiteral("rowIconHide")));
        QTRY_COMPARE(run.stored(SongsPageShared::kIdShowRowIcon).value_or(QString()), QStringLiteral("true"));
    }

    // Edit mode shows each row's menu; the menu of a Bilibili song offers its video and no download.
    void songMenuAndSheets()
    {
        openSongs(m_local);
        clickAt(find(QStringLiteral("btnEditOpen")));
        QTRY_VERIFY(find(QStringLiteral("songRowMenu")));
        QTest::qWait(500);
        QList<QQuickItem *> menus;
        myview::collect(root(), QStringLiteral("songRowMenu"), menus);
        QQuickItem *second = nullptr;
        for (QQuickItem *m : std::as_const(menus))
            if (m->isVisible() && m->parentItem() && m->parentItem()->property("index").toInt() == 1)
                second = m;
        QVERIFY(second);
        clickAt(second);
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(root(), QStringLiteral("前往该B站视频")));
        QVERIFY(!findText(root(), QStringLiteral("下载")));
        menuIconsDrawn({QStringLiteral("添加到其他歌单"), QStringLiteral("添加到播放列表")});
        if (QTest::currentTestFailed())
            return;
        shot(QStringLiteral("sheet-song-menu"));
        closeTop();

        // The list menu.
        openSongs(m_local);
        clickAt(myview::findVisible(root(), QStringLiteral("btnMenu")));
        menuIconsDrawn({QStringLiteral("搜索"), QStringLiteral("添加到其他歌单"), QStringLiteral("添加到播放列表")});
        if (QTest::currentTestFailed())
            return;
        shot(QStringLiteral("sheet-list-menu"));
        closeTop();

        // The list menu's search.
        openSongs(m_local);
        myDetach(qobject_cast<PlaylistSongs *>(find(QStringLiteral("songsList"))->property("ctrl").value<QObject *>())->searchSheet(),
                 QStringLiteral("search"));
        QTRY_VERIFY(find(QStringLiteral("songSearchSheet")));
        QObject *search = find(QStringLiteral("songSearchSheet"))->property("search").value<QObject *>();
        QVERIFY(search);
        QMetaObject::invokeMethod(search, "search", Q_ARG(QString, QStringLiteral("天")));
        QTRY_COMPARE(qobject_cast<SongSearchSheet *>(search)->store()->count(), 2);
        shot(QStringLiteral("sheet-search"));
        closeTop();

        // The sort sheet.
        myDetach(SongBottomSheet::showSortSongs([](int, int) {}, 1, int(MyLocalFileSortType_e::Size)), QStringLiteral("sort"));
        QTRY_VERIFY(find(QStringLiteral("songSortSheet")));
        QCOMPARE(find(QStringLiteral("sortReverse"))->property("value").toBool(), true);
        shot(QStringLiteral("sheet-sort"));
        closeTop();

        // The copy: the pick sheet with its dedup row, the favourites and the local tab.
        myDetach(SongBottomSheet::showAppendSongToList(someSongs().mid(0, 3)), QStringLiteral("copy"));
        QTRY_VERIFY(find(QStringLiteral("selectPlaylistSheet")));
        QTRY_VERIFY(find(QStringLiteral("dedupSwitch")));
        QTRY_VERIFY(findText(root(), QStringLiteral("通勤路上")));   // signed in: "我的歌单"
        shot(QStringLiteral("sheet-copy"));
        // The sheet slides in from below: its tab is tapped once it is in the window.
        QTRY_VERIFY_WITH_TIMEOUT(myview::inWindow(find(QStringLiteral("pickTab2"))), 10000);
        clickAt(find(QStringLiteral("pickTab2")));
        QTRY_VERIFY(findText(root(), QStringLiteral("空歌单")));
        shot(QStringLiteral("sheet-copy-local"));
        closeTop();
    }

    void addMusicAndPicker()
    {
        // The library the picker shows.
        setLibrary(someSongs());

        openSongs(m_local);
        clickAt(find(QStringLiteral("songsAddMusic")));
        QTRY_VERIFY(find(QStringLiteral("addMusicSheet")));
        QTRY_VERIFY(findText(root(), QStringLiteral("添加一首自定义歌曲")));
        shot(QStringLiteral("sheet-add-music"));
        clickAt(findText(root(), QStringLiteral("批量导入本地歌曲")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongSelectSheet")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongName"), find(QStringLiteral("localSongSelectSheet"))), 10000);
        waitStill(QStringLiteral("localSongSelectSheet"));
        // The first two songs the picker shows, each found again before its tap (a tap may move rows).
        const auto shownNames = [this] {
            QList<QQuickItem *> names;
            myview::collect(find(QStringLiteral("localSongSelectSheet")), QStringLiteral("localSongName"), names);
            names.erase(std::remove_if(names.begin(), names.end(), [this](QQuickItem *i) {
                            const QPointF at = i->mapToScene(QPointF(0, i->height()));
                            return !i->isVisible() || at.y() > m_view->height() || at.y() < 0;
                        }),
                        names.end());
            std::sort(names.begin(), names.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
            return names;
        };
        const QList<QQuickItem *> first = shownNames();
        QVERIFY(first.size() >= 2);
        const QStringList picked{first.at(0)->property("text").toString(), first.at(1)->property("text").toString()};
        for (const QString &name : picked) {
            QQuickItem *target = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                         const QList<QQuickItem *> now = shownNames();
                                         const auto it = std::find_if(now.begin(), now.end(), [&](QQuickItem *i) {
                                             return i->property("text").toString() == name;
                                         });
                                         target = it == now.end() ? nullptr : *it;
                                         return target != nullptr;
                                     }()),
                                     10000);
            clickAt(target);
            QTest::qWait(200);
        }
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（2）"));
        shot(QStringLiteral("sheet-local-picker"));
        clickAt(find(QStringLiteral("selectedRow")), 0.2);
        QTRY_VERIFY(find(QStringLiteral("selectedSongs")));
        QTRY_VERIFY(find(QStringLiteral("selectedSubtract")));
        shot(QStringLiteral("sheet-local-picker-chosen"));
        clickAt(find(QStringLiteral("selectedSubtract")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（1）"));
    }

    // A row's "≡" in the local-song picker opens the picker's own menu: "选择" chooses the song and
    // "取消选择" lets it go. The library's file actions are not offered (neither "删除文件" in the
    // row menu nor "删除歌曲文件" in the list's "更多"), and the files stay.
    void pickerRowMenu()
    {
        const QString folder = QDir::homePath() + QStringLiteral("/picker files");
        QVERIFY(QDir().mkpath(folder));
        QList<SongEntity_c> songs;
        QStringList files;
        for (const SongEntity_c &listed : someSongs().mid(0, 3)) {
            SongEntity_c s = listed;
            s.audio.first().src = folder + QStringLiteral("/%1.flac").arg(s.sid);
            s.audio.first().info.type = MySrcType_e::Local;
            QFile f(s.audio.first().src);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("fLaC") == 4);
            files << s.audio.first().src;
            songs << s;
        }
        setLibrary(songs);

        SongSelectOptions_c options;
        options.multiple = true;
        myDetach(SongBottomSheet::showSelectLocalSong(options), QStringLiteral("picker"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongSelectSheet")), 10000);
        waitStill(QStringLiteral("localSongSelectSheet"));
        const auto rowMenu = [this]() -> QQuickItem * {
            QList<QQuickItem *> menus;
            myview::collect(find(QStringLiteral("localSongSelectSheet")), QStringLiteral("localRowMenu"), menus);
            for (QQuickItem *m : std::as_const(menus))
                if (m->isVisible() && m->parentItem() && m->parentItem()->property("index").toInt() == 0)
                    return m;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowMenu(), 10000);

        clickAt(rowMenu());
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(root(), QStringLiteral("选择")));
        QVERIFY(!findText(root(), QStringLiteral("删除文件")));
        QVERIFY(!findText(root(), QStringLiteral("歌曲文件所在位置")));
        shot(QStringLiteral("sheet-local-picker-row-menu"));
        clickAt(findText(root(), QStringLiteral("选择")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（1）"));
        QTRY_VERIFY(!find(QStringLiteral("myListMenu")));

        clickAt(rowMenu());
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(root(), QStringLiteral("取消选择")));
        waitStill(QStringLiteral("myListMenu"));
        clickAt(findText(root(), QStringLiteral("取消选择")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（0）"));
        QTRY_VERIFY(!find(QStringLiteral("myListMenu")));

        // The list's "更多": no deletion of files.
        clickAt(find(QStringLiteral("btnMenu"), find(QStringLiteral("localSongSelectSheet"))));
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(root(), QStringLiteral("重新扫描")));
        QVERIFY(!findText(root(), QStringLiteral("删除歌曲文件")));
        for (const QString &file : std::as_const(files))
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(run.playlist->localLibrary()->songCount(), 3);
    }

    // One tap outside the row menu, on the picker under it (its title), closes the menu only; the
    // picker goes at a second tap outside it.
    void tapOutsideClosesTheTopSheetOnly()
    {
        setLibrary(someSongs().mid(0, 3));
        SongSelectOptions_c options;
        options.multiple = true;
        myDetach(SongBottomSheet::showSelectLocalSong(options), QStringLiteral("picker"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongSelectSheet")), 10000);
        waitStill(QStringLiteral("localSongSelectSheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localRowMenu"), find(QStringLiteral("localSongSelectSheet"))), 10000);
        const int base = nav()->depth();
        clickAt(find(QStringLiteral("localRowMenu"), find(QStringLiteral("localSongSelectSheet"))));
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_COMPARE(nav()->depth(), base + 1);
        waitStill(QStringLiteral("myListMenu"));
        QList<QQuickItem *> frames;
        myview::collect(root(), QStringLiteral("bottomSheet"), frames);
        QCOMPARE(frames.size(), 2);
        QQuickItem *pickerTitle = find(QStringLiteral("sheetTitle"), frames.constFirst());
        QVERIFY(pickerTitle);
        const QPointF at = pickerTitle->mapToScene(QPointF(pickerTitle->width() / 2, pickerTitle->height() / 2));
        QVERIFY2(!find(QStringLiteral("sheetBox"), frames.constLast())->contains(find(QStringLiteral("sheetBox"), frames.constLast())->mapFromScene(at)),
                 "the picker's title lies under the menu");
        clickAt(pickerTitle);
        QTRY_VERIFY(!find(QStringLiteral("myListMenu")));
        QTest::qWait(500);
        QCOMPARE(nav()->depth(), base);
        QVERIFY(find(QStringLiteral("localSongSelectSheet")));
        // A tap on the picker's own title is inside it: it stays.
        clickAt(find(QStringLiteral("sheetTitle"), find(QStringLiteral("bottomSheet"))));
        QTest::qWait(500);
        QCOMPARE(nav()->depth(), base);
        // Above it, on the barrier: it goes.
        QQuickItem *box = find(QStringLiteral("sheetBox"), find(QStringLiteral("bottomSheet")));
        const QPoint above = box->mapToScene(QPointF(box->width() / 2, 0)).toPoint() - QPoint(0, 20);
        QVERIFY(above.y() > 0);
        QTest::mouseClick(m_view, Qt::LeftButton, {}, above);
        QTRY_COMPARE(nav()->depth(), base - 1);
    }

    // A playlist's songs as a grid: a cell's corner box lies around the cell's actions, and the
    // songs' only action (the row menu) is an edit-mode one. Outside edit mode no cell shows the
    // box; in edit mode every shown cell shows it around its menu and check box; after leaving,
    // none again.
    void gridCornerBoxOnlyWithActions()
    {
        const auto restore = qScopeGuard([this, before = run.setting->listLayoutType()] { run.setting->setListLayoutType(before); });
        run.setting->setListLayoutType(MyListLayoutType_e::GridBox);
        resize(1280, 720);
        openSongs(m_local);
        QQuickItem *list = find(QStringLiteral("songsList"));
        QVERIFY(list);
        const auto shownCells = [list] {
            QList<QQuickItem *> cells;
            myview::collect(list, QStringLiteral("myGridCell"), cells);
            cells.erase(std::remove_if(cells.begin(), cells.end(), [](QQuickItem *c) { return !c->isVisible() || !myview::inWindow(c); }),
                        cells.end());
            return cells;
        };
        const auto cornerOf = [](QQuickItem *cell) {
            QList<QQuickItem *> corners;
            myview::collect(cell, QStringLiteral("cellCorner"), corners);
            return corners.value(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownCells().size() >= 4, 10000);
        QTest::qWait(300);
        for (QQuickItem *cell : shownCells()) {
            QVERIFY(cornerOf(cell));
            QVERIFY2(!cornerOf(cell)->isVisible(), qPrintable(QStringLiteral("cell %1").arg(cell->property("index").toInt())));
        }
        shot(QStringLiteral("songs-grid"));

        clickAt(find(QStringLiteral("btnEditOpen")));
        QTRY_VERIFY(find(QStringLiteral("songRowMenu"), list));
        QTest::qWait(300);
        for (QQuickItem *cell : shownCells()) {
            QQuickItem *corner = cornerOf(cell);
            const QString at = QStringLiteral("cell %1").arg(cell->property("index").toInt());
            QVERIFY2(corner->isVisible(), qPrintable(at));
            const QRectF box = corner->mapRectToScene(QRectF(0, 0, corner->width(), corner->height()));
            for (const QString &name : {QStringLiteral("songRowMenu"), QStringLiteral("cellCheck")}) {
                QQuickItem *part = find(name, cell);
                QVERIFY2(part, qPrintable(at + u' ' + name));
                QVERIFY2(box.contains(part->mapRectToScene(QRectF(0, 0, part->width(), part->height()))), qPrintable(at + u' ' + name));
            }
        }
        shot(QStringLiteral("songs-grid-edit"));

        clickAt(find(QStringLiteral("btnCancel")));
        QTRY_VERIFY(!find(QStringLiteral("songRowMenu"), list));
        QTest::qWait(300);
        for (QQuickItem *cell : shownCells())
            QVERIFY2(!cornerOf(cell)->isVisible(), qPrintable(QStringLiteral("cell %1").arg(cell->property("index").toInt())));
    }

    // A playlist's songs as a grid while song lists show no covers: each cell's song picture lies
    // within the cell's square.
    void songGridPictureStaysInItsSquare()
    {
        const auto restore = qScopeGuard([this, before = run.setting->listLayoutType(), covers = run.setting->isShowIconInSongs()] {
            run.setting->setIsShowIconInSongs(covers);
            run.setting->setListLayoutType(before);
        });
        run.setting->setListLayoutType(MyListLayoutType_e::GridBox);
        run.setting->setIsShowIconInSongs(false);
        resize(1280, 720);
        openSongs(m_local);
        QList<QQuickItem *> cells;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     cells.clear();
                                     myview::collect(find(QStringLiteral("songsList")), QStringLiteral("myGridCell"), cells);
                                     cells.erase(std::remove_if(cells.begin(), cells.end(), [](QQuickItem *c) { return !c->isVisible(); }), cells.end());
                                     return cells.size() >= 4;
                                 }()),
                                 10000);
        QTest::qWait(300);
        QStringList problems;
        for (QQuickItem *cell : std::as_const(cells))
            problems << myview::leadingOutsideSquare(cell);
        shot(QStringLiteral("songs-grid-no-covers"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The copy of a song row dragged by its handle shows the row's title and artist, from the
    // press on (the drag starts at once) and while it follows the pointer: each text drawn whole,
    // and every part of the row (cover, texts, menu, check box, handle) within the copy.
    void dragCopyShowsTheSong()
    {
        const auto restore = qScopeGuard([this, before = run.setting->listLayoutType()] { run.setting->setListLayoutType(before); });
        run.setting->setListLayoutType(MyListLayoutType_e::ListBox);
        openSongs(m_local);
        QQuickItem *list = find(QStringLiteral("songsList"));
        QVERIFY(list);
        clickAt(find(QStringLiteral("btnEditOpen")));
        QTRY_VERIFY(find(QStringLiteral("rowHandle"), list));
        QTest::qWait(300);   // the handles in place
        QList<QQuickItem *> handles;
        myview::collect(list, QStringLiteral("rowHandle"), handles);
        QQuickItem *handle = nullptr;
        for (QQuickItem *h : std::as_const(handles))
            for (QQuickItem *up = h; up; up = up->parentItem())
                if (up->objectName() == u"myListRow") {
                    if (h->isVisible() && up->property("index").toInt() == 1)
                        handle = h;
                    break;
                }
        QVERIFY(handle);
        QVERIFY(myview::inWindow(handle));
        QList<QQuickItem *> copies;
        myview::collect(list, QStringLiteral("dragCopy"), copies);
        QQuickItem *copy = copies.value(0);
        QVERIFY(copy);
        // What of the copy is not shown as it should be, one line a fault.
        const auto copyFaults = [copy] {
            QStringList out;
            const QRectF box = copy->mapRectToScene(QRectF(0, 0, copy->width(), copy->height())).adjusted(-1, -1, 1, 1);
            const auto rectOf = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
            for (const auto &[name, text] : {std::pair{"songName", QStringLiteral("Lemon")}, std::pair{"songArtist", QStringLiteral("歌手 2")}}) {
                QQuickItem *item = myview::findVisible(copy, QString::fromLatin1(name));
                if (!item || item->property("text").toString() != text)
                    out << QStringLiteral("%1: not \"%2\"").arg(QString::fromLatin1(name), text);
                else if (item->width() <= 0 || item->property("truncated").toBool() || !box.contains(rectOf(item)))
                    out << QStringLiteral("%1: %2 px wide%3 at x %4, the copy %5..%6")
                               .arg(QString::fromLatin1(name)).arg(item->width())
                               .arg(item->property("truncated").toBool() ? QStringLiteral(", cut") : QString())
                               .arg(rectOf(item).x()).arg(box.left()).arg(box.right());
            }
            for (const char *part : {"mySongIcon", "songRowMenu", "rowCheck", "rowHandle"}) {
                QQuickItem *item = myview::findVisible(copy, QString::fromLatin1(part));
                if (!item || !box.contains(rectOf(item)))
                    out << QStringLiteral("%1: %2").arg(QString::fromLatin1(part),
                                                        item ? QStringLiteral("at x %1, the copy %2..%3").arg(rectOf(item).x()).arg(box.left()).arg(box.right())
                                                             : QStringLiteral("missing"));
            }
            return out;
        };

        QPoint at = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const QPoint start = at;
        QTest::mouseMove(m_view, at);
        QTest::mousePress(m_view, Qt::LeftButton, {}, at);
        QTRY_VERIFY(copy->isVisible());
        QTest::qWait(100);
        QStringList faults = copyFaults();
        const int rowHeight = int(nav()->unit(220));
        for (int i = 0; i < 10; ++i) {
            at.ry() += rowHeight / 5;
            QTest::mouseMove(m_view, at, 20);
        }
        QVERIFY(copy->isVisible());
        QTest::qWait(100);
        faults << copyFaults();
        shot(QStringLiteral("songs-drag-copy"));
        // Back where it started: the drop moves nothing.
        QTest::mouseMove(m_view, start, 20);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, start, 20);
        QTRY_VERIFY(!copy->isVisible());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A local playlist opened while it has no songs: two imported with "添加歌曲" → "批量导入本地
    // 歌曲", then one of them copied into the same playlist from edit mode with "按音源去重" off:
    // the page shows the copy at once, and removing another song (the real question) stores the
    // list with the copy.
    void copyIntoPlaylistOpenedEmpty()
    {
        resize(540, 1500);   // the pick sheet's third local playlist in view
        setLibrary(someSongs().mid(0, 2));   // 晴天, Lemon
        PlaylistEntity_c fresh;
        fresh.name = QStringLiteral("空着打开的歌单");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(fresh)));
        dbWait(run.playlist->localDB_getList());
        openListed(fresh);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("songsPageEmpty")), 10000);
        QCOMPARE(storedNames(fresh.pid), QStringList{QStringLiteral("<none>")});

        QVERIFY(tapName(QStringLiteral("songsAddSong")));
        QVERIFY(tapText(QStringLiteral("批量导入本地歌曲")));
        QTRY_VERIFY_WITH_TIMEOUT(findText(find(QStringLiteral("localSongSelectSheet")), QStringLiteral("Lemon")), 15000);
        QVERIFY(tapName(QStringLiteral("selectAll")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（2）"));
        QVERIFY(tapName(QStringLiteral("selectConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("localSongSelectSheet")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedNames(fresh.pid).size(), 2, 10000);
        QTRY_COMPARE(pageNames().size(), 2);

        // Edit mode: "晴天" ticked, "添加到其他歌单" into this same playlist, dedup off.
        QVERIFY(tapName(QStringLiteral("btnEditOpen")));
        QTRY_VERIFY(find(QStringLiteral("btnSave")));
        QVERIFY(tickSong(QStringLiteral("晴天")));
        QTRY_COMPARE(songsPage()->controller()->checkedCount(), 1);
        QVERIFY(tapName(QStringLiteral("btnMenu")));
        QVERIFY(tapText(QStringLiteral("添加到其他歌单"), QStringLiteral("myListMenu")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("dedupSwitch")), 10000);
        QVERIFY(tapName(QStringLiteral("dedupSwitch")));
        QVERIFY(tapName(QStringLiteral("pickTab2")));
        QVERIFY(tapText(fresh.name, QStringLiteral("pickList2")));
        QTRY_COMPARE_WITH_TIMEOUT(MyPopup::instance()->text(), QStringLiteral("成功添加1首"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedNames(fresh.pid).count(QStringLiteral("晴天")), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pageNames().count(QStringLiteral("晴天")), 2, 10000);
        QCOMPARE(pageNames().size(), 3);

        // The list menu the copy started from is still open: a tap above it closes it. Then
        // another song removed through "−": stored at once, with the copy.
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        waitStill(QStringLiteral("myListMenu"));
        QQuickItem *box = find(QStringLiteral("sheetBox"), find(QStringLiteral("bottomSheet")));
        QTest::mouseClick(m_view, Qt::LeftButton, {}, box->mapToScene(QPointF(box->width() / 2, 0)).toPoint() - QPoint(0, 20));
        QTRY_VERIFY(!find(QStringLiteral("myListMenu")));
        QVERIFY(tickSong(QStringLiteral("Lemon")));
        QTRY_COMPARE(songsPage()->controller()->checkedCount(), 1);
        QVERIFY(tapName(QStringLiteral("btnRemove")));
        QVERIFY(confirmAlert(QStringLiteral("确认删除?（1）")));
        const QStringList kept{QStringLiteral("晴天"), QStringLiteral("晴天")};
        QTRY_COMPARE_WITH_TIMEOUT(storedNames(fresh.pid), kept, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!songsPage()->controller()->isEditing(), 10000);
        QCOMPARE(pageNames(), kept);
    }

    // Removals in edit mode are stored at once, answered in the real question: the ticked songs
    // through "−" and one song through its row menu. The page leaves edit mode, and leaving it by
    // the back arrow and opening it again shows the list as stored.
    void removalIsSavedAtOnce_data()
    {
        QTest::addColumn<bool>("rowMenu");
        QTest::addRow("ticked, −") << false;
        QTest::addRow("row menu") << true;
    }
    void removalIsSavedAtOnce()
    {
        QFETCH(bool, rowMenu);
        resize(540, 1500);   // the song menu's last row in view
        PlaylistEntity_c p;
        p.name = QStringLiteral("删歌的歌单");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(p)));
        p.setSongs(someSongs().mid(0, 4));
        QVERIFY(dbWait(run.playlist->localLists()->localDB_setSongs(p)));
        const QStringList left{QStringLiteral("晴天"), QStringLiteral("夜に駆ける"), QStringLiteral("Yesterday")};
        openListed(p);
        QTRY_COMPARE_WITH_TIMEOUT(pageNames().size(), 4, 10000);
        QVERIFY(tapName(QStringLiteral("btnEditOpen")));
        QTRY_VERIFY(find(QStringLiteral("btnSave")));
        if (rowMenu) {
            QVERIFY(tapSettled([this] {
                QList<QQuickItem *> menus;
                myview::collect(root(), QStringLiteral("songRowMenu"), menus);
                for (QQuickItem *m : std::as_const(menus))
                    if (m->isVisible() && m->parentItem() && m->parentItem()->property("index").toInt() == 1)
                        return m;
                return static_cast<QQuickItem *>(nullptr);
            }, QStringLiteral("the second row's menu")));
            QVERIFY(tapText(QStringLiteral("删除"), QStringLiteral("myListMenu")));
            QVERIFY(confirmAlert(QStringLiteral("确认删除?")));
        } else {
            QVERIFY(tickSong(QStringLiteral("Lemon")));
            QTRY_COMPARE(songsPage()->controller()->checkedCount(), 1);
            QVERIFY(tapName(QStringLiteral("btnRemove")));
            QVERIFY(confirmAlert(QStringLiteral("确认删除?（1）")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(storedNames(p.pid), left, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!songsPage()->controller()->isEditing(), 10000);
        QCOMPARE(pageNames(), left);

        // The back arrow, then the playlist again.
        QVERIFY(tapName(QStringLiteral("backButton")));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && !find(QStringLiteral("songsPage")), 10000);
        openListed(p);
        QTRY_COMPARE_WITH_TIMEOUT(pageNames(), left, 10000);
    }

    // The local-song picker's list menu "更多" offers the picker's own "取消选择" and scrolling,
    // never the library's removal: no "忽略歌曲" row (nor the kit's edit mode, "−" or "多选 | 修改",
    // which would tick rows without check boxes). "取消选择" lets the chosen songs go once the real
    // question is confirmed; the library and its ignored paths stay as they were.
    void pickerListMenuKeepsTheLibrary()
    {
        setLibrary(someSongs().mid(0, 3));
        const std::optional<QString> ignoredBefore = run.stored(PlaylistLocalLibrary::kIdLocalSongsConfig);
        SongSelectOptions_c options;
        options.multiple = true;
        myDetach(SongBottomSheet::showSelectLocalSong(options), QStringLiteral("picker"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("localSongSelectSheet")), 10000);
        waitStill(QStringLiteral("localSongSelectSheet"));
        QVERIFY(tapText(QStringLiteral("晴天"), QStringLiteral("localSongSelectSheet")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（1）"));
        QQuickItem *picker = find(QStringLiteral("localSongSelectSheet"));
        QVERIFY(!find(QStringLiteral("btnEditOpen"), picker));

        QVERIFY(tapSettled([this] { return find(QStringLiteral("btnMenu"), find(QStringLiteral("localSongSelectSheet"))); }, QStringLiteral("≡")));
        QTRY_VERIFY(find(QStringLiteral("myListMenu")));
        QTRY_VERIFY(findText(find(QStringLiteral("myListMenu")), QStringLiteral("重新扫描")));
        QQuickItem *menu = find(QStringLiteral("myListMenu"));
        for (const QString &title : {QStringLiteral("忽略歌曲"), QStringLiteral("删除"), QStringLiteral("多选 | 修改"),
                                     QStringLiteral("删除歌曲文件")})
            QVERIFY2(!findText(menu, title), qPrintable(title));
        QVERIFY(findText(menu, QStringLiteral("取消选择")));
        shot(QStringLiteral("sheet-local-picker-list-menu"));
        QVERIFY(tapText(QStringLiteral("取消选择"), QStringLiteral("myListMenu")));
        QVERIFY(confirmAlert(QStringLiteral("取消选择（1）")));
        QTRY_COMPARE(find(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("已选（0）"));
        QTRY_VERIFY(!find(QStringLiteral("alertDialog")));
        QVERIFY(!find(QStringLiteral("btnRemove"), find(QStringLiteral("localSongSelectSheet"))));
        QCOMPARE(run.playlist->localLibrary()->songCount(), 3);
        QCOMPARE(dbWait(run.db->localSong->findAll()).size(), 3);
        QCOMPARE(run.stored(PlaylistLocalLibrary::kIdLocalSongsConfig), ignoredBefore);

        // With nothing chosen the row only says so.
        QVERIFY(tapSettled([this] { return find(QStringLiteral("btnMenu"), find(QStringLiteral("localSongSelectSheet"))); }, QStringLiteral("≡")));
        QVERIFY(tapText(QStringLiteral("取消选择"), QStringLiteral("myListMenu")));
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("还没有选择歌曲"));
        QVERIFY(!find(QStringLiteral("alertDialog")));
    }

    void historyAndPassword()
    {
        for (const SongEntity_c &s : someSongs()) {
            HistorySongEntityDB row;
            row.updateData(s);
            dbWait(run.db->historySong->sets(row));
        }
        startRoute(QStringLiteral("/song/history"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("historySongsPage")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findText(root(), QStringLiteral("海阔天空")), 10000);
        shot(QStringLiteral("history-narrow"));
        resize(1280, 720);
        QTRY_VERIFY(find(QStringLiteral("historyPicture")));
        shot(QStringLiteral("history-wide"));
        closeTop();

        // Another user's protected playlist: the password page hides what is typed.
        const qint64 pid = m_model->addList(8, QStringLiteral("受保护"));
        PlaylistEntity_c p;
        p.pid = pid;
        p.uid = 8;
        p.name = QStringLiteral("受保护");
        p.state = 200;
        p.access = 100;
        p.type = 1;
        resize(540, 960);
        startRoute(QStringLiteral("/songs"), QVariant::fromValue(std::make_shared<PlaylistEntity_c>(p)));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("textInputSecret")), 10000);
        QTRY_VERIFY(settled());
        QCOMPARE(find(QStringLiteral("textInputSecret"))->property("hidden").toBool(), true);
        shot(QStringLiteral("password"));
    }

    void musicTab()
    {
        startRoute(QStringLiteral("/home/music"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playlistManager")), 10000);
        QTRY_VERIFY(find(QStringLiteral("favoryTitle")));
        clickAt(find(QStringLiteral("contentType0")));
        QTRY_VERIFY_WITH_TIMEOUT(findText(root(), QStringLiteral("通勤路上")), 10000);
        shot(QStringLiteral("music-tab-mine"));
        clickAt(find(QStringLiteral("contentType2")));
        QTRY_VERIFY_WITH_TIMEOUT(findText(root(), QStringLiteral("我的本地歌单")), 10000);
        shot(QStringLiteral("music-tab-local"));
        resize(1280, 720);
        QTRY_VERIFY(findText(root(), QStringLiteral("我的本地歌单")));
        shot(QStringLiteral("music-tab-wide"));
        // A tap on the playlist opens its songs, its cover flying along.
        clickAt(findText(root(), QStringLiteral("我的本地歌单")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("songsPage")), 10000);
    }

    // A song whose extracted cover is gone from the image cache: "songIcon", then its cover.
    void lostCoverComesBack()
    {
        // A folder of this run's own: copies of the test run at once, and nothing is left behind.
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("covered.flac"));
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                            QStringLiteral("-i"), QStringLiteral("color=c=orange:s=64x64:d=1"), QStringLiteral("-map"),
                                            QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-frames:v"),
                                            QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("png"),
                                            QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), file});
        if (!ff.waitForStarted(10000))
            QSKIP("ffmpeg is not installed");
        QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
        SongAudioSrc_c source(file);
        source.info.type = MySrcType_e::Local;
        const std::optional<MySrc_c<MySrcInfo_c>> cover = dbWait(PlaylistStore::loadLocalSongIcon(run.src->getCacheBasePath(), source));
        QVERIFY(cover);
        QVERIFY(QFile::remove(MySrcFileOps_c::cGetTempFilePath(cover->src, run.src->getCacheBasePath())));
        PlaylistEntity_c p;
        p.name = QStringLiteral("封面");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(p)));
        SongEntity_c s{.sid = 1, .name = QStringLiteral("有封面的歌"), .type = 101, .icon = *cover, .audio = {source}};
        p.setSongs(QList<SongEntity_c>{s});
        QVERIFY(dbWait(run.playlist->localLists()->localDB_setSongs(p)));
        QSignalSpy recovered(MySongIconRecovery::instance(), &MySongIconRecovery::recovered);
        openSongs(p);
        QVERIFY(recovered.wait(10000) || recovered.size() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("mySongIcon")) && !find(QStringLiteral("songIconFallback"), find(QStringLiteral("mySongIcon")))
                                     && find(QStringLiteral("mySongIcon"))->property("status").toInt() == 1,
                                 10000);
    }

    // Five song covers of a picture host, three of them answered without end, in the list and in
    // the grid: a grid cell's cover view settles its frame in steps (its corners, its border) and
    // asks again at each, yet the host sees one request per cover; the covers that end show, the
    // endless ones end at the limits and their rows show the song picture.
    void coversAskedOnceEach_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addRow("list") << false;
        QTest::addRow("grid") << true;
    }
    void coversAskedOnceEach()
    {
        QFETCH(bool, grid);
        const auto restore = qScopeGuard([this, before = run.setting->listLayoutType()] { run.setting->setListLayoutType(before); });
        run.setting->setListLayoutType(grid ? MyListLayoutType_e::GridBox : MyListLayoutType_e::ListBox);
        if (grid)
            resize(1280, 720);
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        PictureHost host(png);
        const auto pathOf = [](int i) { return QStringLiteral("/%1/%2.png").arg(i < 2 ? QStringLiteral("normal") : QStringLiteral("endless")).arg(i); };
        PlaylistEntity_c p;
        p.name = grid ? QStringLiteral("远方的封面（网格）") : QStringLiteral("远方的封面");
        QVERIFY(dbWait(run.playlist->localLists()->localDB_createList(p)));
        QList<SongEntity_c> songs = someSongs().mid(0, 5);
        for (int i = 0; i < songs.size(); ++i)
            songs[i].icon = MySrc_c<MySrcInfo_c>(host.url(pathOf(i)), MySrcInfo_c{MySrcType_e::UrlLink});
        p.setSongs(songs);
        QVERIFY(dbWait(run.playlist->localLists()->localDB_setSongs(p)));
        openSongs(p);
        const auto icons = [this] {
            QList<QQuickItem *> all;
            myview::collect(find(QStringLiteral("songsList")), QStringLiteral("mySongIcon"), all);
            QHash<int, QQuickItem *> byCover;
            for (QQuickItem *icon : std::as_const(all)) {
                const QString cover = icon->property("cover").toString();
                for (int i = 0; i < 5; ++i)
                    if (icon->isVisible() && cover.contains(QStringLiteral("/%1.png").arg(i)))
                        byCover.insert(i, icon);
            }
            return byCover;
        };
        // Every cover has ended: its picture, or the song picture in its place.
        const auto ended = [&] {
            const QHash<int, QQuickItem *> shown = icons();
            if (shown.size() != 5 || MyImageLoader::instance()->pendingCount() != 0)
                return false;
            for (QQuickItem *icon : shown)
                if (icon->property("status").toInt() != 1 && !find(QStringLiteral("songIconFallback"), icon))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 60000);
        const QHash<int, QQuickItem *> shown = icons();
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(host.requestsTo(pathOf(i)), 1);
            QCOMPARE(shown[i]->property("status").toInt() == 1, i < 2);
            QCOMPARE(find(QStringLiteral("songIconFallback"), shown[i]) != nullptr, i >= 2);
        }
        QVERIFY(MyImageLoader::instance()->mostRequestBytes() <= MyImageLoader::sharedLimit);
    }

    // The song and playlist forms narrow and wide, the source sheet, the part picker and each
    // Bilibili import sheet load without a QML error and show their controls.
    void formsAndImportSheets()
    {
        const std::function<SongFormSwitches_c()> switches = SongFormSwitches_c::source();
        SongFormSwitches_c::source() = [] { return SongFormSwitches_c{true, true, true}; };
        startRoute(QStringLiteral("/playlist/addsong"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("songFormSave")), 10000);
        QVERIFY(find(QStringLiteral("songSrcBili")));
        // The forms' covers are squares of half the view's shorter side.
        const auto coverShown = [this](const QString &name) {
            QQuickItem *cover = find(name);
            return cover && cover->width() > 100 && cover->height() == cover->width();
        };
        QVERIFY(coverShown(QStringLiteral("songFormCover")));
        QVERIFY(find(QStringLiteral("songSrcPart")));
        shot(QStringLiteral("song-add-narrow"));
        resize(1280, 720);
        QTRY_VERIFY(find(QStringLiteral("songFormSave")));
        shot(QStringLiteral("song-add-wide"));
        resize(540, 960);
        myview::scrollInto(find(QStringLiteral("songSrcManage")));
        clickAt(find(QStringLiteral("songSrcManage")));
        // The sources sheet slides in from below.
        QTRY_VERIFY_WITH_TIMEOUT(myview::inWindow(find(QStringLiteral("songSourceAdd"))), 10000);
        myview::settle(m_view);
        clickAt(find(QStringLiteral("songSourceAdd")));
        shot(QStringLiteral("sheet-song-sources"));
        closeTop();

        startRoute(QStringLiteral("/playlist/editsong"), QVariant::fromValue(song(3, QStringLiteral("晴天"), QStringLiteral("歌手"))));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("songFormSave")), 10000);
        QVERIFY(find(QStringLiteral("songSrcPick")));
        shot(QStringLiteral("song-edit-narrow"));
        closeTop();

        startRoute(QStringLiteral("/playlist/addlist"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("playlistFormSave")), 10000);
        QVERIFY(!find(QStringLiteral("playlistPasswdInput")));
        QVERIFY(coverShown(QStringLiteral("playlistFormCover")));
        QQuickItem *page = find(QStringLiteral("addListPage"));
        QVERIFY(page);
        page->property("form").value<QObject *>()->setProperty("access", 100);
        QTRY_VERIFY(find(QStringLiteral("playlistPasswdInput")));
        shot(QStringLiteral("playlist-add-protected"));
        resize(1280, 720);
        shot(QStringLiteral("playlist-add-protected-wide"));
        resize(540, 960);
        closeTop();
        startRoute(QStringLiteral("/playlist/addlist"), 3);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("playlistFormSave")), 10000);
        QVERIFY(!find(QStringLiteral("playlistAccessBlock")));
        closeTop();

        // The sheets over their controllers (nothing answers on the Bilibili hosts here).
        MySongListStore target;
        auto pick = std::make_unique<BiliPartPickCtrl>(QStringLiteral("BV1tH4y1a7Q3"), 2);
        myDetach(SongFormPickers_c::partSheet()(pick.get()), QStringLiteral("part sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliPartPickConfirm")), 10000);
        shot(QStringLiteral("sheet-part-picker"));
        closeTop();
        auto videos = std::make_unique<BiliVideosImportCtrl>(&target);
        myDetach(BiliImportUi_i::instance()->videos(videos.get()), QStringLiteral("videos sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliVideosImport")), 10000);
        shot(QStringLiteral("sheet-import-videos"));
        closeTop();
        auto multi = std::make_unique<BiliMultiImportCtrl>(&target, QStringLiteral("BV1tH4y1a7Q3\nBV1sJ411a7Xy"));
        myDetach(BiliImportUi_i::instance()->multi(multi.get()), QStringLiteral("multi sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliMultiToggle")), 10000);
        shot(QStringLiteral("sheet-import-multi"));
        multi->closed();
        closeTop();
        // The text page the several-songs import starts from.
        myDetach(BiliImportUi_i::instance()->multiText(), QStringLiteral("multi text"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("textInputPage")), 10000);
        QTRY_VERIFY(findText(root(), QStringLiteral("导入多首Bili歌曲")));
        shot(QStringLiteral("text-page-multi-bili"));
        closeTop();
        auto star = std::make_unique<BiliStarImportCtrl>(&target);
        myDetach(BiliImportUi_i::instance()->star(star.get()), QStringLiteral("star sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliFolderLookup")), 10000);
        shot(QStringLiteral("sheet-import-star"));
        closeTop();
        auto up = std::make_unique<BiliUpImportCtrl>(&target);
        up->setFoldersTab(true);
        myDetach(BiliImportUi_i::instance()->up(up.get()), QStringLiteral("up sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliFolderLookup")), 10000);
        shot(QStringLiteral("sheet-import-up"));
        closeTop();
        auto folder = std::make_unique<BiliVideoSheetCtrl>(&target, true, BiliVideoSheetCtrl::Loader());
        myDetach(BiliImportUi_i::instance()->videoSheet(folder.get()), QStringLiteral("video sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliVideoSheetImport")), 10000);
        shot(QStringLiteral("sheet-import-folder"));
        closeTop();
        QTest::qWait(200);
        SongFormSwitches_c::source() = switches;
    }

    // At night (and by day) the "更换" bar over a form's cover stays on the cover: nothing of it
    // shows past the cover's rounded corners.
    void changeBarStaysOnTheCover_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QSize>("size");
        QTest::addRow("song form narrow") << QStringLiteral("/playlist/addsong") << QStringLiteral("songFormCover") << QSize(540, 960);
        QTest::addRow("song form wide") << QStringLiteral("/playlist/addsong") << QStringLiteral("songFormCover") << QSize(1280, 720);
        QTest::addRow("playlist form") << QStringLiteral("/playlist/addlist") << QStringLiteral("playlistFormCover") << QSize(540, 960);
    }
    void changeBarStaysOnTheCover()
    {
        QFETCH(QString, route);
        QFETCH(QString, cover);
        QFETCH(QSize, size);
        resize(size.width(), size.height());
        m_theme->setIndex(MyThemeIndex_e::tesseloNight);
        if (route == u"/playlist/addlist")
            startRoute(route, 1);
        else
            startRoute(route);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(cover), 10000);
        QTest::qWait(700);
        QCOMPARE(myview::barPaintsOutside(m_view, find(cover)), 0);
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QTest::qWait(700);
        QCOMPARE(myview::barPaintsOutside(m_view, find(cover)), 0);
    }

    // The song form's "音源管理" row is a button in line with the "音源" block above it (not a bar
    // from edge to edge of its pane), with the arrow of a row that leads further; narrow and wide.
    void sourcesRowInLineWithItsBlock()
    {
        for (const QSize size : {QSize(540, 960), QSize(1280, 720)}) {
            resize(size.width(), size.height());
            startRoute(QStringLiteral("/playlist/addsong"));
            QTRY_VERIFY_WITH_TIMEOUT(settled() && find(QStringLiteral("songSrcManage")), 10000);
            QQuickItem *block = find(QStringLiteral("songSrcBlock"));
            QQuickItem *row = find(QStringLiteral("songSrcManage"));
            const QRectF b = block->mapRectToScene(QRectF(0, 0, block->width(), block->height()));
            const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            const qreal side = nav()->unit(50);   // the block's side margin
            QVERIFY2(qAbs(r.left() - (b.left() + side)) < 1 && qAbs(r.right() - (b.right() - side)) < 1,
                     qPrintable(QStringLiteral("row %1..%2, block's box %3..%4").arg(r.left()).arg(r.right()).arg(b.left() + side).arg(b.right() - side)));
            QCOMPARE(find(QStringLiteral("songSrcArrow"), row) ? find(QStringLiteral("songSrcArrow"), row)->property("name").toString() : QString(),
                     QStringLiteral("pointRight"));
            if (size.width() > size.height())
                shot(QStringLiteral("song-add-sources-row-wide"));
            closeTop();
        }
    }

    // The several-videos import over the fake Bilibili: a tap anywhere on a read entry's row (its
    // title here, not the arrow) opens the entry's parts, the chosen one ticked.
    void multiImportRowOpensParts()
    {
        FakeBili bili;
        bili.exportEnvironment();
        MyBiliUrl_e::resetDefaults();
        const auto delay = std::exchange(BiliMultiImportCtrl::parseDelay, 0ms);
        MySongListStore target;
        auto multi = std::make_unique<BiliMultiImportCtrl>(&target, QStringLiteral("BV1tH4y1a7Q3\nBV1sJ411a7Xy"));
        myDetach(BiliImportUi_i::instance()->multi(multi.get()), QStringLiteral("multi sheet"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("biliMultiImportSheet")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(multi->state() == BiliMultiImportCtrl::State_e::Stop && !multi->loading(), 20000);
        QCOMPARE(multi->chosen(), (QList<QList<qint64>>{{1}, {1}}));
        const QString title = QStringLiteral("三段的歌曲合集 - 测试UP主");
        QTRY_VERIFY_WITH_TIMEOUT(findText(find(QStringLiteral("biliMultiImportSheet")), title), 10000);
        QTRY_VERIFY(settled());
        shot(QStringLiteral("sheet-import-multi-read"));
        clickAt(findText(find(QStringLiteral("biliMultiImportSheet")), title), 0.3);
        QTRY_VERIFY_WITH_TIMEOUT(multi->openedParts(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findText(root(), QStringLiteral("第三段 高音")), 10000);
        auto *parts = qobject_cast<MyListCtrlBase *>(multi->openedParts());
        QVERIFY(parts && parts->store());
        QCOMPARE(parts->store()->checkIndexList(), QList<int>{0});
        shot(QStringLiteral("sheet-import-multi-parts"));
        multi->closed();
        closeTop();
        BiliMultiImportCtrl::parseDelay = delay;
    }
};

QTEST_MAIN(TestSongListViews)
#include "tst_songlistviews.moc"
