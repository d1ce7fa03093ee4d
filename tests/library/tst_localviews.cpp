// What the local songs views, the scan options and the local songs page do to the library, over
// the play queue with a scripted engine and a real database: deleting files, ignoring songs and
// groups, the loading overlay, the stored page view, the scan options and their tips.
#include "LocalViewsTestSupport.h"

#include "LocalScanOptionsCtrl.h"
#include "LocalSongsPageState.h"
#include "LocalSongsViewCtrl.h"
#include "PlaylistLocalSongsCtrl.h"
#include "PlaylistLocalSongsStore.h"

#include <QAbstractItemModelTester>

#include <QSignalSpy>
#include <QThread>

using namespace Qt::StringLiterals;

// Registers the enum with Qt's metatype system; playButton_data() keeps it in a test column and
// QFETCH reads it back by type.
Q_DECLARE_METATYPE(MyPlayModel_e)

using namespace localviews;

// All tests share the one member run, and init() and cleanup() bracket each test function and each
// data row with a fresh start and a close. Most tests check an action twice: in the library's list
// in memory through libraryPaths(), and in the database through savedRows(), so a removal that
// reached only one of the two fails.
class TestLocalViews : public QObject {
    Q_OBJECT

    QueueRun run;

    // Asks the queue at each call instead of keeping the pointer, since init() starts the run anew
    // before each test.
    PlaylistLocalLibrary &lib() { return *run.queue->localLibrary(); }
    QStringList libraryPaths() { return pathsOf(lib().localSongs().song); }
    // Counts rows read from the database, not the list in memory.
    int savedRows() { return int(dbWait(run.db->localSong->findAll()).size()); }

    void makeLibrary(int count, SongHashCalcType_e hash = SongHashCalcType_e::None)
    {
        // By default a failing QVERIFY returns from this helper only: the test is marked as
        // failed, but the calling function runs on with whatever library there is.
        QVERIFY(localviews::makeLibrary(lib(), count, hash));
    }
    void makeLibraryOf(const QStringList &names) { QVERIFY(localviews::makeLibraryOf(lib(), names)); }

private slots:
    // The tests compare popups, questions and tips with Chinese texts, so the locale has to be set
    // before the first of them runs.
    void initTestCase() { MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s)); }

    void init()
    {
        // The wipe comes before the start, so that the run opens on cleared storage and not on
        // what the last test or data row left there.
        QueueRun::wipe();
        run.start();
    }
    void cleanup() { run.close(); }

    // --- deleting files ---------------------------------------------------------------------

    // Rows chosen 5, then 2: exactly those two files and songs go.
    void deleteFilesOfRowsFiveThenTwo()
    {
        // Eight songs are numbered from 00 to 07, so row 5 is songs/05.mp3 and the rows can be
        // told from the file names.
        makeLibrary(8);
        LocalSongsViewCtrl view(run.queue.get());
        const QList<SongEntity_c> chosen = view.songsAt({5, 2});
        // songsAt() keeps the order of the rows asked for: 05 comes before 02, not in library
        // order.
        QCOMPARE(pathsOf(chosen), (QStringList{fileOf(u"songs/05.mp3"_s), fileOf(u"songs/02.mp3"_s)}));
        // The question counts the songs from 1 in the order chosen, so "1." stands before 05 and
        // "2." before 02.
        QCOMPARE(LocalSongsViewCtrl::deleteQuestion(chosen), u"这真的会彻底失去它们的！\n1.05\n2.02"_s);
        const LocalSongsViewCtrl::DeleteResult result = dbWait(view.deleteSongFiles(chosen));
        QCOMPARE(result.succeeded, 2);
        QCOMPARE(result.failed, 0);
        QCOMPARE(MyPopup::instance()->text(), u"共2 | 2删除成功, 0删除失败"_s);
        for (int i = 0; i < 8; ++i) {
            // Width 2 with base 10 and a '0' fill pads the number: 5 gives "05.mp3".
            const QString path = fileOf(u"songs/%1.mp3"_s.arg(i, 2, 10, QLatin1Char('0')));
            const bool gone = i == 5 || i == 2;
            QCOMPARE(QFileInfo::exists(path), !gone);
            QCOMPARE(libraryPaths().contains(path), !gone);
        }
        QCOMPARE(savedRows(), 6);
        // The folder grouping must not count as loaded after the deletion; one that did could
        // still list the two songs that are gone.
        QVERIFY(!lib().localSongsFloders.isLoaded());
    }

    // A song whose file is already gone still leaves the library and counts as deleted.
    void missingFileCountsAsDeleted()
    {
        makeLibrary(3);
        LocalSongsViewCtrl view(run.queue.get());
        // The file goes behind the library's back: its list still has three songs, so row 1 below
        // still names this one.
        QVERIFY(QFile::remove(fileOf(u"songs/01.mp3"_s)));
        const LocalSongsViewCtrl::DeleteResult result = dbWait(view.deleteSongFiles(view.songsAt({1})));
        QCOMPARE(result.succeeded, 1);
        QCOMPARE(libraryPaths().size(), 2);
    }

    void loadingOverlay_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("overlay");
        // The two rows sit on either side of the limit: 9 songs are deleted without the overlay,
        // 10 are the first to show it.
        QTest::addRow("9 songs") << 9 << false;
        QTest::addRow("10 songs") << 10 << true;
    }
    void loadingOverlay()
    {
        QFETCH(int, selected);
        QFETCH(bool, overlay);
        // Twelve songs leave some over in both rows, 3 after deleting 9 and 2 after deleting 10,
        // so the last check also shows that no others went.
        makeLibrary(12);
        LocalSongsViewCtrl view(run.queue.get());
        QList<int> rows;
        for (int i = 0; i < selected; ++i)
            rows << i;
        bool sawLoading = false;
        // The overlay is gone by the time the deletion ends, when the popup is a toast again, so
        // it can only be caught from the change signal. Changes to another kind leave sawLoading
        // as it was.
        QMetaObject::Connection c = connect(MyPopup::instance(), &MyPopup::changed, this, [&] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Loading)
                sawLoading = MyPopup::instance()->text() == u"正在删除歌曲文件..."_s;
        });
        dbWait(view.deleteSongFiles(view.songsAt(rows)));
        // The lambda holds sawLoading by reference, while the popup and this object outlive the
        // function; a connection left in place would write to a dead local on the next popup.
        disconnect(c);
        QCOMPARE(sawLoading, overlay);
        QCOMPARE(MyPopup::instance()->kind(), MyPopup::Kind::Toast);
        QCOMPARE(libraryPaths().size(), 12 - selected);
    }

    void deleteOneFile()
    {
        makeLibrary(3);
        LocalSongsViewCtrl view(run.queue.get());
        // The song is kept as a copy because after the first deletion row 0 is a different song.
        const SongEntity_c song = view.songsAt({0}).first();
        QCOMPARE(dbWait(view.deleteSongFile(song)), LocalSongsViewCtrl::DeleteOne::Deleted);
        QCOMPARE(MyPopup::instance()->text(), u"已删除"_s);
        QCOMPARE(libraryPaths().size(), 2);
        QCOMPARE(savedRows(), 2);
        // The same song again, now without a file: the single deletion answers Missing, where
        // deleteSongFiles() counts a missing file as a success (see missingFileCountsAsDeleted()).
        QCOMPARE(dbWait(view.deleteSongFile(song)), LocalSongsViewCtrl::DeleteOne::Missing);
        QCOMPARE(MyPopup::instance()->text(), u"该歌曲文件不存在"_s);
    }

    // --- ignoring -----------------------------------------------------------------------------

    // Removed songs go on the ignore list: neither an incremental nor a full scan brings them back.
    void ignoredSongsStayOut()
    {
        makeLibrary(4);
        LocalSongsViewCtrl view(run.queue.get());
        const QList<SongEntity_c> chosen = view.songsAt({1, 3});
        dbWait(view.ignoreSongs(chosen));
        // Each ignored path goes to the front of the list, so songs chosen as rows 1, 3 are listed
        // as 3, 1.
        QCOMPARE(lib().ignorePaths(), (QStringList{pathsOf(chosen)[1], pathsOf(chosen)[0]}));
        QCOMPARE(libraryPaths().size(), 2);
        QCOMPARE(savedRows(), 2);
        for (const bool increment : {true, false}) {
            QVERIFY(dbWait(lib().load_localSongs(SongHashCalcType_e::None, true, false, true, increment)));
            QCOMPARE(libraryPaths().size(), 2);
        }
    }

    // --- the page ---------------------------------------------------------------------------

    void storedView_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("shown");
        // The first column is the text as stored in the database, the second the number of the
        // view it must lead to.
        QTest::addRow("3: artists") << u"3"_s << int(LocalSongsPageState::ShowType::Aritsts);
        // 7 is a number but names no view, and "abc" is no number at all; both fall back to the
        // songs.
        QTest::addRow("7: unknown") << u"7"_s << int(LocalSongsPageState::ShowType::Songs);
        QTest::addRow("abc: not a number") << u"abc"_s << int(LocalSongsPageState::ShowType::Songs);
    }
    void storedView()
    {
        QFETCH(QString, row);
        QFETCH(int, shown);
        makeLibrary(2);
        // Stored before the page exists, since initContentType() is what reads it.
        run.store(LocalSongsPageState::kIdShowType, row);
        LocalSongsPageState page(run.queue.get());
        dbWait(page.initContentType());
        QCOMPARE(page.showTypeInt(), shown);
    }

    // Opened during a scan, the page shows the songs until the scan ends, then the stored view;
    // a grouped tab meanwhile only asks the user to wait.
    void viewWaitsForTheScan()
    {
        makeLibrary(6);
        run.store(LocalSongsPageState::kIdShowType, u"2"_s);
        // The delay in each read keeps the scan running while the page is opened and clicked
        // below; with instant reads it could be over before the first check.
        lib().scanReader = [](const QStringList &pathAndBase) {
            QThread::msleep(40);
            return namedSong(pathAndBase);
        };
        lib().scanFilesPerTask = 1;
        // A QCoro task starts running when called, up to its first suspension. Holding it instead
        // of waiting for it lets the next lines run in the middle of the scan.
        QCoro::Task<bool> scan = lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false);
        LocalSongsPageState page(run.queue.get());
        // Also held, not waited for: it can finish only after the scan, so waiting here would skip
        // the state this test is about.
        QCoro::Task<> restoring = page.initContentType();
        QVERIFY(!page.clickTo(int(LocalSongsPageState::ShowType::Album)));
        QCOMPARE(MyPopup::instance()->text(), u"请等待扫描本地歌曲完成..."_s);
        QCOMPARE(page.showType(), LocalSongsPageState::ShowType::Songs);
        QVERIFY(dbWait(std::move(scan)));
        dbWait(std::move(restoring));
        // The stored "2" takes effect only now; before the scan ended the page still answered
        // Songs.
        QCOMPARE(page.showType(), LocalSongsPageState::ShowType::Folders);
        // The tab of the view shown does nothing.
        QSignalSpy changes(&page, &LocalSongsPageState::showTypeChanged);
        QVERIFY(!page.clickTo(int(LocalSongsPageState::ShowType::Folders)));
        QCOMPARE(changes.size(), 0);
        QVERIFY(page.clickTo(int(LocalSongsPageState::ShowType::Album)));
        // The chosen view is saved in the background after clickTo() has returned, so the row is
        // polled. Album is stored as "4".
        QTRY_COMPARE(run.stored(LocalSongsPageState::kIdShowType), std::optional<QString>(u"4"_s));
    }

    // Ignoring a whole folder: all its songs leave the library, its path is ignored once.
    void ignoreAFolder()
    {
        // Two folders with two songs and one, so that ignoring "a" must leave exactly the song in
        // "b".
        makeLibraryOf({u"a/A_X_1.mp3"_s, u"a/A_X_2.mp3"_s, u"b/B_Y_1.mp3"_s});
        LocalSongsPageState page(run.queue.get());
        const QList<LocalSongGroup_c> folders = dbWait(page.groups(LocalSongsPageState::ShowType::Folders));
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].name, u"a"_s);
        QCOMPARE(folders[0].songs.size(), 2);
        // An entry for a whole group has the group's key, no single song and the group's songs.
        // ignoreASongOfAnArtist() builds the other form: the song's path, the song and an empty
        // list.
        LocalSongEntry_c entry{folders[0].key, std::nullopt, folders[0].songs};
        dbWait(page.ignoreEntries(LocalSongsPageState::ShowType::Folders, QString(), {entry}));
        QCOMPARE(libraryPaths(), QStringList{fileOf(u"b/B_Y_1.mp3"_s)});
        QCOMPARE(lib().ignorePaths(), QStringList{fileOf(u"a"_s)});
        QCOMPARE(savedRows(), 1);
    }

    // Ignoring one song of an artist's group: it leaves the library and the group; the rest stay.
    void ignoreASongOfAnArtist()
    {
        // The part before the first underscore is the artist, so all three fall into one group
        // "A", although the second part differs.
        makeLibraryOf({u"A_X_1.mp3"_s, u"A_X_2.mp3"_s, u"A_Z_3.mp3"_s});
        LocalSongsPageState page(run.queue.get());
        const QList<LocalSongGroup_c> artists = dbWait(page.groups(LocalSongsPageState::ShowType::Aritsts));
        QCOMPARE(artists.size(), 1);
        QCOMPARE(artists[0].songs.size(), 3);
        const SongEntity_c gone = artists[0].songs[1];
        // For a single song the group it is shown in is named, here "A"; ignoreAFolder() passes an
        // empty name because its entry is the group itself.
        dbWait(page.ignoreEntries(LocalSongsPageState::ShowType::Aritsts, u"A"_s,
                                  {LocalSongEntry_c{gone.audio.first().src, gone, {}}}));
        QCOMPARE(lib().ignorePaths(), QStringList{gone.audio.first().src});
        QVERIFY(!libraryPaths().contains(gone.audio.first().src));
        // The groups are asked for again because the list fetched before is a copy from before the
        // removal; 3 songs less 1 leaves 2.
        const QList<LocalSongGroup_c> after = dbWait(page.groups(LocalSongsPageState::ShowType::Aritsts));
        QCOMPARE(after[0].songs.size(), 2);
    }

    void groupPlaylist()
    {
        const QList<SongEntity_c> songs{testSong(1), testSong(2)};
        const PlaylistEntity_c list = LocalSongsPageState::groupPlaylist(songs);
        // The id, type, access and state are fixed whatever the songs are, and are written as
        // plain numbers so that a changed constant fails here. The count and the list come from
        // the songs passed in.
        QCOMPARE(list.pid, 103);
        QCOMPARE(list.type, 101);
        QCOMPARE(list.access, 200);
        QCOMPARE(list.state, 200);
        QVERIFY(list.songAvailable);
        QCOMPARE(list.song_num, 2);
        QCOMPARE(list.song, songs);
    }

    // --- playing ------------------------------------------------------------------------------

    void playButton_data()
    {
        QTest::addColumn<MyPlayModel_e>("mode");
        QTest::addColumn<int>("draw");
        QTest::addColumn<int>("played");
        // The draw is 3 in all rows, so the first two also show that Order and Only ignore it and
        // start at row 0.
        QTest::addRow("order: the first") << MyPlayModel_e::Order << 3 << 0;
        QTest::addRow("only: the first") << MyPlayModel_e::Only << 3 << 0;
        QTest::addRow("rand: a random one") << MyPlayModel_e::Rand << 3 << 3;
    }
    void playButton()
    {
        QFETCH(MyPlayModel_e, mode);
        QFETCH(int, draw);
        QFETCH(int, played);
        makeLibrary(5);
        // changePlayModel() takes no target, it only steps to the next mode, so the loop steps
        // until the wanted one comes up.
        while (run.queue->playModel() != mode)
            run.queue->changePlayModel();
        // Replaces chance with a fixed draw, kept below the bound as a real source would: with
        // five songs, 3 % 5 picks row 3.
        run.queue->randomSource = [draw](quint32 bound) { return quint32(draw) % bound; };
        LocalSongsViewCtrl view(run.queue.get());
        QVERIFY(dbWait(view.playLibrary()));
        QCOMPARE(run.queue->slist().pid, PlaylistEntity_c::localSongsPid);
        QCOMPARE(run.queue->ssong().sid, lib().localSongs().song[played].sid);
    }

    // --- loading ------------------------------------------------------------------------------

    // A second view opened during the first one's scan loads nothing itself: both show the
    // loading tip and get the scanned list.
    void twoViewsShareOneScan()
    {
        makeLibrary(6);
        // Slow reads keep the first view's scan going while the second view asks for the songs.
        lib().scanReader = [](const QStringList &pathAndBase) {
            QThread::msleep(30);
            return namedSong(pathAndBase);
        };
        lib().scanFilesPerTask = 1;
        LocalSongsViewCtrl first(run.queue.get()), second(run.queue.get());
        // Created after makeLibrary(), so that only scans started by the two views are counted.
        QSignalSpy walks(&lib(), &PlaylistLocalLibrary::scanStarted);
        // The order matters: this call starts the scan, and the next must find it running and join
        // it. Both tasks are held, so the loading state can be checked before either ends.
        QCoro::Task<bool> scanning = first.loadSongs(LoadLocalSongsType_e::AutoScan);
        QCoro::Task<bool> waiting = second.loadSongs(LoadLocalSongsType_e::TryLoadCache);
        QVERIFY(first.isLoading() && second.isLoading());
        QCOMPARE(lib().tipString(), MyViewStr_e::tip_loading_localSongs());
        QVERIFY(dbWait(std::move(scanning)));
        QVERIFY(dbWait(std::move(waiting)));
        QVERIFY(!first.isLoading() && !second.isLoading());
        QCOMPARE(walks.size(), 1);
        QCOMPARE(lib().songCount(), 6);
        QCOMPARE(lib().tipString(), MyViewStr_e::tip_loadSucc_localSongs());
    }

    void refreshOpensOptionsOnlyWhenEmpty()
    {
        makeLibrary(0);
        LocalSongsViewCtrl view(run.queue.get());
        QSignalSpy options(&view, &LocalSongsViewCtrl::scanOptionsRequested);
        QSignalSpy walks(&lib(), &PlaylistLocalLibrary::scanStarted);
        view.refresh();
        // With an empty library the request comes within refresh() itself, so no waiting is
        // needed.
        QCOMPARE(options.size(), 1);
        // One song loaded by a direct scan makes the library non-empty, which turns the next
        // refresh() into a scan.
        QVERIFY(writeFile(fileOf(u"one.mp3"_s), "x"));
        QVERIFY(dbWait(lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false)));
        // Forgets the scan just made, so that the count below belongs to refresh() alone.
        walks.clear();
        view.refresh();
        // refresh() gives nothing to wait for, so its end is polled. Not loading is not enough by
        // itself: it would also hold before the scan has begun.
        QTRY_VERIFY(!view.isLoading() && walks.size() == 1);
        QCOMPARE(options.size(), 1);
    }

    // --- scan options -------------------------------------------------------------------------

    void sizeSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("found");
        // Switched off, the limit is kept as -1 and all three files are found: the two of the
        // library and the big one.
        QTest::addRow("off: every size") << false << -1.0 << 3;
        QTest::addRow("on: 512000 bytes and up") << true << 512000.0 << 1;
    }
    void sizeSwitch()
    {
        QFETCH(bool, on);
        QFETCH(double, limit);
        QFETCH(int, found);
        makeLibrary(2);
        // Exactly as large as the limit, which shows that the limit itself is let in; a strict
        // comparison would find 0 songs instead of 1.
        QVERIFY(writeFile(fileOf(u"big.mp3"_s), QByteArray(512000, 'b')));
        LocalScanOptionsCtrl options(&lib(), nullptr);
        QVERIFY(options.incrementScan);
        options.limitSizeOn = on;
        // The switch starts on, but a full scan is wanted: the two small songs are already in the
        // library and have to drop out when the limit is on.
        options.incrementScan = false;
        QVERIFY(dbWait(options.scan()));
        QCOMPARE(lib().localSongsConfig().limitSize, limit);
        QCOMPARE(lib().songCount(), found);
        const MyLocalFileConfig_c saved = MyLocalFileConfig_c::fromJsonStr(*run.stored(PlaylistStore::kIdLocalSongsConfig));
        QCOMPARE(saved.limitSize, limit);
    }

    // Path edits apply at once and are saved on closing, also by " 取消 ".
    void cancelSavesPathEdits()
    {
        LocalScanOptionsCtrl options(&lib(), nullptr);
        QCOMPARE(options.ignoreCountText(), u"忽略的位置（0）"_s);
        options.addPath(u"/m/one"_s);
        options.addPath(u"/m/two"_s);
        // New paths go to the front, so row 0, removed next, is "/m/two" and "/m/one" stays.
        QCOMPARE(options.paths(), (QStringList{u"/m/two"_s, u"/m/one"_s}));
        options.removePaths({0});
        options.addIgnorePath(u"/m/skip"_s);
        QCOMPARE(options.ignoreCountText(), u"忽略的位置（1）"_s);
        options.close();
        // close() saves in the background. The row must be there before the next line reads it, as
        // an empty optional has no value to take.
        QTRY_VERIFY(run.stored(PlaylistStore::kIdLocalSongsConfig).has_value());
        const MyLocalFileConfig_c saved = MyLocalFileConfig_c::fromJsonStr(*run.stored(PlaylistStore::kIdLocalSongsConfig));
        QCOMPARE(saved.paths, QStringList{u"/m/one"_s});
        QCOMPARE(saved.ignorePaths, QStringList{u"/m/skip"_s});
    }

    void typedFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addRow("empty") << QString() << u"请输入文件夹路径"_s;
        QTest::addRow("blank") << u"  "_s << u"请输入文件夹路径"_s;
        QTest::addRow("no such folder") << u"/no/such/folder"_s << u"该文件夹不存在"_s;
        // The file exists, as the test writes it first, but it is no folder and gets the same
        // answer as a missing path.
        QTest::addRow("a file") << QDir::homePath() + u"/lib/x.mp3"_s << u"该文件夹不存在"_s;
        // An empty answer means that the folder is accepted.
        QTest::addRow("a folder") << QDir::homePath() << QString();
    }
    void typedFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        // Written here and not in typedFolder_data(), which runs once before init() wipes for each
        // row.
        QVERIFY(writeFile(fileOf(u"x.mp3"_s), "x"));
        QCOMPARE(LocalScanOptionsCtrl::checkTypedFolder(text), answer);
    }

    // --- the songs view's list state -------------------------------------------------------

    // The view's store shows the library's own list: a scan's batches arrive as inserts, a
    // removal as a remove, and in edit mode the working copy follows a removal too.
    void songsStoreFollowsTheLibrary()
    {
        makeLibrary(0);
        // Made while the library is still empty, so that all eight songs have to reach the model
        // through its signals.
        PlaylistLocalSongsStore store(&lib());
        // Checks at each change that the model's signals and row counts agree, and reports a
        // breach as a failure of this test.
        QAbstractItemModelTester tester(store.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(store.model(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 8; ++i)
            QVERIFY(writeFile(fileOf(numbered(i)), "x"));
        lib().scanBatchSize = 3;
        QVERIFY(dbWait(lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false)));
        QCOMPARE(pathsOf(store.list()), libraryPaths());
        QCOMPARE(store.count(), 8);
        // Eight files in batches of at most 3 need at least three inserts (3 + 3 + 2); a model
        // reset or one late insert would not get there.
        QVERIFY2(inserted.size() >= 3, qPrintable(QString::number(inserted.size())));

        QVERIFY(lib().removeFirstSongByAudio(lib().localSongs().song[3].audio));
        QCOMPARE(pathsOf(store.list()), libraryPaths());
        store.editOpen();
        // Now list() is the working copy, so the removal has to reach both it and the library. Of
        // 8 songs, 6 are left after this second one.
        QVERIFY(lib().removeFirstSongByAudio(lib().localSongs().song[0].audio));
        QCOMPARE(pathsOf(store.list()), libraryPaths());
        QCOMPARE(store.count(), 6);
    }

    // In edit mode the removal's rows are rows of the working copy: exactly those songs leave
    // the library and the saved rows, their paths are ignored, the checks are cleared.
    void ignoreRowsOfTheWorkingCopy()
    {
        makeLibrary(5);
        LocalSongsViewCtrl view(run.queue.get());
        PlaylistLocalSongsStore store(&lib());
        PlaylistLocalSongsCtrl ctrl(&store, &view);
        ctrl.init();
        store.editOpen();
        store.setCheckIndexList({3, 1});
        QVERIFY(!dbWait(ctrl.ignoreRows({1, 3})));
        // Rows 1 and 3 mean the rows before any removal. Taken one after the other without care,
        // row 3 would be song 4 once song 1 had gone, leaving 0, 2, 3.
        QCOMPARE(libraryPaths(), (QStringList{fileOf(numbered(0)), fileOf(numbered(2)), fileOf(numbered(4))}));
        QStringList ignored = lib().ignorePaths();
        // Only which paths are ignored matters here; ignoredSongsStayOut() checks their order.
        ignored.sort();
        QCOMPARE(ignored, (QStringList{fileOf(numbered(1)), fileOf(numbered(3))}));
        QCOMPARE(pathsOf(store.list()), libraryPaths());
        QCOMPARE(store.checkedCount(), 0);
        QCOMPARE(savedRows(), 3);
    }

    // During a scan with digests the tip counts the files; it ends with "扫描完成".
    void digestProgressTip()
    {
        makeLibrary(0);
        // The sizes run from 10 to 19 bytes, so no two files have the same content.
        for (int i = 0; i < 10; ++i)
            QVERIFY(writeFile(fileOf(u"d%1.mp3"_s.arg(i)), QByteArray(10 + i, 'd')));
        LocalSongsViewCtrl view(run.queue.get());
        // The options are given the view, which is why a scan started from them shows as loading
        // there.
        LocalScanOptionsCtrl options(&lib(), &view);
        options.hashType = SongHashCalcType_e::All;
        QStringList tips;
        // Connected before the scan starts, so that the very first tip is recorded too.
        connect(&lib(), &PlaylistLocalLibrary::tipStringChanged, this, [&] { tips << lib().tipString(); });
        QCoro::Task<bool> scanning = options.scan();
        QVERIFY(view.isLoading());
        QVERIFY(dbWait(std::move(scanning)));
        QVERIFY(!view.isLoading());
        // Only the tip for the third of ten files is asked for; how many others come between the
        // first and the last is left open.
        QVERIFY2(tips.contains(u"正在计算摘要（3/10）..."_s), qPrintable(tips.join(u" | "_s)));
        QCOMPARE(tips.first(), MyViewStr_e::tip_loading_localSongs());
        QCOMPARE(tips.last(), MyViewStr_e::tip_loadSucc_localSongs());
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLocalViews)
#include "tst_localviews.moc"
