// The main pages' state over a real database in the test's documents folder: the music tab's
// playlist group (row 1300005), the search type (row 1300001) and its guard, the search page's
// searches (with delayed fakes), and the drawer's quit dialog over a temporary cache base.
#include "MainDrawer.h"
#include "MusicPage.h"
#include "QueueTestSupport.h"
#include "SearchMiddleware.h"
#include "SearchPage.h"
#include "SearchPageCtrl.h"
#include "SrcStore.h"
#include "UserStore.h"
#include "LocalSongEntityDB.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// A fake search that answers `rows` (none: a failure) after `delayMs`, counting its calls.
struct FakeSearch {
    // A call is counted when the page makes it, not when the answer arrives, so a test can read
    // the count while answers are still pending.
    int calls = 0;
    QStringList keywords;
    SearchPageCtrl::SearchFn fn(std::function<std::pair<int, SearchPageCtrl::Rows>(const QString &)> plan)
    {
        // QCoro runs a task from the call up to its first suspension. The captures are read only
        // before the wait: they live in the function object, not in the coroutine's frame, while
        // `rows` and `delayMs` are locals that survive it. The FakeSearch itself must be alive at
        // each call.
        return [this, plan](QString keyword) -> QCoro::Task<SearchPageCtrl::Rows> {
            ++calls;
            keywords << keyword;
            const auto [delayMs, rows] = plan(keyword);
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
            co_return rows;
        };
    }
};

// Rows shaped like a service's answer, cut down to the one key that namesOf() reads back.
QVariantList rowsNamed(const QStringList &names)
{
    QVariantList rows;
    for (const QString &n : names)
        rows << QVariantMap{{QStringLiteral("name"), n}};
    return rows;
}

// A store may hold songs, playlists or plain maps, so each item is asked what it converts to. The
// map branch comes last and also takes unknown items, which then give an empty name instead of
// being left out; the count of names is the count of rows.
QStringList namesOf(MyListBaseStore *store)
{
    QStringList names;
    for (int i = 0; i < store->count(); ++i) {
        const QVariant item = store->itemAt(i);
        if (item.canConvert<MySongListItem_c>())
            names << item.value<MySongListItem_c>().name();
        else if (item.canConvert<MyPlaylistListItem_c>())
            names << item.value<MyPlaylistListItem_c>().playlist.name;
        else
            names << item.toMap().value(QStringLiteral("name")).toString();
    }
    return names;
}

} // namespace

// QTest carries its data columns in QVariants, so addColumn and QFETCH need these types known to
// the meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SearchType_e)

class TestTabsState : public QObject {
    Q_OBJECT

    QueueRun run;
    UserStore m_users;

    void removeRow(qint64 id) { dbWait(run.db->singletion->removes(QList<qint64>{id})); }
    // An empty optional deletes the row, which keeps "no row" a different case from a row with an
    // unusable text.
    void putRow(qint64 id, const std::optional<QString> &value)
    {
        if (value)
            run.store(id, *value);
        else
            removeRow(id);
    }
    // Songs in the local library, through its saved rows.
    void setLibrary(const QList<SongEntity_c> &songs)
    {
        QList<LocalSongEntityDB> rows;
        for (const SongEntity_c &s : songs) {
            LocalSongEntityDB row;
            row.id = s.sid;
            row.updateData(s);
            rows << row;
        }
        // The saved rows are replaced as a whole, so nothing of an earlier test's library is left.
        // This has to end before the load below, which is what brings the rows into the running
        // library.
        dbWait(run.db->localSong->clearAndSets(rows));
        dbWait(run.queue->localLibrary()->load_localSongs(SongHashCalcType_e::None, true, true, false));
    }

private slots:
    void initTestCase()
    {
        // Wiped before the start, so that rows left by an earlier run can't decide a result.
        QueueRun::wipe();
        run.start();
        // The registry gets the address of a member, so the store lives as long as the test
        // object.
        MyStoreRegistry::put<UserStore>(&m_users);
        // The locale is fixed because emptyKeyword() compares the toast with its Chinese text.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
    }
    void cleanupTestCase() { run.close(); }

    void playlistContentType_data()
    {
        // The stored texts are "1" for Mine, "2" for Star and "3" for Local. "0" and "4" are the
        // nearest numbers outside that range, and "x" is no number at all.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<int>("type");
        QTest::addRow("\"2\" restores Star") << std::optional<QString>("2") << int(PlayListContentType_e::Star);
        QTest::addRow("\"3\" restores Local") << std::optional<QString>("3") << int(PlayListContentType_e::Local);
        QTest::addRow("\"0\" leaves Mine") << std::optional<QString>("0") << int(PlayListContentType_e::Mine);
        QTest::addRow("\"4\" leaves Mine") << std::optional<QString>("4") << int(PlayListContentType_e::Mine);
        QTest::addRow("\"x\" leaves Mine") << std::optional<QString>("x") << int(PlayListContentType_e::Mine);
        QTest::addRow("no row leaves Mine") << std::optional<QString>() << int(PlayListContentType_e::Mine);
    }
    void playlistContentType()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(int, type);
        // The group is static state that outlives each data row, so every row starts from Mine.
        // For "3" the database goes from "1" to "3", and only then does the restore turn the group
        // to Local.
        MusicPage::setPlaylistContentType(PlayListContentType_e::Mine);
        QCOMPARE(run.stored(MusicPage::rowPlaylistContentType), std::optional<QString>("1"));
        putRow(MusicPage::rowPlaylistContentType, stored);
        dbWait(MusicPage::initPlaylistContentType());
        QCOMPARE(int(MusicPage::playlistContentType()), type);
        // The start-up restore never writes the row.
        QCOMPARE(run.stored(MusicPage::rowPlaylistContentType), stored);
    }

    void choosingWritesTheRow()
    {
        // The last data row of the test before leaves the group at Mine, so choosing Star is a
        // real change and gives one signal.
        QSignalSpy changed(MusicPage::instance(), &MusicPage::playlistContentTypeChanged);
        // Set by its name through the meta-object, the way QML reaches it, and not through the
        // static setter.
        MusicPage::instance()->setProperty("playlistContentType", int(PlayListContentType_e::Star));
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(run.stored(MusicPage::rowPlaylistContentType), std::optional<QString>("2"));
        // A later start restores it.
        MusicPage::instance()->setProperty("playlistContentType", int(PlayListContentType_e::Mine));
        // The group was put back to Mine just above, so finding Star afterwards can only come from
        // the row and not from the value still in memory.
        run.store(MusicPage::rowPlaylistContentType, QStringLiteral("2"));
        dbWait(MusicPage::initPlaylistContentType());
        QCOMPARE(MusicPage::playlistContentType(), PlayListContentType_e::Star);
    }

    void searchType_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("bili");
        QTest::addColumn<SearchType_e>("type");
        // `after` is the row once the restore is done. It differs from `stored` only where Bili is
        // off and the type would be BiliVideo: the type then falls back to LocalSong and "2" is
        // written. An ignored text stays in the row as it is.
        QTest::addColumn<std::optional<QString>>("after");
        using S = std::optional<QString>;
        QTest::addRow("no row, Bili on: stays, nothing written") << S() << true << SearchType_e::BiliVideo << S();
        QTest::addRow("no row, Bili off: LocalSong, \"2\"") << S() << false << SearchType_e::LocalSong << S("2");
        QTest::addRow("\"1\", Bili off: LocalSong, \"2\"") << S("1") << false << SearchType_e::LocalSong << S("2");
        QTest::addRow("\"1\", Bili on") << S("1") << true << SearchType_e::BiliVideo << S("1");
        QTest::addRow("\"3\": Playlist") << S("3") << false << SearchType_e::Playlist << S("3");
        QTest::addRow("\"5\": User") << S("5") << true << SearchType_e::User << S("5");
        QTest::addRow("\"0\" ignored") << S("0") << true << SearchType_e::BiliVideo << S("0");
        QTest::addRow("\"6\" ignored") << S("6") << true << SearchType_e::BiliVideo << S("6");
        QTest::addRow("\"x\" ignored") << S("x") << true << SearchType_e::BiliVideo << S("x");
    }
    void searchType()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, bili);
        QFETCH(SearchType_e, type);
        QFETCH(std::optional<QString>, after);
        SearchPage *state = SearchPage::instance();
        // The function stays on the shared instance after this test returns, so it holds its own
        // copy of `bili`; a reference to the local would dangle.
        state->enableBili = [bili] { return bili; };
        SearchPage::setSearchType(SearchType_e::BiliVideo);
        // The setter's write must have landed before the row is prepared, or a late "1" could
        // replace the prepared text.
        QTRY_COMPARE(run.stored(SearchPage::rowSearchType), std::optional<QString>("1"));
        putRow(SearchPage::rowSearchType, stored);
        dbWait(SearchPage::initSearchType());
        QCOMPARE(SearchPage::searchType(), type);
        QTRY_COMPARE(run.stored(SearchPage::rowSearchType), after);
        // The bar has one entry for each of the five types, and loses the Bili one when that is
        // off.
        QCOMPARE(state->typeBar().size(), bili ? 5 : 4);
    }

    void theGuardRestoresTheType()
    {
        SearchPage::instance()->enableBili = [] { return false; };
        SearchPage::setSearchType(SearchType_e::Lyric);
        QTRY_COMPARE(run.stored(SearchPage::rowSearchType), std::optional<QString>("4"));
        // Memory says Lyric ("4") and the row says Playlist ("3"), so the type seen at the end
        // shows that the guard read the row.
        run.store(SearchPage::rowSearchType, QStringLiteral("3"));
        SearchPage::installGuardHook();
        SearchMiddleware_c guard;
        QVERIFY(!guard.redirect(QStringLiteral("/search")));   // the route opens at once
        // redirect() doesn't wait for the restore, so the type is polled for.
        QTRY_COMPARE(SearchPage::searchType(), SearchType_e::Playlist);
        // The hook is static; it is emptied so that a guard used later in this process doesn't run
        // it.
        SearchMiddleware_c::initSearchType() = {};
    }

    void emptyKeyword()
    {
        setLibrary({testSong(1), testSong(2), testSong(3)});
        SearchPageCtrl page;
        FakeSearch playlists;
        // An empty list inside Rows is an answer without hits, while a default-made Rows() is a
        // failure.
        page.searchOf(SearchType_e::Playlist) = playlists.fn([](const QString &) { return std::pair{0, SearchPageCtrl::Rows(QVariantList())}; });
        // LocalSong: the whole library, no request.
        SearchPage::setSearchType(SearchType_e::LocalSong);
        page.setKeyword(QString());
        dbWait(page.search());
        QCOMPARE(namesOf(page.localStore()), (QStringList{"s1", "s2", "s3"}));
        // Any other type: only the toast.
        MyPopup::closeEasy();
        SearchPage::setSearchType(SearchType_e::Playlist);
        dbWait(page.search());
        // The empty keyword is caught before the request: no call is counted and no result is
        // recorded for the type.
        QCOMPARE(playlists.calls, 0);
        QVERIFY(!page.hasResult(int(SearchType_e::Playlist)));
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("请输入搜索内容"));
        // A keyword of spaces is a keyword.
        page.setKeyword(QStringLiteral(" "));
        dbWait(page.search());
        QCOMPARE(playlists.calls, 1);
        QVERIFY(page.hasResult(int(SearchType_e::Playlist)));
    }

    void localSongsFilterAndPlay()
    {
        SongEntity_c love = testSong(7);
        love.name = QStringLiteral("Love Story");
        setLibrary({testSong(1), love, testSong(2)});
        SearchPageCtrl page;
        // The whole library, in its order.
        QStringList library;
        // The expected order is read from the library and not written out, so the test holds
        // whatever order the library keeps.
        for (const SongEntity_c &s : run.queue->localLibrary()->localSongs().song)
            library << s.name;
        QCOMPARE(library.size(), 3);
        QCOMPARE(namesOf(page.localStore()), library);
        SearchPage::setSearchType(SearchType_e::LocalSong);
        page.setKeyword(QStringLiteral("love"));
        dbWait(page.search());
        // "love" finds "Love Story", so the match ignores case.
        QCOMPARE(namesOf(page.localStore()), QStringList{"Love Story"});
        // The row is the library's song (a tap plays it within the library).
        QCOMPARE(page.localStore()->songsAt({0}).value(0).sid, love.sid);
        // The library loading later keeps the keyword's songs shown, the new ones filtered too.
        SongEntity_c loveAgain = testSong(4);
        // The name stays "s4", so this song can only be found through its artist.
        loveAgain.artist = QStringLiteral("Lovers");
        setLibrary({testSong(1), love, testSong(2), loveAgain, testSong(3)});
        QStringList shown = namesOf(page.localStore());
        // Sorted because only the set of songs matters here; the capital "L" sorts before "s".
        shown.sort();
        QCOMPARE(shown, (QStringList{"Love Story", "s4"}));
        // An empty keyword shows the whole library again.
        page.setKeyword(QString());
        dbWait(page.search());
        QCOMPARE(namesOf(page.localStore()).size(), 5);
    }

    void overlappingSearches_data()
    {
        QTest::addColumn<int>("oldDelay");
        QTest::addColumn<int>("newDelay");
        // The new answer comes after about 50 ms and the old one at about 400 ms, when it must be
        // dropped. In the other row the old answer comes at 50 ms, while the new search is still
        // running until 300 ms.
        QTest::addRow("the older ends last") << 400 << 50;
        QTest::addRow("the older ends first") << 50 << 300;
    }
    void overlappingSearches()
    {
        QFETCH(int, oldDelay);
        QFETCH(int, newDelay);
        SearchPageCtrl page;
        FakeSearch fake;
        page.searchOf(SearchType_e::Playlist) = fake.fn([=](const QString &k) {
            return k == QStringLiteral("old") ? std::pair{oldDelay, SearchPageCtrl::Rows(rowsNamed({"old 1", "old 2"}))}
                                              : std::pair{newDelay, SearchPageCtrl::Rows(rowsNamed({"new"}))};
        });
        SearchPage::setSearchType(SearchType_e::Playlist);
        page.setKeyword(QStringLiteral("old"));
        // The task is kept, not awaited: the search already runs up to the fake's wait, so the
        // loading rows can be checked at once.
        QCoro::Task<> first = page.search();
        QVERIFY(page.storeOf(int(SearchType_e::Playlist))->isAllShimmer());
        page.setKeyword(QStringLiteral("new"));
        QCoro::Task<> second = page.search();
        // Both tasks are waited for inside the test, so neither goes on after the page and the
        // fake are gone.
        dbWait(std::move(first));
        dbWait(std::move(second));
        QTest::qWait(oldDelay + 100);   // nothing of the older may come after
        MyListBaseStore *store = page.storeOf(int(SearchType_e::Playlist));
        QCOMPARE(namesOf(store), QStringList{"new"});
        QVERIFY(!store->isAllShimmer());
        // Both requests did go out, so the old search is settled by ignoring its answer and not by
        // skipping the call.
        QCOMPARE(fake.keywords, (QStringList{"old", "new"}));
    }

    void resultsSurviveTypeSwitches()
    {
        SearchPageCtrl page;
        FakeSearch playlists, lyrics, users;
        page.searchOf(SearchType_e::Playlist) = playlists.fn([](const QString &) { return std::pair{10, SearchPageCtrl::Rows(rowsNamed({"歌单 1"}))}; });
        page.searchOf(SearchType_e::Lyric) = lyrics.fn([](const QString &) { return std::pair{10, SearchPageCtrl::Rows(QVariantList())}; });
        page.searchOf(SearchType_e::User) = users.fn([](const QString &) { return std::pair{10, SearchPageCtrl::Rows()}; });
        page.setKeyword(QStringLiteral("k"));
        SearchPage::setSearchType(SearchType_e::Playlist);
        dbWait(page.search());
        SearchPage::setSearchType(SearchType_e::Lyric);
        dbWait(page.search());
        SearchPage::setSearchType(SearchType_e::User);
        dbWait(page.search());
        SearchPage::setSearchType(SearchType_e::Playlist);
        // Switching searches nothing; each type keeps its own result.
        QCOMPARE(playlists.calls + lyrics.calls + users.calls, 3);
        QCOMPARE(namesOf(page.storeOf(int(SearchType_e::Playlist))), QStringList{"歌单 1"});
        QVERIFY(page.hasResult(int(SearchType_e::Lyric)));   // an empty list is a result
        QVERIFY(!page.hasResult(int(SearchType_e::User)));   // a failure gives the placeholder
        QVERIFY(!page.hasResult(int(SearchType_e::BiliVideo)));
    }

    void quitDialog_data()
    {
        QTest::addColumn<bool>("tip");
        QTest::addColumn<bool>("autoClean");
        QTest::addColumn<bool>("cleanSwitch");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("cleared");
        using Q = MainDrawer::QuitContent_e;
        QTest::addRow("ask, switch on: cleared") << true << false << true << int(Q::CleanSwitch) << true;
        QTest::addRow("ask, switch off: kept") << true << false << false << int(Q::CleanSwitch) << false;
        // When the dialog asks, its switch alone decides: it is off here, so the cache is kept
        // although auto clean is on.
        QTest::addRow("ask wins over auto clean") << true << true << false << int(Q::CleanSwitch) << false;
        QTest::addRow("auto clean: cleared") << false << true << false << int(Q::AutoClean) << true;
        // The switch is on, but without the question it has no say.
        QTest::addRow("neither: kept") << false << false << true << int(Q::None) << false;
    }
    void quitDialog()
    {
        QFETCH(bool, tip);
        QFETCH(bool, autoClean);
        QFETCH(bool, cleanSwitch);
        QFETCH(int, content);
        QFETCH(bool, cleared);
        QTemporaryDir base;
        SrcStore src;
        // Set before the cache folders' paths are read below, so that these lie in the temporary
        // folder.
        src.cacheConfig.basePath = base.path();
        src.cacheConfig.doTipWhenClose = tip;
        src.cacheConfig.autoCleanWhenClose = autoClean;
        const QString audio = src.fileCacheManagers.audio().getCacheDirPath();
        const QString image = src.fileCacheManagers.image().getCacheDirPath();
        // Each folder gets a file one level down, so clearing has to remove a filled tree and not
        // just an empty folder.
        for (const QString &folder : {audio, image}) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/1")));
            QFile f(folder + QStringLiteral("/1/cached"));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("data") == 4);
        }
        QCOMPARE(int(MainDrawer::quitContent(src.cacheConfig)), content);

        int dialogClosed = 0, appClosed = 0;
        // These functions hold references to this test's locals in shared state, so the defaults
        // are put back below, before the locals end.
        MainDrawer::quitEnv() = {
            .clearCache = [&src] { return src.clearCache(false); },
            .closeDialog = [&] { ++dialogClosed; },
            .closeApp = [&] {
                // A failed QCOMPARE returns from this lambda only. The count then stays 0, and the
                // check of `appClosed` at the end fails too.
                QCOMPARE(dialogClosed, 1);   // the dialog closes first
                ++appClosed;
            },
        };
        dbWait(MainDrawer::confirmQuit(src.cacheConfig, cleanSwitch));
        MainDrawer::quitEnv() = MainDrawer::defaultQuitEnv();
        // Clearing removes the audio and image folders themselves, not only their files.
        QCOMPARE(QDir(audio).exists(), !cleared);
        QCOMPARE(QDir(image).exists(), !cleared);
        QCOMPARE(appClosed, 1);
        // The base folder has to survive in every case, cleared or not.
        QVERIFY(QDir(base.path()).exists());
    }
};

// Runs on a QCoreApplication: there is an event loop for the timers and tasks, but no window
// system is needed.
QTEST_GUILESS_MAIN(TestTabsState)
#include "tst_tabsstate.moc"
