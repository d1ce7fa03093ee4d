// The song and playlist lists without a window: the song list's controls, menus, save and search
// (PlaylistSongs), the songs and history pages (SongsPage, HistorySongsPage), the playlist lists
// and their group operations (PlayListsDetail), the copy, sort, search and add-music sheets and
// the local-song picker (SongBottomSheet, SongSelectCtrl), and the recovery of lost covers — over
// real stores on a temporary database and the fake playlist service.
#include "SongListTestSupport.h"

#include "HistorySongsPage.h"
#include "MyGlobalUtil_c.h"
#include "MyRoute.h"
#include "PlayListsDetail.h"
#include "PlaylistRoutes.h"
#include "MySrcFileOps_c.h"
#include "PlaylistSongs.h"
#include "SongListViews.h"
#include "SongsPage.h"

#include <QCoroSignal>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// A song list over a store of `songs` and a playlist holding them.
struct SongList {
    // Declared before list on purpose: the list works on the raw pointer from store.get(), and
    // members are destroyed in reverse order, so the list goes while its store still exists.
    std::unique_ptr<MySongListStore> store;
    PlaylistRef playlist;
    std::unique_ptr<PlaylistSongs> list;

    // The record is shared between this struct and the list, so a test can read songList.playlist
    // after an action and see what the list wrote back. Songs set on the playlist before this call
    // become the store's first rows.
    SongList(PlaylistEntity_c p, PlaylistSongsOptions_c options = {})
        : playlist(std::make_shared<PlaylistEntity_c>(std::move(p)))
    {
        MyListStoreOptions_c storeOptions;
        // The callback has to be in the options before the store is built, because the options are
        // moved into the store's constructor on the next line.
        storeOptions.onInitFun = [](MyListBaseStore *s) { PlaylistSongs::initControllerWorker(s); };
        store = std::make_unique<MySongListStore>(playlist->song, std::move(storeOptions));
        list = std::make_unique<PlaylistSongs>(store.get(), playlist, std::move(options));
        // Comes last, once the store, the record and the list all exist.
        list->init();
    }
};

// Needs testSong to give the song at least one audio source, since first() on an empty list is not
// allowed. The type of that source decides which menu rows and downloads the song gets.
SongEntity_c sourced(int i, MySrcType_e kind)
{
    SongEntity_c s = testSong(i);
    s.audio.first().info.type = kind;
    // Only the Bili kind gets its own src, for example BV1xx411c7m7 for i = 7. The other kinds
    // keep the src that testSong made and differ by type alone.
    if (kind == MySrcType_e::Bili)
        s.audio.first().src = QStringLiteral("BV1xx411c7m%1").arg(i);
    return s;
}

// Each list made here has the same pid, 200, whatever its length. Two of them therefore look like
// one playlist by id and differ only in their songs, which playControl depends on.
PlaylistEntity_c localList(int n) { return testList(n, 200); }

// The uid decides ownership: the signed-in user of these tests is 7, so 7 makes an own playlist
// and 8 another user's. Type 1 sets it apart from the local playlists, which carry 101. The pid is
// listC unless the caller changes it.
PlaylistEntity_c serviceList(qint64 uid, int n)
{
    PlaylistEntity_c p = testList(n, pl::listC);
    p.uid = uid;
    p.type = 1;
    return p;
}

// Pumps until `done` or the time-out.
bool until(const std::function<bool()> &done, int ms = 5000)
{
    // The condition is tested before the first wait, so one that already holds returns without
    // pumping. It runs many times, so it must not have side effects.
    QElapsedTimer t;
    t.start();
    // qWait runs the event loop, which lets coroutines, timers and replies go on between two tests
    // of the condition. A plain sleep would block the very work being waited for.
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more instead of returning a flag, so a condition that came true during the last
    // wait still counts after the time is up.
    return done();
}

// Gives one entry per request, in the order of the requests. A request without the key adds an
// empty string, so the size equals the number of requests, but a missing value and an empty one
// look the same.
QStringList queryValues(const QList<FakeRequest> &requests, const QString &key)
{
    QStringList out;
    for (const FakeRequest &r : requests)
        out << QUrlQuery(r.query).queryItemValue(key);
    return out;
}

} // namespace

// Each test gets a newly opened run from init() and gives it up in cleanup(). Hooks such as
// randomSource, urlOpener, passwordPrompt and the SongPickers_c functions are static and outlive a
// test, so a test that points one at its own locals has to replace it again before it returns.
class TestSongLists : public QObject {
    Q_OBJECT

    SongListRun run;

private slots:
    void initTestCase()
    {
        // Moves the standard paths to Qt's test locations, so the tests don't touch the user's
        // real settings and data. It has to happen before the first run is opened.
        QStandardPaths::setTestModeEnabled(true);
        // The tests compare titles, toasts and tags letter by letter with Chinese text, so the
        // language is fixed here and not taken from the machine.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        // The waits are a static setting of the page, so setting them once here shortens them for
        // each SongsPage that a later test creates.
        SongsPage::delays() = {10, 10, 10};
    }
    // Runs before each test and each data row. Wiping comes before opening so that the new run
    // doesn't start on what the last test stored, and the navigator is a singleton whose routes
    // would otherwise carry over.
    void init()
    {
        SongListRun::wipe();
        run.open();
        MyNavigator_c::instance()->reset();
    }
    // The navigator is reset while the run is still open, so routes and their arguments are
    // dropped before the stores behind them close.
    void cleanup()
    {
        MyNavigator_c::instance()->reset();
        run.close();
    }

    // ---- the song list -----------------------------------------------------------------------

    void playControl_data()
    {
        // The draw column is what the replaced random source returns. An empty played means that
        // no song is current afterwards.
        QTest::addColumn<bool>("rand");
        QTest::addColumn<int>("songs");
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<QString>("played");
        QTest::addRow("order, none") << false << 0 << 0u << QString();
        QTest::addRow("order, one") << false << 1 << 0u << "s0";
        // The draw of 3 is there to show that order mode ignores it: s0 is played and not s3.
        QTest::addRow("order, five: the first") << false << 5 << 3u << "s0";
        QTest::addRow("rand, none: the draw of [0, 1) is past the end") << true << 0 << 0u << QString();
        QTest::addRow("rand, one") << true << 1 << 0u << "s0";
        QTest::addRow("rand, five: the drawn one") << true << 5 << 3u << "s3";
    }
    void playControl()
    {
        QFETCH(bool, rand);
        QFETCH(int, songs);
        QFETCH(quint32, draw);
        QFETCH(QString, played);
        // One step is enough because a newly opened queue starts in Order; the comparison that
        // follows checks the mode for both cases.
        if (rand)
            run.queue->changePlayModel();   // Order -> Rand
        QCOMPARE(run.queue->playModel(), rand ? MyPlayModel_e::Rand : MyPlayModel_e::Order);
        // The same pid as the queue's, other songs: the list is taken anew all the same.
        PlaylistEntity_c old = localList(2);
        // Gives the queue two songs under pid 200 before the list under test, also pid 200, is
        // played. A queue that compared only ids would keep these two.
        run.queue->set_slist(old, false);
        SongList songList(localList(songs));
        QList<quint32> bounds;
        // Records the bound asked for and returns the fixed draw, so the random choice can be
        // predicted. The lambda refers to locals of this test and must not stay installed after
        // it.
        PlaylistSongs::randomSource() = [&](quint32 bound) {
            bounds << bound;
            return draw;
        };
        QCOMPARE(songList.list->canPlay(), songs > 0);
        dbWait(songList.list->playTap());
        // Puts a real generator back before the checks, because a failing QCOMPARE returns from
        // the function at once and the lambda above would be left with dead references.
        PlaylistSongs::randomSource() = [](quint32 bound) { return MyGlobalUtil_c::random().bounded(bound); };
        QCOMPARE(run.queue->ssong().name, played);
        // The bound is at least 1. An empty list still draws from [0, 1), gets 0, and index 0 lies
        // past the end, so nothing is played; five songs draw from [0, 5) and 3 gives s3.
        if (rand)
            QCOMPARE(bounds, QList<quint32>{quint32(std::max(songs, 1))});
        // Shows that the queue took over the new songs: five, or one, in place of the two it held.
        // With an empty list nothing plays, and the queue's size is not checked.
        if (!played.isEmpty())
            QCOMPARE(run.queue->slist().song.size(), songs);
    }

    void tapPlaysOutsideEditMode()
    {
        SongList songList(localList(3));
        // The tap doesn't hand back anything to wait for, so the next line pumps until the song
        // has become current.
        songList.list->itemTap(1);
        QVERIFY(until([&] { return run.queue->ssong().name == QLatin1String("s1"); }));
        QVERIFY(songList.store->isSelected(1));
        songList.store->editOpen();
        songList.list->itemTap(2);
        // That a song is not played can't be waited for, so this gives a wrongly started one 100
        // ms to show up before the old song is compared.
        QTest::qWait(100);
        QCOMPARE(run.queue->ssong().name, QStringLiteral("s1"));
        // In edit mode the tap ticked row 2 and left the playing song alone.
        QCOMPARE(songList.store->checkIndexList(), QList<int>{2});
    }

    void songMenu_data()
    {
        // own chooses uid 7 or 8 for the playlist, and binder says whether a lyric sheet is
        // registered. In rows, the ids stand in menu order and a leading ~ marks a row that is
        // shown but dimmed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("bind");
        QTest::addColumn<bool>("binder");
        QTest::addColumn<bool>("addToOther");
        QTest::addColumn<int>("edit");      // -1 none, else MyListCtrlBtnState_e
        QTest::addColumn<bool>("remover");
        QTest::addColumn<QStringList>("rows");
        // The column is an int so that -1 can mean that the edit option is left unset, which no
        // state of the enum expresses.
        const int show = int(MyListCtrlBtnState_e::Show), disable = int(MyListCtrlBtnState_e::Disable);
        // Without a removal handler the remove row is still listed, only dimmed. The rows with
        // remover set to true show it enabled.
        QTest::addRow("Bili: its video, no download")
            << int(MySrcType_e::Bili) << false << false << false << false << -1 << false
            << QStringList{"play", "bili", "addToPlaylist", "~remove"};
        // Among the kinds tested, WebDAV and link songs get a download row, while local and Bili
        // songs get none.
        QTest::addRow("WebDAV: download")
            << int(MySrcType_e::Webdav) << false << false << false << false << -1 << false
            << QStringList{"play", "addToPlaylist", "download", "~remove"};
        QTest::addRow("local: no download")
            << int(MySrcType_e::Local) << false << false << false << false << -1 << true
            << QStringList{"play", "addToPlaylist", "remove"};
        QTest::addRow("own, binding, no lyric sheet: dimmed")
            << int(MySrcType_e::Local) << true << true << false << false << -1 << true
            << QStringList{"~bind", "play", "addToPlaylist", "remove"};
        QTest::addRow("own, binding, lyric sheet")
            << int(MySrcType_e::Local) << true << true << true << false << -1 << true
            << QStringList{"bind", "play", "addToPlaylist", "remove"};
        // Compare with the row before: ownership decides whether the bind row is there at all, and
        // the lyric sheet decides only whether it is enabled.
        QTest::addRow("other's, binding: none")
            << int(MySrcType_e::Local) << false << true << true << false << -1 << true
            << QStringList{"play", "addToPlaylist", "remove"};
        // Fixes the order when several options meet: edit and addToOther come between play and
        // addToPlaylist, and download comes before remove.
        QTest::addRow("edit shown, copy to others")
            << int(MySrcType_e::UrlLink) << true << false << false << true << show << true
            << QStringList{"play", "edit", "addToOther", "addToPlaylist", "download", "remove"};
        QTest::addRow("edit disabled")
            << int(MySrcType_e::UrlLink) << true << false << false << false << disable << true
            << QStringList{"play", "~edit", "addToPlaylist", "download", "remove"};
    }
    void songMenu()
    {
        QFETCH(int, kind);
        QFETCH(bool, own);
        QFETCH(bool, bind);
        QFETCH(bool, binder);
        QFETCH(bool, addToOther);
        QFETCH(int, edit);
        QFETCH(bool, remover);
        QFETCH(QStringList, rows);
        // The object's existence is what enables the bind row, so it is created only for the rows
        // that ask for it and then lives to the end of the test.
        std::optional<FakeLyricBinder> lyrics;
        if (binder)
            lyrics.emplace();
        PlaylistSongsOptions_c o;
        o.enable_itemBind = bind;
        o.enable_addToOther = addToOther;
        // The button pairs a state with a handler. The handler is present in the disabled case
        // too, so the dimmed row comes from the state and not from a missing function.
        if (edit >= 0)
            o.onItemEdit = MyListCtrlBtn_c<PlaylistSongsOptions_c::ItemEditFn>{MyListCtrlBtnState_e(edit),
                                                                                [](SongEntity_c, int) -> QCoro::Task<bool> { co_return true; }};
        if (remover)
            o.onItemRemoveDo = [](MySongListStore *, SongEntity_c, int) -> QCoro::Task<bool> { co_return true; };
        PlaylistEntity_c p = serviceList(own ? 7 : 8, 0);
        // The playlist is created with no songs and gets this single one, so row 0 is the song
        // whose kind is tested.
        p.setSongs(QList<SongEntity_c>{sourced(0, MySrcType_e(kind))});
        SongList songList(p, o);
        QCOMPARE(rowIds(songList.list->songMenuRows(0)), rows);
        // The caller's last say: no answer, no rows.
        PlaylistSongsOptions_c none;
        // This hook sees the finished rows last and may replace them. Returning nullopt suppresses
        // the whole menu, so openItemMenu reports false below.
        none.onItemMenuTap = [](const SongEntity_c &, int, MyListCtrlBase::MenuRows) { return std::nullopt; };
        SongList silent(p, none);
        QVERIFY(silent.list->songMenuRows(0).isEmpty());
        FakeListUi ui;
        QVERIFY(!silent.list->openItemMenu(0));
        QVERIFY(songList.list->openItemMenu(0));
        // Two menus were asked for and one was shown: the list without rows must not open an empty
        // menu.
        QCOMPARE(ui.menusShown, 1);
    }

    // The ticks start as 1, 2 and 4. Removing row 2 drops its own tick, leaves 1 and moves 4 up to
    // 3, which gives {1, 3}. With an answer of false the three ticks stay as they were.
    void removeFromSongMenu_data()
    {
        QTest::addColumn<bool>("handlerRemoves");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("checks");
        QTest::addRow("a handler that removes the row") << true << true << QList<int>{1, 3};
        QTest::addRow("a handler that leaves it to the list") << false << true << QList<int>{1, 3};
        QTest::addRow("an answer of false changes nothing here") << false << false << QList<int>{1, 2, 4};
    }
    void removeFromSongMenu()
    {
        QFETCH(bool, handlerRemoves);
        QFETCH(bool, answer);
        QFETCH(QList<int>, checks);
        PlaylistSongsOptions_c o;
        QStringList removed;
        // The handler refers to locals of the test. That holds because dbWait runs each removal to
        // its end before the test goes on.
        o.onItemRemoveDo = [&](MySongListStore *store, SongEntity_c song, int index) -> QCoro::Task<bool> {
            removed << song.name;
            // The row has to go exactly once, whoever removes it. If the list removed row 2 again
            // after the handler did, the tick at 3 would move on to 2 and the result would be {1,
            // 2}.
            if (handlerRemoves)
                store->removeAt({index});
            co_return answer;
        };
        o.removeTipTitle = QStringLiteral("移出");
        SongList songList(localList(6), o);
        songList.store->editOpen();
        songList.store->setCheckIndexList({1, 2, 4});
        FakeListUi ui;
        QVERIFY(dbWait(songList.list->removeItem(2)) == answer);
        QCOMPARE(removed, QStringList{"s2"});
        // The question's title is the option set above, and its text is the name of the song at
        // the row.
        QCOMPARE(ui.questions.value(0).title, QStringLiteral("移出"));
        QCOMPARE(ui.questions.value(0).text, QStringLiteral("s2"));
        QCOMPARE(songList.store->checkIndexList(), checks);
        // The list counts as changed only when the handler answered true. An answer of false tells
        // the list that there is nothing left for it to do or to mark.
        QCOMPARE(songList.store->isChange(), answer);
        // Declined: nothing runs.
        ui.confirm = false;
        // Emptied first, so a handler that ran in spite of the declined question would show up as
        // a new entry.
        removed.clear();
        dbWait(songList.list->removeItem(0));
        QVERIFY(removed.isEmpty());
    }

    void searchFilter()
    {
        // The samples cover a match in other letter case, a name shorter than the search text (ab
        // is found by abc), a match in the artist with an empty name, and a song that must not be
        // found although its artist is empty.
        const QList<SongEntity_c> songs{
            SongEntity_c{.sid = 1, .name = QStringLiteral("ABC Song")},
            SongEntity_c{.sid = 2, .name = QStringLiteral("ab")},
            SongEntity_c{.sid = 3, .name = QString(), .artist = QStringLiteral("xABCx")},
            SongEntity_c{.sid = 4, .name = QStringLiteral("xyz")},
        };
        // The search both returns its result and hands it to the callback; the two must agree.
        QList<qint64> handed;
        const QList<SongEntity_c> found = PlaylistSongs::searchSongs(songs, QStringLiteral("abc"),
                                                                     [&](const QList<SongEntity_c> &r) { handed = sidsOf(r); });
        QCOMPARE(sidsOf(found), (QList<qint64>{1, 2, 3}));
        QCOMPARE(handed, sidsOf(found));
        // An empty search text gives the input back as it is. isSharedWith checks that both lists
        // use the same data, so no copy of a long playlist is made.
        QVERIFY(PlaylistSongs::searchSongs(songs, QString()).isSharedWith(songs));

        // The list menu's search: a sheet over the playlist's songs, its list playing from it.
        FakeSongSheets sheets;
        PlaylistEntity_c p = localList(0);
        p.setSongs(songs);
        PlaylistSongsOptions_c o;
        // The answer doesn't matter here. The handler's presence is what enables the remove row,
        // and the result list inside the sheet must take that over from this list's options.
        o.onItemRemoveDo = [](MySongListStore *, SongEntity_c, int) -> QCoro::Task<bool> { co_return false; };
        SongList songList(p, o);
        QStringList shown;
        // The fake calls this while the sheet is open. The sheet is used only inside the callback,
        // and the names are copied out for the checks after it.
        sheets.onSearch = [&](SongSearchSheet *search) {
            auto *results = qobject_cast<PlaylistSongs *>(search->list());
            // Inside a lambda this macro returns from the lambda and not from the test. A failure
            // is still recorded, and shown stays empty.
            QVERIFY(results);
            QCOMPARE(results->playlist(), songList.playlist);
            QCOMPARE(rowIds(results->songMenuRows(0)), (QStringList{"play", "addToPlaylist", "remove"}));
            search->search(QStringLiteral("abc"));
            shown = pl::names(search->store()->list());
        };
        dbWait(songList.list->searchSheet());
        QCOMPARE(sheets.shown, QStringList{"搜索歌曲"});
        QCOMPARE(shown, (QStringList{"ABC Song", "ab", ""}));
        // The sheet filters its own store, so the playlist behind it still holds its four songs.
        QCOMPARE(songList.playlist->song.size(), 4);
    }

    void saveStoresOrStaysEditing()
    {
        // Own playlist of the service: the service refuses, edit mode stays with the items.
        PlaylistEntity_c p = serviceList(7, 0);
        // serviceList sets listC, but this test needs the list that user 7 owns on the fake
        // service, because the saved songs are read back from listA.
        p.pid = pl::listA;
        p.setSongs(QList<SongEntity_c>{testSong(0), testSong(1)});
        SongList songList(p);
        songList.store->editOpen();
        // The target counts positions before the row is taken out, so 2 in a list of two means
        // behind the last row: s0, s1 becomes s1, s0.
        QVERIFY(songList.store->moveItem(0, 2, true));
        // The error is limited to the route that stores a playlist's songs, so the refusal below
        // comes from the save itself.
        run.model->setMode(FakePlaylistService::Mode::Error5000, QStringLiteral("/api/playlist/set/list/songs"));
        QVERIFY(!dbWait(songList.list->onEditSaveDo()));
        QVERIFY(songList.store->isEditing());
        // The refused save must not roll the rows back. The next save sends this same order again
        // without a new edit.
        QCOMPARE(pl::names(songList.store->list()), (QStringList{"s1", "s0"}));
        run.model->setMode(FakePlaylistService::Mode::Normal);
        QVERIFY(dbWait(songList.list->onEditSaveDo()));
        QVERIFY(!songList.store->isEditing());
        QCOMPARE(run.serviceSongs(pl::listA), (QStringList{"s1", "s0"}));
        QCOMPARE(songList.playlist->song_num, 2);

        // A local playlist: its song row.
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), QList<SongEntity_c>{testSong(0)});
        SongList localSongs(local);
        localSongs.store->editOpen();
        // Position 1 lies behind the only song, so the new one is appended.
        localSongs.store->insertItems(1, {testSong(5)});
        QVERIFY(dbWait(localSongs.list->onEditSaveDo()));
        // Read back from the database and not from the store, which would show s5 even if nothing
        // had been written.
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), (QStringList{"s0", "s5"}));
    }

    // An empty url column means that no link is made. In the other rows the value has to end up as
    // one encoded path segment: a slash becomes %2F, a question mark %3F and a hash %23, so the
    // value can change neither the host nor the path's depth.
    void biliLink_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::addRow("an id") << "BV1xx411c7mD" << "https://www.bilibili.com/video/BV1xx411c7mD";
        QTest::addRow("slashes stay in the segment") << "BV1/../../x" << "https://www.bilibili.com/video/BV1%2F..%2F..%2Fx";
        QTest::addRow("query and fragment") << "a?b=c#d" << "https://www.bilibili.com/video/a%3Fb%3Dc%23d";
        QTest::addRow("another host") << "//evil.example/x" << "https://www.bilibili.com/video/%2F%2Fevil.example%2Fx";
        QTest::addRow("space and Chinese") << "a b 视频" << "https://www.bilibili.com/video/a%20b%20%E8%A7%86%E9%A2%91";
        // A dot segment can't be defused by encoding. Dots are unreserved characters, so URL
        // handling treats %2E like a plain dot and would still step up a level. Such values get no
        // link at all.
        QTest::addRow("dot-dot: none") << ".." << QString();
        QTest::addRow("dot: none") << "." << QString();
        QTest::addRow("empty: none") << "" << QString();
    }
    void biliLink()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        const std::optional<QUrl> made = PlaylistSongs::biliVideoUrl(value);
        // Compared in the fully encoded form, because the default text of a QUrl decodes some
        // escapes, such as those for Chinese letters, and would hide what is really sent.
        QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
        if (made) {
            QCOMPARE(made->host(), QStringLiteral("www.bilibili.com"));
            // One slash stands before video and one before the id. A third would mean that a slash
            // of the value had opened another segment.
            QCOMPARE(made->path(QUrl::FullyEncoded).count(u'/'), 2);
        }
        // The menu's entry asks first, then opens it.
        QList<QUrl> opened;
        // Kept so that the real opener can be put back at the end. The replacement writes to a
        // local list and would be left dangling after this function.
        const auto keep = PlaylistSongs::urlOpener();
        PlaylistSongs::urlOpener() = [&](const QUrl &u) { opened << u; };
        FakeListUi ui;
        SongList songList(localList(0));
        dbWait(songList.list->gotoBiliVideo(value));
        QCOMPARE(ui.questions.value(0).title, QStringLiteral("是否跳转到该B站视频?"));
        QCOMPARE(ui.questions.value(0).text, value);
        // The question appears even for a value that gives no link, as the two checks above show;
        // after a yes, nothing is opened in that case.
        QCOMPARE(opened.size(), made ? 1 : 0);
        // The count must stay where it was: a declined question opens nothing.
        ui.confirm = false;
        dbWait(songList.list->gotoBiliVideo(value));
        QCOMPARE(opened.size(), made ? 1 : 0);
        PlaylistSongs::urlOpener() = keep;
    }

    void addToPlayQueueAndDownload()
    {
        FakeListUi ui;
        FakeDownloads downloads;
        run.queue->set_slist(localList(2), false);
        SongList songList(localList(0), {});
        // Row 0 is the local song s7 and row 1 the link song s8. The queue already holds s0 and
        // s1, so neither is a duplicate at first.
        songList.store->update_list({sourced(7, MySrcType_e::Local), sourced(8, MySrcType_e::UrlLink)});
        // One song from its menu, twice: the second is a duplicate.
        const QList<MyListMenuRow_c> rows = songList.list->songMenuRows(0);
        // Looks the entry up by id, so the test doesn't depend on its place in the menu. Its
        // action runs twice on the same song.
        for (const MyListMenuRow_c &r : rows)
            if (r.id == QLatin1String("addToPlaylist")) {
                r.onTap();
                r.onTap();
            }
        QCOMPARE(ui.toasts, (QStringList{"[去重]已添加1首到播放列表", "[去重]已添加0首到播放列表"}));
        // Two songs were in the queue, the first tap added s7 and the second added none, which
        // makes three.
        QCOMPARE(run.queue->slist().song.size(), 3);
        // Batch entries without a check: edit mode opens, the toast, nothing else.
        ui.toasts.clear();
        // With nothing ticked, the entry opens edit mode so that the user can tick songs. The
        // download call after it finds edit mode open and still no tick, and shows its own toast.
        songList.list->addCheckedToPlaylist();
        songList.list->downloadChecked();
        QVERIFY(songList.store->isEditing());
        QCOMPARE(ui.toasts, (QStringList{"请选择要添加的歌曲", "请选择要下载的歌曲"}));
        QVERIFY(downloads.batches.isEmpty());
        // Both checked: only the link downloads.
        songList.store->setCheckIndexList({0, 1});
        // Both rows are ticked, but the local song needs no download and is left out, so a single
        // batch with s8 is handed over.
        songList.list->downloadChecked();
        QCOMPARE(downloads.batches, (QList<QStringList>{{"s8"}}));
    }

    void bindLyric()
    {
        FakeLyricBinder lyrics;
        PlaylistSongsOptions_c o;
        o.enable_itemBind = true;
        SongList songList(localList(2), o);
        // Makes row 1 the current song, so the first binding below hits the playing song and the
        // second one does not.
        dbWait(run.queue->play_ssong(*songList.playlist, songList.playlist->song.at(1), false));
        // Bindings are edits of the list. With edit mode open they stay in the store until a save,
        // which the last check of this test relies on.
        songList.store->editOpen();
        // A lyric of the service on the playing song: bound, reported, current at once.
        SongLyricChoice_c service{.lrcid = 42, .type = 200};
        // The binding part is what ends up in the song's lyric field. lrcid and type say which
        // kind of choice it was: 200 for a lyric of the service and 101 for a local file in this
        // test.
        service.binding.src = QStringLiteral("42");
        service.binding.info.type = MySrcType_e::MyId;
        lyrics.choice = service;
        dbWait(songList.list->bindLyric(1));
        QCOMPARE(songList.store->at(1).lyric.src, QStringLiteral("42"));
        QCOMPARE(lyrics.reports, QStringList{"42"});
        // The bound song is the one playing, so the lyric on display changes right away and not
        // only at the next play.
        QCOMPARE(lyrics.current, QStringList{"42"});
        QVERIFY(songList.store->isChange());
        // A local file on another song: only that song.
        SongLyricChoice_c file{.lrcid = 7, .type = 101, .srcInfoValue = QStringLiteral("/m/a.lrc")};
        file.binding.src = QStringLiteral("/m/a.lrc");
        file.binding.info.type = MySrcType_e::Local;
        lyrics.choice = file;
        dbWait(songList.list->bindLyric(0));
        QCOMPARE(songList.store->at(0).lyric.src, QStringLiteral("/m/a.lrc"));
        // Still the one entry from before: row 0 is not playing, so binding it leaves the
        // displayed lyric alone.
        QCOMPARE(lyrics.current, QStringList{"42"});
        QCOMPARE(PlaylistSongs::bindingText(songList.store->at(0).lyric), QStringLiteral("/m/a.lrc"));
        // The name part is given for a local file alone. The service binding on row 1 has no file,
        // so the next line expects an empty string.
        QCOMPARE(PlaylistSongs::bindingFileName(songList.store->at(0).lyric), QStringLiteral("a.lrc"));
        QCOMPARE(PlaylistSongs::bindingFileName(songList.store->at(1).lyric), QString());
        // A local file confirmed unchanged from a Local binding (the sheet's record made from a
        // path has lrcid -1): the binding stays.
        SongLyricChoice_c unchanged{.lrcid = -1, .type = 101, .srcInfoValue = QStringLiteral("/m/b.lrc")};
        unchanged.binding.src = QStringLiteral("/m/b.lrc");
        unchanged.binding.info.type = MySrcType_e::Local;
        lyrics.choice = unchanged;
        // Shows that lrcid -1 alone doesn't mean "no lyric". With type 101 and a source the choice
        // is still a binding and replaces a.lrc with b.lrc.
        dbWait(songList.list->bindLyric(0));
        QCOMPARE(songList.store->at(0).lyric.src, QStringLiteral("/m/b.lrc"));
        // No lyric: cleared; an unknown type changes nothing.
        lyrics.choice = SongLyricChoice_c{.lrcid = -1};
        // lrcid is -1 again, but this choice names neither type nor source, and so it clears the
        // binding.
        dbWait(songList.list->bindLyric(0));
        QCOMPARE(PlaylistSongs::bindingText(songList.store->at(0).lyric), QStringLiteral("未绑定"));
        // Type 5 is neither of the two kinds used above. The call answers false, so a caller can
        // tell that nothing was applied.
        QVERIFY(!songList.list->applyLyricChoice(1, SongLyricChoice_c{.lrcid = 3, .type = 5}));
        // Nothing is stored until the list is saved.
        QVERIFY(songList.playlist->song.at(1).lyric.src.isEmpty());
    }

    void sortThroughAutoSave()
    {
        FakeSongSheets sheets;
        // The stored order is s2, s0, s1. It differs from the descending order s2, s1, s0, so a
        // sort that did nothing would be noticed.
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), QList<SongEntity_c>{testSong(2), testSong(0), testSong(1)});
        PlaylistSongsOptions_c o;
        o.enableMenuEdit_sort = true;
        SongList songList(local, o);
        // Dismissed: nothing chosen, edit mode left again, nothing stored.
        QVERIFY(!dbWait(songList.list->sortSheet()));
        // Sorting opens edit mode by itself when the list is not being edited. After a dismissed
        // sheet it has to close it again, or the user would be left in a mode they never chose.
        QVERIFY(!songList.store->isEditing());
        QCOMPARE(sheets.shown, QStringList{"排序 0 0"});
        // Name, descending: sorted and saved at once.
        sheets.sortChoice = std::make_pair(int(MyLocalFileSortType_e::Name), int(MySortOrder_e::Desc));
        QVERIFY(dbWait(songList.list->sortSheet()));
        QVERIFY(!songList.store->isEditing());
        QCOMPARE(pl::names(songList.store->list()), (QStringList{"s2", "s1", "s0"}));
        // The stored row is checked besides the store, because sorting outside edit mode has to
        // save without a further step by the user.
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), (QStringList{"s2", "s1", "s0"}));
    }

    // ---- the songs page ----------------------------------------------------------------------

    void access_data()
    {
        // Owner 7 is the signed-in user. An access of 200 is public, 100 protected by a password
        // and 0 private; a state of 500 marks a list that can't be opened. In sent, "-" means no
        // request at all and an empty text means a request without a password.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<qint64>("state");
        QTest::addColumn<qint64>("access");
        QTest::addColumn<QString>("held");       // the password the record holds
        QTest::addColumn<QString>("typed");      // the prompt's answer ("-" leaves it)
        QTest::addColumn<QString>("dialog");     // the refusal shown, or ""
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<QString>("sent");       // the passwd sent ("-": no request)
        QTest::addColumn<int>("songs");
        QTest::addRow("not available") << true << qint64(8) << qint64(500) << qint64(200) << "" << "-"
                                       << "不允许访问该歌单内容" << false << "-" << 0;
        QTest::addRow("another's private") << true << qint64(8) << qint64(200) << qint64(0) << "" << "-"
                                           << "这是一个私有歌单，不允许他人访问" << false << "-" << 0;
        QTest::addRow("own private") << true << qint64(7) << qint64(200) << qint64(0) << "" << "-" << "" << false << "" << 1;
        QTest::addRow("protected, typed right") << true << qint64(8) << qint64(200) << qint64(100) << "" << "abcd"
                                                << "" << true << "abcd" << 1;
        // A wrong password is not a refusal with a dialog: the request goes out, the service gives
        // no songs and the page stays empty.
        QTest::addRow("protected, typed wrong: empty") << true << qint64(8) << qint64(200) << qint64(100) << "" << "zzzz"
                                                       << "" << true << "zzzz" << 0;
        // Leaving the prompt doesn't stop the load. The request is still sent, with an empty
        // password, and brings nothing.
        QTest::addRow("protected, left: empty password") << true << qint64(8) << qint64(200) << qint64(100) << "" << "-"
                                                         << "" << true << "" << 0;
        // A password already in the record is used as it is, so the user isn't asked again.
        QTest::addRow("protected, password held") << true << qint64(8) << qint64(200) << qint64(100) << "abcd" << "-"
                                                  << "" << false << "abcd" << 1;
        QTest::addRow("public") << true << qint64(8) << qint64(200) << qint64(200) << "" << "-" << "" << false << "" << 1;
        QTest::addRow("signed out, protected") << false << qint64(8) << qint64(200) << qint64(100) << "" << "abcd"
                                               << "" << true << "abcd" << 1;
    }
    void access()
    {
        QFETCH(bool, signedIn);
        QFETCH(qint64, owner);
        QFETCH(qint64, state);
        QFETCH(qint64, access);
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(QString, dialog);
        QFETCH(bool, prompted);
        QFETCH(QString, sent);
        QFETCH(int, songs);
        // init() has already opened a signed-in run, so the signed-out row has to open it again
        // before the service's list is set up.
        if (!signedIn)
            run.open(false);
        const qint64 pid = run.model->addList(owner, QStringLiteral("X"), pl::songsJson({QStringLiteral("x1")}));
        run.model->lists[pid].access = access;
        // The service knows the right password here, while the client's record below gets only
        // what the held column says. The two sides are separate and can disagree.
        run.model->lists[pid].passwd = QStringLiteral("abcd");
        run.model->lists[pid].state = state;
        PlaylistEntity_c p = SongListRun::record(pid, owner, QStringLiteral("X"));
        p.state = state;
        p.access = access;
        p.passwd = held;
        // Shared with the page, so the test can see what the page writes back: the password, the
        // songs and whether they are available.
        auto ref = std::make_shared<PlaylistEntity_c>(p);
        FakeListUi ui;
        bool askedForPassword = false;
        QString promptTitle;
        // Takes the place of the password dialog and notes that it was asked. It refers to locals,
        // which is why it is cleared at the end of the test.
        SongsPage::passwordPrompt() = [&](QString title, QString) -> QCoro::Task<std::optional<QString>> {
            askedForPassword = true;
            promptTitle = title;
            co_return typed == QLatin1String("-") ? std::nullopt : std::optional<QString>(typed);
        };
        SongsPage page;
        // Connected before the load starts, since a signal sent earlier would be missed.
        QSignalSpy refused(&page, &SongsPage::refused);
        // The page takes its playlist from the route's arguments, so they have to be set before
        // the controller's onInit starts the load.
        page.setArguments(QVariant::fromValue(ref));
        QCOMPARE(page.enableModify(), signedIn && owner == 7);
        // Drops requests made during the setup, so those found later come from this page.
        run.model->clearRequests();
        page.controller()->onInit();
        QVERIFY(until([&] { return !page.controller()->isAllShimmer() && !page.controller()->isReflush(); }));
        // Gives a late dialog, prompt or request time to appear, since some rows expect that none
        // does.
        QTest::qWait(100);
        QCOMPARE(refused.size(), dialog.isEmpty() ? 0 : 1);
        QCOMPARE(ui.questions.value(0).text, dialog);
        if (!dialog.isEmpty())
            QCOMPARE(ui.questions.value(0).title, QStringLiteral("拒绝访问"));
        QCOMPARE(askedForPassword, prompted);
        if (prompted)
            QCOMPARE(promptTitle, QStringLiteral("请输入访问密码"));
        const QList<FakeRequest> requests = run.svc->requestsTo(QStringLiteral("/api/playlist/get/list/songs"));
        // For a refused playlist the page decides from the record's state and access alone, and
        // the service isn't asked.
        if (sent == QLatin1String("-")) {
            QVERIFY(requests.isEmpty());
        } else {
            QVERIFY(until([&] { return !run.svc->requestsTo(QStringLiteral("/api/playlist/get/list/songs")).isEmpty(); }));
            const QStringList passwds = queryValues(run.svc->requestsTo(QStringLiteral("/api/playlist/get/list/songs")),
                                                    QStringLiteral("passwd"));
            // The password travels only for a protected playlist of someone else. For public and
            // own lists the field must be empty.
            QCOMPARE(passwds.value(0), access == 100 && owner != 7 ? sent : QString());
        }
        QVERIFY(until([&] { return page.controller()->count() == songs; }));
        // A wrong or missing password must not leave the record marked as loaded with an empty
        // list, or that would pass for the playlist's real content.
        if (access == 100 && songs == 0 && owner != 7) {
            QVERIFY(until([&] { return !ref->songAvailable; }));
            QVERIFY(ref->song.isEmpty());
        }
        // A typed password is kept in the record, even a wrong one such as zzzz. Leaving the
        // prompt keeps what was held before.
        QCOMPARE(ref->passwd, typed != QLatin1String("-") && prompted ? typed : held);
        SongsPage::passwordPrompt() = nullptr;
    }

    void memory_data()
    {
        QTest::addColumn<int>("type");   // SonglistAutoScrollType_e
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("target");  // -1 none
        // The three rows lie around the limit: 6 and 7 are too near the top to be worth a jump,
        // and 8 is the first that gives a scroll target. With the type None even 8 gives none.
        for (int row : {6, 7, 8}) {
            QTest::addRow("position %d", row) << int(SonglistAutoScrollType_e::Postion) << row << (row > 7 ? row : -1);
            QTest::addRow("song id %d", row) << int(SonglistAutoScrollType_e::Songsid) << row << (row > 7 ? row : -1);
            QTest::addRow("none %d", row) << int(SonglistAutoScrollType_e::None) << row << -1;
        }
    }
    void memory()
    {
        QFETCH(int, type);
        QFETCH(int, row);
        QFETCH(int, target);
        run.queue->setSonglistScrollType(SonglistAutoScrollType_e(type));
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"));
        local.setSongs(localList(20).song);
        dbWait(run.queue->localLists()->localDB_setSongs(local));
        // In song-id mode the remembered number is a song's sid and not a row. The test songs
        // count their sids from 100, so 108 has to be found again at row 8.
        const qint64 remembered = type == int(SonglistAutoScrollType_e::Songsid) ? 100 + row : row;
        run.queue->setSonglistScrollPostion({{QString::number(local.pid), remembered}});
        SongsPage page;
        page.setArguments(QVariant::fromValue(std::make_shared<PlaylistEntity_c>(local)));
        MyListScrollCtrl *scroll = page.controller()->scrollController();
        // No view exists in this test, so the controller is told that it is attached and how high
        // a row is, as a view would do.
        scroll->setAttached(true);
        scroll->setRowExtent(50);
        // Set up before onInit, because the request to scroll may come as soon as the songs are
        // there.
        QSignalSpy requests(scroll, &MyListScrollCtrl::scrollRequested);
        page.controller()->onInit();
        QVERIFY(until([&] { return page.controller()->count() == 20; }));
        QCOMPARE(page.scrollTarget().value_or(-1), target);
        // An expected request gets up to five seconds, while its absence is accepted after 300 ms,
        // which keeps those rows short.
        if (target >= 0)
            QVERIFY(requests.wait(5000));
        else
            QVERIFY(!requests.wait(300));

        // Reports at the end of a scroll (own playlist, positions kept): above 6 remembered,
        // else forgotten; the row 1100014 follows.
        if (type != int(SonglistAutoScrollType_e::Postion))
            return;
        // Row 9 is above the limit and is stored under the playlist's pid as text. The report of
        // row 6 afterwards has to remove the entry, not write a 6.
        page.reportFirstShown(9);
        QCOMPARE(run.queue->songlistScrollPostion().value(QString::number(local.pid)), 9);
        page.reportFirstShown(6);
        QVERIFY(!run.queue->songlistScrollPostion().contains(QString::number(local.pid)));
    }

    void closedMidLoad()
    {
        const qint64 pid = run.model->addList(8, QStringLiteral("slow"), pl::songsJson({QStringLiteral("z1"), QStringLiteral("z2")}));
        // Holds the answer back long enough for the page to be destroyed while its request is
        // still running.
        run.model->setDelay(QStringLiteral("/api/playlist/get/list/songs"), 400ms);
        auto ref = std::make_shared<PlaylistEntity_c>(SongListRun::record(pid, 8, QStringLiteral("slow")));
        {
            auto page = std::make_unique<SongsPage>();
            page->setArguments(QVariant::fromValue(ref));
            page->controller()->onInit();
            // Waits until the request has reached the service. Closing the page earlier would test
            // a load that never began.
            QVERIFY(until([&] { return !run.svc->requestsTo(QStringLiteral("/api/playlist/get/list/songs")).isEmpty(); }));
        }
        // The page is gone; its load ends and fills the record alone.
        QVERIFY(until([&] { return ref->songAvailable; }));
        // The record outlives the page through ref, so the running load may finish and fill it,
        // but it must not touch the page any more.
        QCOMPARE(pl::names(ref->song), (QStringList{"z1", "z2"}));
    }

    void removalsSaveAtOnce()
    {
        FakeListUi ui;
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), localList(5).song);
        SongsPage page;
        page.setArguments(QVariant::fromValue(std::make_shared<PlaylistEntity_c>(local)));
        page.controller()->onInit();
        QVERIFY(until([&] { return page.controller()->count() == 5; }));
        // One from its menu (edit mode): saved, edit mode left.
        page.controller()->editOpen();
        // The answer is false although the song is gone. The page's handler removes and saves by
        // itself, and its false tells the list to change nothing further.
        QVERIFY(!dbWait(page.songList()->removeItem(1)));
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), (QStringList{"s0", "s2", "s3", "s4"}));
        QVERIFY(!page.controller()->isEditing());
        // The checked ones through the kit's removal.
        page.controller()->editOpen();
        // The rows are now s0, s2, s3, s4, so the ticks at 0 and 2 mean s0 and s3, which leaves s2
        // and s4.
        page.controller()->setCheckIndexList({0, 2});
        QVERIFY(!dbWait(page.songList()->onRemoveTapDo()));   // the page's removal does the rest
        // The save goes on after the call has returned, so the end of edit mode is waited for
        // before the stored songs are read.
        QVERIFY(until([&] { return !page.controller()->isEditing(); }));
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), (QStringList{"s2", "s4"}));
    }

    void customSongAndAddMusic()
    {
        FakeSongSheets sheets;
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), QList<SongEntity_c>{testSong(0)});
        SongsPage page;
        page.setArguments(QVariant::fromValue(std::make_shared<PlaylistEntity_c>(local)));
        page.controller()->onInit();
        QVERIFY(until([&] { return page.controller()->count() == 1; }));
        // The rows of the sheet by the plugin switches (all off here).
        sheets.addMusicChoice = QStringLiteral("custom");
        // Started but not awaited yet: it stops at the song form, and the test has to answer that
        // form before the task can end.
        QCoro::Task<bool> adding = page.showAddMusic();
        // The song form answers a song.
        QVERIFY(until([] { return MyRoute_c::currentRoute() == QLatin1String("/playlist/addsong"); }));
        SongEntity_c song = testSong(9);
        song.sid = 100;   // taken: the list gives it a free one
        // Going back with a value is how the form answers. It resumes the waiting task with this
        // song.
        MyRoute_c::back(QVariant::fromValue(song));
        QVERIFY(dbWait(std::move(adding)));
        QCOMPARE(pl::names(sheets.addMusicRows.isEmpty() ? QList<SongEntity_c>() : QList<SongEntity_c>()), QStringList());
        QStringList ids;
        // Collects the ids of the rows the sheet was opened with. With the plugins off, just the
        // local import and the custom song are left.
        for (const AddMusicRow_c &r : sheets.addMusicRows)
            ids << r.id;
        QCOMPARE(ids, (QStringList{"local", "custom"}));
        QCOMPARE(pl::names(page.controller()->list()), (QStringList{"s9", "s0"}));
        // s0 already has sid 100, and two songs of one playlist must not share an id, so the added
        // song gets another.
        QVERIFY(page.controller()->at(0).sid != 100);
        QVERIFY(!page.controller()->isEditing());
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), (QStringList{"s9", "s0"}));
        // The form left without a song: nothing changes.
        QCoro::Task<bool> again = SongsPage::onAddTap(page.controller());
        QVERIFY(until([] { return MyRoute_c::currentRoute() == QLatin1String("/playlist/addsong"); }));
        // Going back without a value means that the form was left. The task answers false and the
        // list keeps its two songs.
        MyRoute_c::back();
        QVERIFY(!dbWait(std::move(again)));
        QCOMPARE(page.controller()->count(), 2);
    }

    void history()
    {
        QList<HistorySongEntityDB> rows;
        // 120 entries are more than the page shows. Each write is awaited before the next, so the
        // order in which they were stored is certain.
        for (int i = 0; i < 120; ++i) {
            HistorySongEntityDB row;
            row.updateData(SongEntity_c{.sid = 5000 + i, .name = QStringLiteral("h%1").arg(i)});
            dbWait(run.db->historySong->sets(row));
        }
        const QList<SongEntity_c> songs = dbWait(HistorySongsPage::load_historySongs());
        QCOMPARE(songs.size(), 100);
        // The newest comes first and the list stops at 100 entries: h119 down to h20.
        QCOMPARE(songs.first().name, QStringLiteral("h119"));
        QCOMPARE(songs.last().name, QStringLiteral("h20"));
        // The songs get new ids by their position, 0 to 99, in place of the stored 5000 and up.
        for (int i = 0; i < songs.size(); ++i)
            QCOMPARE(songs.at(i).sid, qint64(i));
        PlaylistEntity_c pseudo;
        pseudo.pid = PlaylistEntity_c::historyPid;
        pseudo.type = 102;
        // The history can also be loaded as a playlist through the queue, with its reserved pid
        // and type 102, and must give the same songs.
        QCOMPARE(dbWait(run.queue->load_playList_song(pseudo)).value(), songs);
        // The page: shimmer until the first read, no row marked even when it plays.
        HistorySongsPage page;
        QVERIFY(page.controller()->isAllShimmer());
        page.shown();
        QVERIFY(until([&] { return page.controller()->count() == 100; }));
        QVERIFY(!page.controller()->isAllShimmer());
        dbWait(run.queue->play_ssong(*page.playlist(), page.controller()->at(0), false));
        // Unlike in an ordinary song list, the playing song's row is not marked here, though it
        // was started from this very row.
        QVERIFY(!page.controller()->isSelected(0));
        QCOMPARE(page.songList()->editCancelState(), int(MyListCtrlBtnState_e::Hide));
    }

    // ---- playlist lists ----------------------------------------------------------------------

    void rowActionsTagsTaps()
    {
        using A = PlayListsDetail::RowAction;
        const PlaylistEntity_c own = SongListRun::record(pl::listA, 7, QStringLiteral("A"));
        const PlaylistEntity_c other = SongListRun::record(pl::listC, 8, QStringLiteral("C"));
        PlaylistEntity_c local = SongListRun::record(200, 0, QStringLiteral("L"));
        // Type 101 makes the playlist local. Its uid is 0, so the menu it gets below can't come
        // from ownership.
        local.type = 101;
        QCOMPARE(PlayListsDetail::rowAction(own, false), A::Menu);
        QCOMPARE(PlayListsDetail::rowAction(other, false), A::Star);
        QCOMPARE(PlayListsDetail::rowAction(local, false), A::Menu);
        // With the second argument true no action is offered, not even for an own playlist.
        QCOMPARE(PlayListsDetail::rowAction(own, true), A::None);
        run.open(false);
        // Once signed out, nobody owns the playlist, so the own list is treated like another
        // user's. A local one keeps its menu, because it doesn't depend on an account.
        QCOMPARE(PlayListsDetail::rowAction(own, false), A::Star);
        QCOMPARE(PlayListsDetail::rowAction(local, false), A::Menu);
        run.open(true);

        QCOMPARE(PlayListsDetail::accessText(200).value(), QStringLiteral("公开"));
        QCOMPARE(PlayListsDetail::accessText(100).value(), QStringLiteral("保护"));
        QCOMPARE(PlayListsDetail::accessText(0).value(), QStringLiteral("私密"));
        // An unknown access value gives no tag instead of a wrong one. In the same way a listen
        // count of -1 gives no text, while a real 0 is shown.
        QVERIFY(!PlayListsDetail::accessText(5));
        QVERIFY(!PlayListsDetail::listenNumText(-1));
        QCOMPARE(PlayListsDetail::listenNumText(0).value(), QStringLiteral("0"));
        // Large counts are shown in units of ten thousand: 123456 is 12.3456 of them, cut to one
        // decimal.
        QCOMPARE(PlayListsDetail::songNumText(123456), QStringLiteral("12.3万"));
        PlaylistEntity_c lost = other;
        lost.state = 404;
        QCOMPARE(MyPlaylistListItem_c{lost}.name(), QStringLiteral("[歌单走丢了~]"));
        QVERIFY(MyPlaylistListItem_c{lost}.icon().endsWith(QStringLiteral("images/music_disable.png")));

        // Taps: editing does nothing; a lost playlist toasts; another's private asks; open ones open.
        FakeListUi ui;
        MyPlaylistListStore editing;
        editing.editOpen();
        // The editing store comes first, so the single toast checked below also proves that this
        // tap did nothing. The later taps pass no store, which counts as not editing.
        PlayListsDetail::playlist_onItemTap(&editing, other);
        PlayListsDetail::playlist_onItemTap(nullptr, lost);
        QCOMPARE(ui.toasts, QStringList{"不允许访问该歌单内容"});
        PlaylistEntity_c privateOther = other;
        privateOther.access = 0;
        PlayListsDetail::playlist_onItemTap(nullptr, privateOther);
        QVERIFY(until([&] { return ui.questions.size() == 1; }));
        QCOMPARE(ui.questions.value(0).title, QStringLiteral("拒绝访问"));
        // A private playlist of someone else is refused before any page opens, so the route has
        // not moved.
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/"));
        PlaylistEntity_c protectedOther = other;
        protectedOther.access = 100;
        PlayListsDetail::playlist_onItemTap(nullptr, protectedOther);
        // A protected playlist does open. Its password is asked for on the songs page, as the
        // access test shows.
        QVERIFY(until([] { return MyRoute_c::currentRoute() == QLatin1String("/songs"); }));
        QCOMPARE(PlaylistRoutes::playlistOf(MyNavigator_c::instance()->arguments())->pid, pl::listC);
    }

    void starTap()
    {
        dbWait(run.queue->userLists()->load_playlist_star());
        MyPlaylistListStore store({SongListRun::record(pl::listC, 8, QStringLiteral("C"))});
        PlayListsDetail detail(&store);
        detail.init();
        QList<PlaylistEntity_c> items = store.list();
        // Marks the playlists of this copied list that the user has starred. The store holds its
        // own items, so the marked copies have to be put back into it.
        run.queue->userLists()->resetPlaylist_isstar(items);
        store.update_list(items);
        QVERIFY(store.at(0).isstar);
        // The result says that the service took the change, in both directions: the first tap
        // removes the star and the second sets it again.
        QVERIFY(dbWait(detail.starTap(0)));
        QVERIFY(!store.at(0).isstar);
        QVERIFY(dbWait(detail.starTap(0)));
        QVERIFY(store.at(0).isstar);
    }

    void groupRemoval_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");   // FakePlaylistService::Mode
        // Rows 0 and 2 of three are removed, so after a success just the middle one is left. When
        // the service refuses or can't be reached, all three must still be there.
        QTest::addColumn<QStringList>("left");
        using M = FakePlaylistService::Mode;
        QTest::addRow("mine, 2000") << int(PlayListContentType_e::Mine) << int(M::Normal) << QStringList{"B"};
        QTest::addRow("mine, 5000") << int(PlayListContentType_e::Mine) << int(M::Error5000) << QStringList{"A", "B", "D"};
        QTest::addRow("mine, unreachable") << int(PlayListContentType_e::Mine) << int(M::Unreachable) << QStringList{"A", "B", "D"};
        QTest::addRow("star, 2000") << int(PlayListContentType_e::Star) << int(M::Normal) << QStringList{"E"};
        QTest::addRow("star, 5000") << int(PlayListContentType_e::Star) << int(M::Error5000) << QStringList{"C", "E", "F"};
        QTest::addRow("local") << int(PlayListContentType_e::Local) << int(M::Normal) << QStringList{"L2"};
    }
    void groupRemoval()
    {
        QFETCH(int, group);
        QFETCH(int, mode);
        QFETCH(QStringList, left);
        const auto g = PlayListContentType_e(group);
        // Three in each group: indices 0 and 2 are checked, plus 1 (the checks must not survive).
        const qint64 d = run.model->addList(7, QStringLiteral("D"));
        const qint64 e = run.model->addList(8, QStringLiteral("E"));
        const qint64 f = run.model->addList(8, QStringLiteral("F"));
        // The user's starred lists are then C, E and F, and with D the created ones are A, B and
        // D, so each group has three.
        run.model->users[7].starred << e << f;
        for (const QString &n : {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")})
            run.makeLocal(n);
        // groupLists reads what the queue has loaded, so the three groups are loaded before the
        // store is filled.
        dbWait(run.queue->userLists()->load_playList_create());
        dbWait(run.queue->userLists()->load_playlist_star());
        dbWait(run.queue->localDB_getList());
        MyPlaylistListStore store(PlayListsDetail::groupLists(g));
        QCOMPARE(store.count(), 3);
        // Taken before the removal, because afterwards the rows no longer lead to these pids.
        const qint64 first = store.at(0).pid, third = store.at(2).pid;
        Q_UNUSED(d);
        store.editOpen();
        store.setCheckIndexList({0, 2, 1});
        run.model->setMode(FakePlaylistService::Mode(mode));
        run.model->clearRequests();
        // The answer is false in each case, also after a success, so it can't be used to tell
        // whether the playlists were removed.
        QVERIFY(!dbWait(PlayListsDetail::playlist_onRemoveTap(g, &store, {0, 2})));
        run.model->setMode(FakePlaylistService::Mode::Normal);
        // One after the other, the last first.
        const QString route = g == PlayListContentType_e::Mine ? QStringLiteral("/api/playlist/remove/create/list")
                                                               : QStringLiteral("/api/playlist/remove/star/list");
        // Row 2 is removed before row 0, so the smaller index still points at the same playlist
        // when its turn comes. Local lists need no service, and an unreachable service has no
        // requests to compare.
        if (g != PlayListContentType_e::Local && mode != int(FakePlaylistService::Mode::Unreachable))
            QCOMPARE(queryValues(run.svc->requestsTo(route), QStringLiteral("pid")),
                     (QStringList{QString::number(third), QString::number(first)}));
        QTest::qWait(200);   // the reloads the service calls start
        // The service's groups are read again after the reload. The local store is left as it is,
        // so there the removal itself must have taken the rows out.
        if (g != PlayListContentType_e::Local)
            store.update_list(PlayListsDetail::groupLists(g));
        QCOMPARE(pl::names(store.list()), left);
        QVERIFY(store.checkIndexList().isEmpty());
    }

    void groupOrder_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("saved");
        using M = FakePlaylistService::Mode;
        QTest::addRow("mine, 2000") << int(PlayListContentType_e::Mine) << int(M::Normal) << true;
        QTest::addRow("mine, 5000") << int(PlayListContentType_e::Mine) << int(M::Error5000) << false;
        QTest::addRow("mine, unreachable") << int(PlayListContentType_e::Mine) << int(M::Unreachable) << false;
        QTest::addRow("star, 2000") << int(PlayListContentType_e::Star) << int(M::Normal) << true;
        QTest::addRow("star, unreachable") << int(PlayListContentType_e::Star) << int(M::Unreachable) << false;
        QTest::addRow("local") << int(PlayListContentType_e::Local) << int(M::Normal) << true;
    }
    void groupOrder()
    {
        QFETCH(int, group);
        QFETCH(int, mode);
        QFETCH(bool, saved);
        const auto g = PlayListContentType_e(group);
        // Gives the star group a second playlist, since with one alone reversing would change
        // nothing.
        run.model->users[7].starred << run.model->addList(8, QStringLiteral("E"));
        run.makeLocal(QStringLiteral("L1"));
        run.makeLocal(QStringLiteral("L2"));
        dbWait(run.queue->userLists()->load_playList_create());
        dbWait(run.queue->userLists()->load_playlist_star());
        dbWait(run.queue->localDB_getList());
        QList<PlaylistEntity_c> lists = PlayListsDetail::groupLists(g);
        QCOMPARE(lists.size(), 2);
        std::reverse(lists.begin(), lists.end());
        run.model->setMode(FakePlaylistService::Mode(mode));
        QCOMPARE(dbWait(PlayListsDetail::playlist_onEditSave(g, lists)), saved);
        run.model->setMode(FakePlaylistService::Mode::Normal);
        // The groups are read again, so this checks that the new order arrived in the queue's
        // lists and not just that the call answered true.
        if (saved)
            QCOMPARE(pl::names(PlayListsDetail::groupLists(g)), pl::names(lists));
    }

    // ---- sheets ------------------------------------------------------------------------------

    void copy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("dedup");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("rows");   // the target's songs after
        const QStringList fail{"loading: 正在复制...", "error: 添加失败"};
        // The target holds s0 and s9. Of s0, s1 and s2 the first is already there, so two are
        // added, in front of the old songs.
        QTest::addRow("local with songs, dedup") << "local" << true << true
                                                << QStringList{"loading: 正在复制...", "success: [去重]成功添加2首"}
                                                << QStringList{"s1", "s2", "s0", "s9"};
        // Without the check s0 goes in a second time and the count says three.
        QTest::addRow("local with songs, no dedup") << "local" << false << true
                                                   << QStringList{"loading: 正在复制...", "success: 成功添加3首"}
                                                   << QStringList{"s0", "s1", "s2", "s0", "s9"};
        QTest::addRow("local without a song row") << "localNew" << true << true
                                                 << QStringList{"loading: 正在复制...", "success: [去重]成功添加3首"}
                                                 << QStringList{"s0", "s1", "s2"};
        // Songs that can't be read are not treated as an empty list, because saving the copy would
        // then overwrite the row. The copy fails instead.
        QTest::addRow("local whose songs cannot be read") << "localBad" << true << false << fail << QStringList();
        QTest::addRow("own on the service") << "own" << true << true
                                           << QStringList{"loading: 正在复制...", "success: [去重]成功添加3首"}
                                           << QStringList{"s0", "s1", "s2", "a1"};
        // Two errors follow each other: first the reason, then the general message that the copy
        // failed. The target keeps its own songs.
        QTest::addRow("another's") << "other" << true << false
                                  << QStringList{"loading: 正在复制...", "error: 不可以选择这个歌单", "error: 添加失败"}
                                  << QStringList{"c1"};
        // The same playlist that takes the copy when its owner is signed in is refused here,
        // because without an account it belongs to nobody.
        QTest::addRow("signed out") << "signedOut" << true << false
                                   << QStringList{"loading: 正在复制...", "error: 不可以选择这个歌单", "error: 添加失败"}
                                   << QStringList{"a1"};
    }
    void copy()
    {
        QFETCH(QString, target);
        QFETCH(bool, dedup);
        QFETCH(bool, result);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, rows);
        if (target == QLatin1String("signedOut"))
            run.open(false);
        FakeSongSheets sheets;
        const QList<SongEntity_c> songs{testSong(0), testSong(1), testSong(2)};
        PlaylistEntity_c chosen;
        if (target == QLatin1String("local")) {
            chosen = run.makeLocal(QStringLiteral("L"), QList<SongEntity_c>{testSong(0), testSong(9)});
        } else if (target == QLatin1String("localNew")) {
            chosen = run.makeLocal(QStringLiteral("L"));
        } else if (target == QLatin1String("localBad")) {
            chosen = run.makeLocal(QStringLiteral("L"));
            // Writes a song row whose text is no JSON, so the playlist has a row but its songs
            // can't be loaded.
            SongEntityDB bad = SongEntityDB::fromCreate(QStringLiteral("not json"), chosen.pid);
            dbWait(run.db->song->sets(bad));
        } else if (target == QLatin1String("own") || target == QLatin1String("signedOut")) {
            chosen = SongListRun::record(pl::listA, 7, QStringLiteral("A"));
        } else {
            chosen = SongListRun::record(pl::listC, 8, QStringLiteral("C"));
        }
        // The chosen record comes without songs, as from a list of playlists. The copy has to load
        // the target's songs itself before it adds to them.
        chosen.songAvailable = false;
        chosen.song.clear();
        sheets.pick = chosen;
        sheets.onPick = [&](MyObj_c<bool> &d) {
            // The holder passed to the sheet carries the dedup switch both ways: it arrives
            // switched on, and what stands in it after the sheet is what the copy uses.
            QCOMPARE(d.value.value_or(false), true);   // the row starts on
            d.value = dedup;
        };
        QCOMPARE(dbWait(SongBottomSheet::showAppendSongToList(songs)), result);
        QCOMPARE(sheets.shown, QStringList{"(3)添加到..."});
        QCOMPARE(sheets.toasts, toasts);
        if (chosen.type == 101) {
            const std::optional<QList<SongEntity_c>> stored = run.storedSongs(chosen.pid);
            // The unreadable row must still be unreadable, which shows that the failed copy wrote
            // nothing over it.
            if (target == QLatin1String("localBad"))
                QVERIFY(!stored);
            else
                QCOMPARE(pl::names(stored.value()), rows);
        } else {
            QCOMPARE(run.serviceSongs(chosen.pid), rows);
        }
        // Nothing chosen: false, nothing shown.
        sheets.pick.reset();
        sheets.toasts.clear();
        QVERIFY(!dbWait(SongBottomSheet::showAppendSongToList(songs)));
        QVERIFY(sheets.toasts.isEmpty());
    }

    // A local playlist's songs as its page and the copy load them: its song row; an empty list
    // while it was never saved (so its page holds its songs from the start); none once the
    // playlist is deleted, record and all.
    void localSongsAsStored_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("songs");   // "<none>": nothing loaded
        QTest::addRow("saved") << "saved" << QStringList{"s0", "s1"};
        QTest::addRow("never saved") << "new" << QStringList();
        QTest::addRow("deleted") << "deleted" << QStringList{"<none>"};
    }
    void localSongsAsStored()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, songs);
        const PlaylistEntity_c made = state == u"saved" ? run.makeLocal(QStringLiteral("L"), localList(2).song)
                                                        : run.makeLocal(QStringLiteral("L"));
        if (state == u"deleted")
            QVERIFY(dbWait(run.queue->localLists()->localDB_removeList(made.pid)));
        // Makes the record as a list of playlists would hold it, with the song count but without
        // songs and marked as not loaded, so the songs have to come from the database.
        PlaylistEntity_c listed = made.copyWith(QList<SongEntity_c>(), false, made.song_num);
        const std::optional<QList<SongEntity_c>> loaded = dbWait(run.queue->load_playList_song(listed));
        QCOMPARE(loaded ? pl::names(*loaded) : QStringList{QStringLiteral("<none>")}, songs);
        // The record is marked as loaded whenever a list came back, also an empty one, and stays
        // unmarked for the deleted playlist.
        QCOMPARE(listed.songAvailable, loaded.has_value());
    }

    // A copy into a playlist whose songs page is open: the page copying its own checked song to
    // itself (in edit mode), or another playlist's page above it, while it is in edit mode or not.
    // The page shows the copy at once, and removing another song there (saved at once) keeps the
    // copy stored.
    void copyIntoOpenPage_data()
    {
        QTest::addColumn<bool>("fromAbove");   // copied from another playlist's page over this one
        QTest::addColumn<bool>("editing");     // this page in edit mode meanwhile
        QTest::addRow("from the page itself") << false << true;
        QTest::addRow("from a page above, this one editing") << true << true;
        QTest::addRow("from a page above") << true << false;
    }
    void copyIntoOpenPage()
    {
        QFETCH(bool, fromAbove);
        QFETCH(bool, editing);
        FakeSongSheets sheets;
        FakeListUi ui;
        const PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), localList(5).song);
        // Each page gets a record of its own and not a shared one. A copy made from the other page
        // can therefore not reach this page by way of a common record.
        const auto open = [](SongsPage &page, const PlaylistEntity_c &playlist, int songs) {
            page.setArguments(QVariant::fromValue(std::make_shared<PlaylistEntity_c>(playlist)));
            page.controller()->onInit();
            return until([&] { return page.controller()->count() == songs; });
        };
        SongsPage page;
        QVERIFY(open(page, local, 5));
        if (editing)
            page.controller()->editOpen();
        SongsPage above;
        // The page copied from: this page itself, or the one above it that shows another playlist
        // with s7 alone.
        SongsPage *from = &page;
        QString copied = QStringLiteral("s1");
        if (fromAbove) {
            QVERIFY(open(above, run.makeLocal(QStringLiteral("O"), QList<SongEntity_c>{testSong(7)}), 1));
            from = &above;
            copied = QStringLiteral("s7");
        }
        from->controller()->editOpen();
        // Row 0 is s7 on the page above, and row 1 is s1 on this page.
        from->controller()->setCheckIndexList({fromAbove ? 0 : 1});
        PlaylistEntity_c picked = local;   // the pick sheet's copy
        picked.songAvailable = false;
        picked.song.clear();
        sheets.pick = picked;
        // Dedup is switched off, since otherwise the page's own s1 would be skipped as already
        // present and nothing would be copied.
        sheets.onPick = [](MyObj_c<bool> &d) { d.value = false; };
        dbWait(from->songList()->addCheckedToOther());
        QCOMPARE(sheets.toasts.value(sheets.toasts.size() - 1), QStringLiteral("success: 成功添加1首"));
        // The copy goes to the front. When the page copies its own s1, that name then stands in
        // the list twice.
        const QStringList withCopy{copied, "s0", "s1", "s2", "s3", "s4"};
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), withCopy);
        QCOMPARE(pl::names(page.controller()->list()), withCopy);
        QCOMPARE(page.songNum(), 6);

        // Another song removed there: saved at once, with the copy.
        if (!page.controller()->isEditing())
            page.controller()->editOpen();
        // The copy at the front moved the old rows down by one, so s3 is now at 4 and no longer at
        // 3.
        page.controller()->setCheckIndexList({4});   // s3
        QVERIFY(!dbWait(page.songList()->onRemoveTapDo()));
        QVERIFY(until([&] { return !page.controller()->isEditing(); }));
        // The copy has to be in this save as well. A page that still worked on its old five songs
        // would write them back and lose it.
        const QStringList removed{copied, "s0", "s1", "s2", "s4"};
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), removed);
        QCOMPARE(pl::names(page.controller()->list()), removed);
    }

    void autoSave_data()
    {
        // If edit mode was already open, neither a save nor a cancel may happen, because the
        // user's own session goes on. If not, the list is saved when the action answers true or
        // has changed something, and cancelled otherwise.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("changes");   // the action marks the list changed
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("cancels");
        QTest::addRow("editing, true") << true << true << false << 0 << 0;
        QTest::addRow("editing, false") << true << false << false << 0 << 0;
        QTest::addRow("editing, changed") << true << false << true << 0 << 0;
        QTest::addRow("not editing, true") << false << true << false << 1 << 0;
        QTest::addRow("not editing, false") << false << false << false << 0 << 1;
        QTest::addRow("not editing, changed, false") << false << false << true << 1 << 0;
    }
    void autoSave()
    {
        QFETCH(bool, editing);
        QFETCH(bool, answer);
        QFETCH(bool, changes);
        QFETCH(int, saves);
        QFETCH(int, cancels);
        MySongListStore store({testSong(0)});
        int saved = 0, cancelled = 0;
        // Stays true only if the store was marked as changed at each save. In the row "not
        // editing, true" the action marks nothing, so autoSave has to set the mark itself.
        bool savedChanged = true;
        store.onEditSaveDoFun = [&]() -> QCoro::Task<bool> {
            ++saved;
            savedChanged = savedChanged && store.isChange();
            co_return true;
        };
        store.onEditCancleDoFun = [&]() -> QCoro::Task<bool> {
            ++cancelled;
            co_return true;
        };
        if (editing)
            store.editOpen();
        const bool r = dbWait(SongBottomSheet::autoSave(&store, [&]() -> QCoro::Task<bool> {
            // Behaves like an action that edits the list and still answers false, which must lead
            // to a save and not throw the edit away.
            if (changes) {
                store.editOpen();
                store.setEditChange(true);
            }
            co_return answer;
        }));
        // The result is the action's own answer, whatever the save or the cancel returned.
        QCOMPARE(r, answer);
        QCOMPARE(saved, saves);
        QVERIFY(savedChanged);   // saved as a change
        QCOMPARE(cancelled, cancels);
    }

    void addMusicRows_data()
    {
        // The first and the last row don't depend on a switch. Cloud and WebDAV add one row each
        // and Bilibili adds four, in a fixed order.
        QTest::addColumn<bool>("bili");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("webdav");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("all off") << false << false << false << QStringList{"local", "custom"};
        QTest::addRow("Bilibili") << true << false << false
                                  << QStringList{"local", "biliVideos", "biliMulti", "biliStar", "biliUp", "custom"};
        QTest::addRow("cloud and WebDAV") << false << true << true << QStringList{"local", "cloud", "webdav", "custom"};
        QTest::addRow("all on") << true << true << true
                                << QStringList{"local", "cloud", "webdav", "biliVideos", "biliMulti", "biliStar", "biliUp", "custom"};
    }
    void addMusicRows()
    {
        QFETCH(bool, bili);
        QFETCH(bool, cloud);
        QFETCH(bool, webdav);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const AddMusicRow_c &r : SongBottomSheet::addMusicRows(bili, cloud, webdav))
            got << r.id;
        QCOMPARE(got, ids);
        const QList<AddMusicRow_c> rows = SongBottomSheet::addMusicRows(true, true, true);
        QCOMPARE(rows.first().title, QStringLiteral("批量导入本地歌曲"));
        QCOMPARE(rows.last().subtitle, QStringLiteral("自定义歌曲的音源和信息"));
    }

    void importFromPickers_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("dedup");
        QTest::addRow("local, not editing, dedup") << "local" << false << true;
        QTest::addRow("local, editing, no dedup") << "local" << true << false;
        QTest::addRow("cloud, not editing, no dedup") << "cloud" << false << false;
        QTest::addRow("webdav, editing, dedup") << "webdav" << true << true;
    }
    void importFromPickers()
    {
        QFETCH(QString, picker);
        QFETCH(bool, editing);
        QFETCH(bool, dedup);
        FakeSongSheets sheets;
        FakeListUi ui;
        // s0 is also in the playlist already, so the four picked songs add three with dedup and
        // four without.
        const QList<SongEntity_c> picked{testSong(0), testSong(3), testSong(4), testSong(5)};
        bool startedOn = true;
        // Serves for both remote pickers. It checks that the dedup switch arrives switched on and
        // then sets it as the user would, before it answers the songs.
        auto fakePicker = [&](std::shared_ptr<MyObj_c<bool>> d) -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
            startedOn = startedOn && d->value.value_or(false);
            d->value = dedup;
            co_return picked;
        };
        // These hooks are static and refer to locals of this test, so both are cleared once the
        // import has been checked.
        SongPickers_c::musicCloud() = fakePicker;
        SongPickers_c::webdav() = fakePicker;
        // The local import runs the real selection logic with its sheet replaced: the songs are
        // tapped and confirmed as a user would do it.
        sheets.onSelect = [&](SongSelectCtrl *select) {
            QVERIFY(select->multiple());
            QVERIFY(select->enableCheckDoDedup());
            QVERIFY(!select->enableCheckLoadInfo());
            QVERIFY(select->dedup());
            for (const SongEntity_c &s : picked)
                select->tap(s);
            select->setDedup(dedup);
            QVERIFY(select->confirm());
        };
        PlaylistEntity_c local = run.makeLocal(QStringLiteral("L"), QList<SongEntity_c>{testSong(0)});
        SongsPage page;
        page.setArguments(QVariant::fromValue(std::make_shared<PlaylistEntity_c>(local)));
        page.controller()->onInit();
        QVERIFY(until([&] { return page.controller()->count() == 1; }));
        if (editing)
            page.controller()->editOpen();
        QVERIFY(dbWait(page.runAddMusic(picker)));
        QVERIFY(startedOn);   // the dedup row starts on
        const QStringList expected = dedup ? QStringList{"s3", "s4", "s5", "s0"} : QStringList{"s0", "s3", "s4", "s5", "s0"};
        QCOMPARE(pl::names(page.controller()->list()), expected);
        QCOMPARE(ui.toasts.value(0), (dedup ? QStringLiteral("[去重]成功添加3首歌曲") : QStringLiteral("成功添加4首歌曲")));
        QCOMPARE(page.controller()->isEditing(), editing);
        // In edit mode the import is just another edit, so the database still holds s0 alone until
        // the user saves. Outside it, the import is stored at once.
        QCOMPARE(pl::names(run.storedSongs(local.pid).value()), editing ? QStringList{"s0"} : expected);
        SongPickers_c::musicCloud() = nullptr;
        SongPickers_c::webdav() = nullptr;
        // A picker closed without songs: nothing, edit mode as it was.
        sheets.onSelect = [](SongSelectCtrl *select) { select->cancel(); };
        QVERIFY(!dbWait(page.runAddMusic(QStringLiteral("local"))));
        QCOMPARE(page.controller()->isEditing(), editing);
    }

    void picker()
    {
        FakeListUi ui;
        // The library: 50 songs, 3 of them named "x…"; two share a first source; one has none.
        QList<SongEntity_c> songs;
        for (int i = 0; i < 50; ++i) {
            SongEntity_c s = testSong(i);
            if (i < 3)
                s.name = QStringLiteral("x%1").arg(i);
            songs << s;
        }
        // Songs are told apart by their first audio source, so after this the picker sees rows 10
        // and 11 as the same song. Row 12 loses its sources and can't be chosen by a tap.
        songs[10].audio = songs[11].audio;
        songs[12].audio.clear();
        QList<LocalSongEntityDB> rows;
        for (const SongEntity_c &s : songs) {
            LocalSongEntityDB row;
            row.id = s.sid;
            row.updateData(s);
            rows << row;
        }
        dbWait(run.db->localSong->clearAndSets(rows));
        // The picker shows the loaded library, so the rows have to be written to the database
        // first and then loaded.
        dbWait(run.queue->localLibrary()->load_localSongs(SongHashCalcType_e::None, true, true, false));

        // The two holders belong to the caller and carry the switches into the picker. The picker
        // works on its own values and writes back on confirm.
        auto dedup = std::make_shared<MyObj_c<bool>>(true);
        auto loadInfo = std::make_shared<MyObj_c<bool>>(false);
        SongSelectOptions_c o;
        o.multiple = true;
        o.enableCheckDoDedup = true;
        o.reDoDedup = dedup;
        o.reDoLoadInfo = loadInfo;
        SongSelectCtrl select(o, run.queue->localLibrary());
        QVERIFY(until([&] { return select.songs()->count() == 50; }));
        QVERIFY(select.dedup());
        QVERIFY(!select.loadInfo());
        // Shared first sources: choosing one marks both; the other's tap unchooses.
        select.tap(songs[10]);
        QVERIFY(select.isSelected(songs[11]));
        // Both rows look chosen, but they count as one choice. That is why a tap on the other row
        // takes it away again.
        QCOMPARE(select.selectedCount(), 1);
        select.tap(songs[11]);
        QCOMPARE(select.selectedCount(), 0);
        QVERIFY(!select.isSelected(songs[10]));
        // No source: the toast, nothing chosen.
        select.tap(songs[12]);
        QCOMPARE(ui.toasts, QStringList{"这首歌曲不可用"});
        QCOMPARE(select.selectedCount(), 0);
        // Nothing chosen: the position control and the confirm say so.
        select.position();
        QVERIFY(!select.confirm());
        QCOMPARE(ui.toasts, (QStringList{"这首歌曲不可用", "还没有选择歌曲", "请选择歌曲"}));
        // 3 of 50 shown, then 全选: exactly those 3, the button reading "取消全选".
        select.search(QStringLiteral("x"));
        QVERIFY(until([&] { return select.songs()->count() == 3; }));
        QVERIFY(!select.allSelected());
        // Acts on the rows the search has left, not on the whole library, so three songs are
        // chosen and not fifty.
        select.tapSelectAll();
        QCOMPARE(pl::names(select.selected()), (QStringList{"x0", "x1", "x2"}));
        QVERIFY(select.allSelected());
        select.search(QString());
        QVERIFY(until([&] { return select.songs()->count() == 50; }));
        // The choice survives the end of the search, but three of fifty is not everything, so the
        // button offers to select all again.
        QVERIFY(!select.allSelected());
        select.tapSelectAll();
        // The count is the number of rows: the two with a common source count separately here, and
        // the row without a source is included.
        QCOMPARE(select.selectedCount(), 50);
        select.tapSelectAll();
        QCOMPARE(select.selectedCount(), 0);
        // The chosen songs' sheet: "subtract" and the removal of ticked rows unchoose.
        select.tap(songs[0]);
        select.tap(songs[1]);
        select.tap(songs[2]);
        // The sheet's list opens in edit mode, so its rows can be ticked straight away, and
        // removing there means unchoosing and not deleting.
        auto *chosen = qobject_cast<PlaylistSongs *>(select.makeSelectedList());
        QVERIFY(chosen);
        QVERIFY(chosen->store()->isEditing());
        QCOMPARE(chosen->removeTipTitleText(), QStringLiteral("取消选择"));
        select.subtractSelectedRow(1);
        QCOMPARE(pl::names(select.selected()), (QStringList{"x0", "x2"}));
        // The rows are those left after the subtraction, x0 and x2, so row 1 is now x2.
        QVERIFY(!dbWait(select.removeSelectedRows({1})));
        QCOMPARE(pl::names(select.selected()), QStringList{"x0"});
        // The holders change only on confirm.
        select.setDedup(false);
        select.setLoadInfo(true);
        QCOMPARE(dedup->value.value(), true);
        // Cancelling leaves the caller's holder untouched. The picker keeps its switches and its
        // choice, so the confirm that follows can still hand them over.
        select.cancel();
        QCOMPARE(dedup->value.value(), true);
        QVERIFY(select.confirm());
        QCOMPARE(dedup->value.value(), false);
        QCOMPARE(loadInfo->value.value(), true);
        QCOMPARE(pl::names(select.result().value()), QStringList{"x0"});

        // Single choice with a start song: drawn chosen; a tap clears it.
        SongSelectOptions_c single;
        // multiple is left unset, which makes this a single choice. The start song is already
        // marked before the user does anything.
        single.startSongs = {songs[5]};
        SongSelectCtrl one(single, run.queue->localLibrary());
        QVERIFY(one.isSelected(songs[5]));
        one.tap(songs[5]);
        // The tap took the start song away, so there is nothing to confirm.
        QVERIFY(!one.confirm());
        one.tap(songs[6]);
        // In a single choice a new tap replaces the last one, so s7 is left and not s6 as well.
        one.tap(songs[7]);
        QCOMPARE(pl::names(one.selected()), QStringList{"s7"});
    }

    // ---- covers ------------------------------------------------------------------------------

    void coverRecovery_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addRow("MP3") << "mp3";
        QTest::addRow("FLAC") << "flac";
    }
    void coverRecovery()
    {
        QFETCH(QString, format);
        // A folder of this run's own: copies of the test run at once, and nothing is left behind.
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("song.") + format);
        QProcess ff;
        // Makes a one-second tone and a single red picture of 64 by 64. Both inputs are mapped
        // into the output, and attached_pic stores the picture as the cover and not as a film
        // track. The nostdin switch keeps ffmpeg from waiting for keyboard input.
        QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=red:s=64x64:d=1"),
                         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                         QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")};
        // The cover is stored as JPEG in the MP3 file and as PNG in the FLAC file, so both picture
        // kinds are read in the course of the two rows.
        args << QStringLiteral("-c:v") << (format == QLatin1String("mp3") ? QStringLiteral("mjpeg") : QStringLiteral("png"));
        if (format == QLatin1String("mp3"))
            args << QStringLiteral("-id3v2_version") << QStringLiteral("3");
        args << file;
        ff.start(QStringLiteral("ffmpeg"), args);
        // A missing ffmpeg skips the row and doesn't fail it, since the program comes from the
        // machine and not from the build.
        if (!ff.waitForStarted(10000))
            QSKIP("ffmpeg is not installed");
        QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
        SongAudioSrc_c source(file);
        source.info.type = MySrcType_e::Local;
        // The cover the scan made, then lost from the image cache.
        const std::optional<MySrc_c<MySrcInfo_c>> made =
            dbWait(PlaylistStore::loadLocalSongIcon(run.src->getCacheBasePath(), source));
        QVERIFY(made);
        QCOMPARE(made->info.type, MySrcType_e::LocalCacheId);
        const QString cover = made->toString();
        // Translates the cover's cache id into the file it stands for. The id stays valid as text
        // after the file has been deleted, which is the state a lost cover is in.
        const QString cached = MySrcFileOps_c::cGetTempFilePath(made->src, run.src->getCacheBasePath());
        QVERIFY(QFile::exists(cached));
        QVERIFY(QFile::remove(cached));
        MySongIconRecovery *recovery = MySongIconRecovery::instance();
        QSignalSpy recovered(recovery, &MySongIconRecovery::recovered);
        // A song without a cover, or a cover of another kind: nothing starts.
        QVERIFY(!recovery->recover(QString(), source.toString()));
        QVERIFY(!recovery->recover(QStringLiteral("https://example.invalid/a.jpg"), source.toString()));
        QVERIFY(recovery->recover(cover, source.toString()));
        // The first job is still running, as no events were handled in between. The second call
        // must not read the same file again.
        QVERIFY(!recovery->recover(cover, source.toString()));   // one job per cover
        QVERIFY(recovered.wait(10000));
        // The signal names the lost cover first and its replacement second. replacement() gives
        // the same answer later to callers that missed the signal.
        QCOMPARE(recovered.first().at(0).toString(), cover);
        QCOMPARE(recovery->replacement(cover), recovered.first().at(1).toString());
        QVERIFY(QFile::exists(cached));
        // A file that merely exists could be empty or cut off, so it is decoded as well.
        QVERIFY(!QImage(cached).isNull());
    }
};

// Creates a core application without a window system, which still gives the event loop that the
// coroutines and timers need. The moc include after it is needed because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSongLists)
#include "tst_songlists.moc"
