// The lyric library over the fake lyric service and a real database: the lists (search, the
// order of removals, a refused order, adding into the editor, the scan sheet), the selection
// sheet (the record a binding gives, taps with an id shared by a local file and a service lyric,
// the keyword cut, the offset preview, the lyric tab's choice), the add and edit forms (lengths
// in UTF-16 code units, the service's refusals) and the upload of local files (groups, the empty
// switch, an interrupt between requests). Sheets open through their test seams; pages through
// the real navigator, whose top entry the test closes with the page's answer.
#include "LyricTestSupport.h"

#include "LyricCtrlList.h"
#include "LyricFormCtrl.h"
#include "LyricLocalList.h"
#include "LyricOffsetSheet.h"
#include "LyricSelectBottomsheet.h"
#include "LyricUploadFlow.h"
#include "LyricsPageCtrl.h"
#include "MyRoute.h"

#include <QCoroTimer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Mode = FakeLyricService::Mode;

namespace {

// Defaults describe a service record (type 200), so a test for a local file has to pass 101
// itself. Fields not set here keep the entity's own defaults.
LyricEntity_c rec(qint64 lrcid, const QString &name, const QString &artist = {}, const QString &depict = {}, qint64 type = 200)
{
    LyricEntity_c r;
    r.lrcid = lrcid;
    r.name = name;
    r.artist = artist;
    r.depict = depict;
    r.type = type;
    return r;
}

// Keeps the list's order, so comparing the result checks order as well as content. A record
// without a name still adds an empty string, which shows up as a gap once the names are joined.
QStringList names(const QList<LyricEntity_c> &list)
{
    QStringList out;
    for (const LyricEntity_c &r : list)
        out << r.name;
    return out;
}

// One navigator serves the whole process, so routes left open by one test would be seen by the
// next; cleanup() resets it for that reason.
MyNavigator_c *nav() { return MyNavigator_c::instance(); }

// Waits (events running) until `test` holds, at most 10 s.
bool waitFor(const std::function<bool()> &test)
{
    // Polls the condition, so `test` must be cheap and free of side effects. A timeout only
    // returns false, hence the QVERIFY around the calls.
    return QTest::qWaitFor(test, 10000);
}

} // namespace

// Qt Test calls init() and cleanup() around every data row as well as every plain test, so each
// row starts with its own open run and an empty lyric folder. Tests that need a signed-out user
// open `run` a second time with false.
class TestLyricLibrary : public QObject {
    Q_OBJECT

    LyricRun run;

    // Lies under the test root and is removed after every test, so a scan finds only what the
    // current test wrote.
    QString home() const { return ly::root() + u"/lrc"_s; }
    // Local files found by a scan of home().
    void scanHome()
    {
        // Replaces the configured folders in place, so nothing outside home() is scanned. Files
        // must be written before the call. A failing QVERIFY returns from this helper only: the
        // test is marked failed, but its body goes on.
        run.local().localLyricConfigRef().paths = {home()};
        QVERIFY(dbWait(run.local().load_localLyric(true, {}, false)));
    }

    // The openers as they were before any test replaced them. Tests install lambdas that capture
    // their own locals by reference, so these copies must be put back before the next test starts.
    LyricLocalList::ScanSheetFn scanSheetShown;
    LyricUploadFlow::Sheets uploadSheetsShown;
    LyricOffsetSheet::Opener offsetSheetShown;

private slots:
    void initTestCase()
    {
        PlaylistRun::wipe();
        // The seams are references to shared function objects, so they are read once here, before
        // the first test can overwrite them.
        scanSheetShown = LyricLocalList::scanSheet();
        uploadSheetsShown = LyricUploadFlow::sheets();
        offsetSheetShown = LyricOffsetSheet::opener();
    }
    void init() { run.open(); }
    void cleanup()
    {
        // Runs after a failed test too, when a QVERIFY has returned early with pages still open
        // and seams still replaced. The folder goes last, once the run that scanned it is closed.
        nav()->reset();
        LyricLocalList::scanSheet() = scanSheetShown;
        LyricUploadFlow::sheets() = uploadSheetsShown;
        LyricOffsetSheet::opener() = offsetSheetShown;
        run.close();
        QDir(home()).removeRecursively();
    }

    // ---- lists ----------------------------------------------------------------------------

    void searchLyrics_data()
    {
        // `kept` is the joined names of the hits. Record 3 has no name, which gives the double
        // comma in the first row.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("kept");
        QTest::addRow("empty keeps all") << QString() << u"Song A,Other,,blank"_s;
        QTest::addRow("part of a name, any case") << u"SONG"_s << u"Song A"_s;
        // The match works both ways: the keyword may be part of the name, or the name part of the
        // keyword. As every text contains the empty one, the second way must pass over record 3,
        // or this row would give "Song A,".
        QTest::addRow("whole name then more words") << u"song a by someone"_s << u"Song A"_s;
        QTest::addRow("artist") << u"singer"_s << u"Song A"_s;
        QTest::addRow("description") << u"note"_s << u"Other"_s;
        QTest::addRow("nothing matches") << u"zzz"_s << QString();
    }
    void searchLyrics()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, kept);
        const QList<LyricEntity_c> list{rec(1, u"Song A"_s, u"Singer"_s), rec(2, u"Other"_s, {}, u"a note"_s), rec(3, {}),
                                        rec(4, u"blank"_s)};
        // The hits come back twice, through the callback and as the return value, and both must be
        // the same list.
        QList<LyricEntity_c> told;
        const QList<LyricEntity_c> out = LyricCtrlList::searchLyrics(list, keyword, [&](const auto &l) { told = l; });
        QCOMPARE(names(out).join(u','), kept);
        QCOMPARE(told, out);
    }

    // The library's own list: removals one request each, the record ticked last first; a
    // refused order keeps edit mode and an accepted one ends it.
    void ownListRemoveAndOrder()
    {
        // User 7 is the one signed in and the lyrics are made in the order a, b, c, which is the
        // order the page's list must show.
        const qint64 a = run.lyrics->addLyric(7, u"a"_s, {}, ly::lines({{1, u"x"_s}}));
        const qint64 b = run.lyrics->addLyric(7, u"b"_s, {}, ly::lines({{1, u"x"_s}}));
        const qint64 c = run.lyrics->addLyric(7, u"c"_s, {}, ly::lines({{1, u"x"_s}}));
        QVERIFY(dbWait(run.service().load_created()));
        LyricsPageCtrl page;
        LyricCtrlList *list = page.userList();
        LyricListStore *store = page.userStore();
        QCOMPARE(names(store->list()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(list->editOpenState(), int(MyListCtrlBtnState_e::Show));
        QVERIFY(list->showEmptyAdd());

        // Order: refused keeps edit mode, accepted leaves it.
        store->editOpen();
        // Takes the third record to the front: a, b, c becomes c, a, b. The same three ids in that
        // order are expected on the service below.
        QVERIFY(list->dragItem(2, 0));
        // Only the order request fails, so the refusal can't come from anything else the list asks
        // for.
        run.lyrics->setMode(Mode::Error5000, u"/api/lyric/order/create"_s);
        QVERIFY(!dbWait(list->onEditSaveDo()));
        QVERIFY(store->isEditing());
        run.lyrics->setMode(Mode::Normal, u"/api/lyric/order/create"_s);
        QVERIFY(dbWait(list->onEditSaveDo()));
        QVERIFY(!store->isEditing());
        QCOMPARE(run.lyrics->created[7], (QList<qint64>{c, a, b}));
        // Polled, because the store need not show the new order at the moment the save returns.
        QTRY_COMPARE(names(store->list()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));

        // Remove: ticked b, c, a → sent a, c, b.
        store->editOpen();
        // The list now reads c, a, b, so rows 2, 0 and 1 are b, c and a. Ticking out of row order
        // tells the reverse of the ticks apart from the reverse of the rows.
        list->itemCheck(2);
        list->itemCheck(0);
        list->itemCheck(1);
        // The answer is false although all three requests go out and the list empties, so it must
        // not be read as "nothing was removed".
        QVERIFY(!dbWait(page.removeTicked()));
        QStringList sent;
        for (const FakeRequest &r : run.lyrics->service()->requestsTo(u"/api/lyric/remove/create"_s))
            sent << r.query.queryItemValue(u"lrcid"_s);
        QCOMPARE(sent, (QStringList{QString::number(a), QString::number(c), QString::number(b)}));
        // The ticks must be gone when the call returns, while the rows may leave the list a little
        // later.
        QCOMPARE(store->checkedCount(), 0);
        QTRY_COMPARE(store->count(), 0);
    }

    // Adding: "/lyric/addlyric" answers true, the order is sent, and the new last record opens
    // in the timing editor. Signed out: no edit button, "请先登录账号".
    void addLyricOpensEditor()
    {
        run.lyrics->addLyric(7, u"first"_s, {}, ly::lines({{1, u"x"_s}}));
        QVERIFY(dbWait(run.service().load_created()));
        LyricsPageCtrl page;
        page.userList();
        bool done = false;
        // The page call waits for the form's answer, which this test has to give, so it runs
        // beside the test instead of under dbWait. The lambda needs its name `adding`: a coroutine
        // lambda reads its captures from the closure, which must outlive the task.
        auto adding = [&]() -> QCoro::Task<> {
            co_await page.addLyric();
            done = true;
        };
        QCoro::Task<> task = adding();
        QTRY_COMPARE(nav()->currentRoute(), u"/lyric/addlyric"_s);
        // What the form does on success: the service creates, the list reloads.
        const qint64 made = run.lyrics->addLyric(7, u"new one"_s, {}, {});
        // Must come before the close. The editor is given the last record of the list, and without
        // the reload that would still be "first".
        QVERIFY(dbWait(run.service().load_created()));
        nav()->close(QVariant(true));
        QVERIFY(waitFor([&] { return nav()->currentRoute() == u"/lyric/srcEditList"_s; }));
        QCOMPARE(nav()->arguments().value<LyricEntity_c>().lrcid, made);
        QVERIFY(run.lyrics->count(u"/api/lyric/order/create"_s) == 1);
        // `done` turns true while the editor is still the top route, so addLyric() doesn't wait
        // for the editor's answer.
        QVERIFY(waitFor([&] { return done; }));
        nav()->close(QVariant(false));

        // Starts a second, signed-out run within the same test; the new page object reads the new
        // state.
        run.open(false);
        LyricsPageCtrl out;
        QCOMPARE(out.userList()->editOpenState(), int(MyListCtrlBtnState_e::Hide));
        QCOMPARE(out.userList()->emptyText(), u"请先登录账号"_s);
        QVERIFY(!out.userList()->showEmptyAdd());
    }

    // The local list: the first load reads the disk once; the scan sheet stores the folders
    // it changed even when it is cancelled; " 扫描 " keeps FastBySystem.
    void localListAndScanSheet()
    {
        // One file lies directly in the folder and one in a subfolder, so a count of 2 also shows
        // that the scan goes down into subfolders.
        QVERIFY(ly::writeFile(home() + u"/a.lrc"_s, "[00:01.00]a"));
        QVERIFY(ly::writeFile(home() + u"/sub/b.lrc"_s, "[00:02.00]b"));
        run.local().localLyricConfigRef().paths = {home()};
        LyricsPageCtrl page;
        LyricLocalList *local = page.localList();
        // One load changes busy twice, on and off. A count that stays at 2 after the second
        // load_local() therefore means that no second scan ran.
        QSignalSpy busy(local, &LyricLocalList::busyChanged);
        dbWait(local->load_local());
        QCOMPARE(local->lyricStore()->count(), 2);
        QCOMPARE(local->tipText(), u"扫描完成"_s);
        QCOMPARE(busy.count(), 2);
        dbWait(local->load_local());
        QCOMPARE(busy.count(), 2);   // loaded once a run

        const QString extra = ly::root() + u"/more"_s;
        // The folder has to exist, as the typed-folder check refuses one that doesn't.
        QDir().mkpath(extra);
        QStringList checks;
        // Plays the user in place of the visible sheet. The list awaits this coroutine, and
        // returning from it counts as closing the sheet.
        LyricLocalList::scanSheet() = [extra, &checks](LyricScanSheetCtrl *sheet) -> QCoro::Task<> {
            // The new folder is appended after home(), so the sheet now holds home() at index 0
            // and this one at index 1.
            sheet->addPath(extra);
            // An empty answer means the folder is accepted. The last check passes although
            // addPath() has already added that folder, so the check does not refuse duplicates.
            checks << sheet->checkTypedFolder(QString()) << sheet->checkTypedFolder(extra + u"/nope"_s)
                   << sheet->checkTypedFolder(extra);
            co_return;   // " 取消 "
        };
        dbWait(local->load_local(true));
        QCOMPARE(checks, (QStringList{u"请输入文件夹路径"_s, u"该文件夹不存在"_s, QString()}));
        // Reads the stored text instead of the object in memory, which shows that the change has
        // reached the database.
        QVERIFY(run.stored(LyricStore::kIdLocalLyricConfig).value_or(QString()).contains(extra));

        LyricLocalList::scanSheet() = [](LyricScanSheetCtrl *sheet) -> QCoro::Task<> {
            // Indexes 1 and 0 are the extra folder and home(). Naming the higher one first means
            // that taking it out can't shift the other.
            sheet->removePaths({1, 0});
            sheet->setFindTypeInt(int(MyLocalFileFindType_e::FastBySystem));
            // Starts the scan from inside the sheet, with no folders left. The find type and the
            // empty folder list must both be kept all the same.
            co_await sheet->owner()->scanFromSheet(sheet->findType);
        };
        dbWait(local->load_local(true));
        QCOMPARE(run.local().localLyricConfig().findType, MyLocalFileFindType_e::FastBySystem);
        QVERIFY(run.local().localLyricConfig().paths.isEmpty());
    }

    // ---- the selection sheet -----------------------------------------------------------------

    void initialRecord_data()
    {
        // `kind` travels as an int and is cast back in the test. An lrcid of -1 stands for "no
        // service id": file bindings, an empty binding and a text that isn't a number all end
        // there. Only the file kinds give type 101.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("lrcid");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("chosen");
        QTest::addRow("service id") << u"42"_s << int(MySrcType_e::MyId) << qint64(42) << qint64(200) << u"42"_s;
        // A binding holds the file's path but no lyric name, so the label stays "[空]" although a
        // file is chosen.
        QTest::addRow("local file") << u"/m/a.lrc"_s << int(MySrcType_e::Local) << qint64(-1) << qint64(101) << u"[空]"_s;
        QTest::addRow("cached file") << u"/c/x.lrc"_s << int(MySrcType_e::LocalCache) << qint64(-1) << qint64(101)
                                     << u"[空]"_s;
        QTest::addRow("none") << QString() << int(MySrcType_e::Undefined) << qint64(-1) << qint64(200) << u"[空]"_s;
        QTest::addRow("not a number") << u"abc"_s << int(MySrcType_e::MyId) << qint64(-1) << qint64(200) << u"[空]"_s;
    }
    void initialRecord()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(qint64, lrcid);
        QFETCH(qint64, type);
        QFETCH(QString, chosen);
        LyricSelectBottomsheet sheet(ly::binding(value, MySrcType_e(kind), 1.5), {}, {});
        QCOMPARE(sheet.chosen().lrcid, lrcid);
        QCOMPARE(sheet.chosen().type, type);
        QCOMPARE(sheet.chosenText(), chosen);
        QCOMPARE(sheet.offsetText(), u"1.5"_s);
        if (type == 101) {
            QCOMPARE(sheet.chosen().src_info.src_position.value_or(QString()), value);
            // The id 1000000 differs from the chosen record's -1, so the row can be marked only if
            // files are compared by path.
            LyricEntity_c file = rec(1000000, u"a"_s, {}, {}, 101);
            file.src_info.src_position = value;
            QVERIFY(sheet.marks(LyricSelectBottomsheet::showLocal, file));
        }
    }

    // Taps: a service lyric sharing a local file's id is a new choice; the chosen one again
    // clears; a new choice drops the offset.
    void tapRules()
    {
        // The file and its twin share the id 1000000 and differ in type, 101 against 200, so
        // comparing ids alone would take them for the same choice.
        LyricEntity_c file = rec(1000000, u"file"_s, {}, {}, 101);
        file.src_info.src_position = u"/m/file.lrc"_s;
        const LyricEntity_c twin = rec(1000000, u"twin"_s);
        LyricSelectBottomsheet sheet(ly::binding(u"/m/file.lrc"_s, MySrcType_e::Local, 2.0), {}, {});
        // The sheet opened on this very path, yet the first tap chooses the file and doesn't clear
        // it: the label gains the name and the offset of 2.0 goes back to 0.0.
        sheet.itemTap(file);
        QCOMPARE(sheet.chosenText(), u"file"_s);
        QCOMPARE(sheet.binding().info.type, MySrcType_e::Local);
        QCOMPARE(sheet.offsetText(), u"0.0"_s);
        sheet.itemTap(twin);
        QCOMPARE(sheet.chosenText(), u"twin"_s);
        // For a service lyric the binding's source is the id as decimal text; for a file it is the
        // path. The binding's type tells how to read it.
        QCOMPARE(sheet.binding().src, u"1000000"_s);
        QCOMPARE(sheet.binding().info.type, MySrcType_e::MyId);
        QVERIFY(!sheet.marks(LyricSelectBottomsheet::showMine, file));
        // The second tap on the same record clears the choice and the binding's type with it.
        sheet.itemTap(twin);
        QCOMPARE(sheet.chosenText(), u"[空]"_s);
        QCOMPARE(sheet.binding().info.type, MySrcType_e::Undefined);
        sheet.itemTap(file);
        sheet.clearChoice();
        QCOMPARE(sheet.chosenText(), u"[空]"_s);
    }

    // Keywords of 50 and 51 characters; a non-empty keyword searches by itself, a search that
    // fails leaves the results absent.
    void keywordAndSearch()
    {
        const QString fifty(50, u'k');
        QCOMPARE(LyricSelectBottomsheet::keywordOf(fifty), fifty);
        // The limit is 50, but a longer keyword is cut to 45: 51 characters go in and 45 come out.
        QCOMPARE(LyricSelectBottomsheet::keywordOf(fifty + u'x'), QString(45, u'k'));
        // Belongs to user 8, so it can be found only by a search and not in the signed-in user's
        // own list.
        run.lyrics->addLyric(8, u"needle song"_s, u"x"_s, ly::lines({{1, u"n"_s}}));
        // The constructor starts the search by itself when it gets a keyword, so the test only
        // waits for results.
        LyricSelectBottomsheet sheet(SongLyricSrc_c(), {}, u"needle"_s);
        QVERIFY(waitFor([&] { return sheet.results().has_value(); }));
        QCOMPARE(names(*sheet.results()), QStringList{u"needle song"_s});
        QCOMPARE(sheet.searchList()->lyricStore()->count(), 1);
        // No path is given, so the whole service fails from here on. The earlier hit must vanish:
        // absent results are a state of their own, different from a search that found nothing.
        run.lyrics->setMode(Mode::Error5000);
        dbWait(sheet.loadSearchDo());
        QVERIFY(!sheet.results());
        QCOMPARE(sheet.searchList()->emptyText(), u"请输入搜索内容"_s);
        LyricSelectBottomsheet quiet(SongLyricSrc_c(), {}, {});
        dbWait(quiet.loadSearchDo());
        QCOMPARE(run.toasts().last(), u"请输入搜索内容"_s);
    }

    // The offset sheet's preview: the last line at or before position + offset; none before
    // the start; steps and reset; " 确定 " answers the edited binding, a cancel none. A change of
    // the preview's size puts its line back at once.
    void offsetPreview_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<int>("index");
        // Line times are 1, 5, 9, 11 and 13 s. 10 + 2 = 12 s falls after 11 and before 13, so
        // index 3; 5 - 10 = -5 s is before the first line, so -1; 5 + 0 = 5 s hits a line exactly
        // and counts as reached, so 1.
        QTest::addRow("+2.0 at 10 s") << 2.0 << qint64(10000) << 3;
        QTest::addRow("-10 at 5 s") << -10.0 << qint64(5000) << -1;
        QTest::addRow("none at 5 s") << 0.0 << qint64(5000) << 1;
    }
    void offsetPreview()
    {
        QFETCH(double, offset);
        QFETCH(qint64, positionMs);
        QFETCH(int, index);
        LyricSrcEntity_c text;
        for (double t : {1.0, 5.0, 9.0, 11.0, 13.0})
            text.lrc.append(LyricSrcItemEntity_c{t, u"l"_s + QString::number(t)});
        LyricOffsetSheet sheet(text, ly::binding(u"42"_s, MySrcType_e::MyId, offset), false);
        // Positions come in milliseconds while line times and offsets are in seconds, so the sheet
        // has to convert before it compares.
        sheet.onPosition(positionMs);
        QCOMPARE(sheet.currentIndex(), index);
        QCOMPARE(sheet.showIndex(), index);
        // A change of the preview's size puts its line back at once (the next row's top at the
        // small view's alignment: no translations); without a line nothing moves.
        LyricScrollController *controller = sheet.controller();
        // There is no view in this test, so the controller is marked attached by hand and its
        // scroll requests are collected in place of real scrolling.
        controller->setAttached(true);
        QList<QList<QVariant>> asked;
        connect(controller, &LyricScrollController::scrollRequested, controller,
                [&](int row, double alignment, int ms) { asked << QList<QVariant>{row, alignment, ms}; });
        controller->viewResized();
        // For index 3 the one request is row 4, alignment 0.6, duration 0 ms, which means a jump
        // without animation. For index -1 the list of requests must stay empty.
        const QList<QList<QVariant>> expected = index >= 0 ? QList<QList<QVariant>>{{index + 1, 0.6, 0}} : QList<QList<QVariant>>();
        QCOMPARE(asked, expected);
    }
    void offsetSheetAnswer()
    {
        LyricSrcEntity_c text;
        text.lrc.append(LyricSrcItemEntity_c{1.0, u"a"_s});
        QStringList captions;
        // From no offset, +0.1 and +1 give 1.1, captioned "提前"; -3 then gives -1.9, captioned
        // "延后"; reset gives 0, which has no caption. The last step starts from the reset value, so
        // the answer is -1.9 and not a sum with the earlier steps.
        LyricOffsetSheet::opener() = [&captions](LyricOffsetSheet *sheet) -> QCoro::Task<> {
            sheet->step(0.1);
            sheet->step(1);
            captions << sheet->offsetCaption();
            sheet->step(-3);
            captions << sheet->offsetCaption();
            sheet->reset();
            captions << sheet->offsetCaption();
            sheet->step(-1.9);
            sheet->confirm();
            co_return;
        };
        const SongLyricSrc_c before = ly::binding(u"42"_s, MySrcType_e::MyId);
        std::optional<SongLyricSrc_c> edited = dbWait(LyricOffsetSheet::showChangeItemOffset(text, before, false));
        QVERIFY(edited);
        QCOMPARE(captions, (QStringList{u"提前"_s, u"延后"_s, QString()}));
        QCOMPARE(edited->info.offset, std::optional<double>(-1.9));
        // The sheet edits its own copy; the binding passed in keeps having no offset at all.
        QVERIFY(!before.info.offset);
        // Returns without confirm(), which is a cancel: the step already made is dropped and no
        // binding comes back.
        LyricOffsetSheet::opener() = [](LyricOffsetSheet *sheet) -> QCoro::Task<> {
            sheet->step(1);
            co_return;
        };
        QVERIFY(!dbWait(LyricOffsetSheet::showChangeItemOffset(text, before, false)));
        // With a text that has no lines there is nothing to point at, so the index stays -1
        // whatever the position.
        LyricSrcEntity_c none;
        LyricOffsetSheet empty(none, before, false);
        empty.onPosition(5000);
        QCOMPARE(empty.showIndex(), -1);
        QVERIFY(!empty.hasLines());
    }

    // Confirming unchanged on a song bound to a local file hands back that file (type 101,
    // Local binding), which the song list keeps. In the lyric tab a local file shows at once and
    // stays out of songLrcMap; a service lyric goes into it.
    void confirmLocalAndLyricTab()
    {
        // Two lines, against the single line of the service lyric below, so the line count alone
        // tells which of the two is shown.
        QVERIFY(ly::writeFile(home() + u"/tab.lrc"_s, "[00:01.00]one\n[00:02.00]two"));
        scanHome();
        std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>> got;
        LyricSelectBottomsheet sheet(ly::binding(home() + u"/tab.lrc"_s, MySrcType_e::Local), [&](LyricEntity_c c, SongLyricSrc_c b) {
            got.emplace(c, b);
        }, {});
        // Nothing was tapped, so the record handed back has to be rebuilt from the binding the
        // sheet opened with.
        sheet.confirm();
        QVERIFY(got);
        QCOMPARE(got->first.type, qint64(101));
        QCOMPARE(got->second.info.type, MySrcType_e::Local);
        QCOMPARE(got->second.src, home() + u"/tab.lrc"_s);

        const LyricEntity_c file = run.local().localLyrics().first();
        QVERIFY(file.lrcid >= LyricEntity_c::localLrcidBase);
        // 5 is the song's key in songLrcMap. The callback tells whether that song is still the one
        // playing; true here, so the file's two lines are shown at once.
        dbWait(LyricSelectBottomsheet::applyTemporaryChoice(file, LyricSelectBottomsheet::bindingOf(file), 5, [] { return true; }));
        QCOMPARE(run.store->lineCount(), 2);
        QVERIFY(!LyricStore::songLrcMap().contains(5));
        const qint64 id = run.lyrics->addLyric(8, u"svc"_s, {}, ly::lines({{1, u"s"_s}}));
        // The callback says false, so the choice is kept in the map for song 5 without touching
        // the lines on display.
        dbWait(LyricSelectBottomsheet::applyTemporaryChoice(rec(id, u"svc"_s), ly::binding(QString::number(id), MySrcType_e::MyId),
                                                            5, [] { return false; }));
        QCOMPARE(LyricStore::songLrcMap().value(5), id);
        QCOMPARE(run.store->lineCount(), 2);   // another song plays now: the shown lyric stays
        // The current source already names the new lyric while the lines are still those of the
        // old one; the two are not replaced together here.
        QCOMPARE(run.store->lyricSrc()->src, QString::number(id));
    }

    // ---- the forms ---------------------------------------------------------------------------

    void formLengths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("depict");
        QTest::addColumn<QString>("toast");
        // One character to the reader but two UTF-16 code units, so 999 letters plus the emoji
        // count as 1001 and are refused.
        const QString emoji = u"😀"_s;
        QTest::addRow("empty name") << QString() << QString() << QString() << u"歌词名称 不符合要求, 限制1 ~ 1000个字符"_s;
        QTest::addRow("name 1000") << QString(1000, u'n') << QString() << QString() << QString();
        QTest::addRow("name 1001") << QString(1001, u'n') << QString() << QString() << u"歌词名称 不符合要求, 限制1 ~ 1000个字符"_s;
        QTest::addRow("name 999 + emoji") << QString(999, u'n') + emoji << QString() << QString()
                                          << u"歌词名称 不符合要求, 限制1 ~ 1000个字符"_s;
        QTest::addRow("artist 80") << u"n"_s << QString(80, u'a') << QString() << QString();
        QTest::addRow("artist 101") << u"n"_s << QString(101, u'a') << QString() << u"艺术家 不符合要求, 限制0 ~ 100个字符"_s;
        QTest::addRow("depict 255") << u"n"_s << QString() << QString(255, u'd') << QString();
        QTest::addRow("depict 256") << u"n"_s << QString() << QString(256, u'd') << u"歌词描述 不符合要求, 限制0 ~ 255个字符"_s;
    }
    void formLengths()
    {
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, depict);
        QFETCH(QString, toast);
        // The page must be open before the save, since a successful save closes the top route and
        // the answer arrives through this task.
        QCoro::Task<QVariant> page = MyRoute_c::toNamed(u"/lyric/addlyric"_s);
        LyricFormCtrl form;
        QCOMPARE(form.accessTip(), u"所有人都可以访问"_s);
        QCOMPARE(form.copyrightTip(), u"这个歌词是我制作的！"_s);
        const bool closed = dbWait(form.saveDo(name, artist, depict));
        QCOMPARE(closed, toast.isEmpty());
        // An index of -1 on an empty list makes value() give an empty string, which is just what
        // an accepted row expects. last() must not be called on an empty list.
        QCOMPARE(run.toasts().value(run.toasts().size() - 1), toast);
        // Lengths are checked before anything is sent, so a refused form makes no request.
        QCOMPARE(run.lyrics->count(u"/api/lyric/add/create"_s), toast.isEmpty() ? 1 : 0);
        if (closed) {
            // The task is moved because a QCoro task can't be copied. Adding answers plain true;
            // the record itself arrives with the reloaded list.
            QCOMPARE(dbWait(std::move(page)), QVariant(true));
            const FakeRequest sent = run.lyrics->service()->requestsTo(u"/api/lyric/add/create"_s).first();
            QCOMPARE(sent.query.queryItemValue(u"access"_s), u"200"_s);
            QCOMPARE(sent.query.queryItemValue(u"copyright"_s), u"10"_s);
            QTRY_VERIFY(!run.service().lrcs_my().isEmpty());
        } else {
            QCOMPARE(nav()->currentRoute(), u"/lyric/addlyric"_s);
        }
    }

    // The service's refusals show its text and the page stays open; an edit answers the record.
    void formAnswers_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        QTest::addRow("create 4010") << false << u"4010"_s << u"所需的输入信息不足"_s;
        QTest::addRow("create 4011") << false << u"4011"_s << u"输入信息格式错误"_s;
        QTest::addRow("create 5000") << false << u"5000"_s << u"歌词创建失败"_s;
        QTest::addRow("edit 4001") << true << u"4001"_s << u"没有权限修改该歌词信息"_s;
        QTest::addRow("edit ok") << true << QString() << QString();
    }
    void formAnswers()
    {
        QFETCH(bool, edit);
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        // One lyric of user 8 and one of the signed-in user 7. The 4001 row edits the first, so
        // that refusal comes from ownership and needs no forced failure.
        const qint64 theirs = run.lyrics->addLyric(8, u"theirs"_s, {}, {});
        const qint64 mine = run.lyrics->addLyric(7, u"mine"_s, {}, {});
        QVERIFY(dbWait(run.service().load_created()));
        LyricFormCtrl form;
        form.setIsEdit(edit);
        QString name = u"ok"_s;
        if (edit) {
            LyricEntity_c r = rec(failure == u"4001"_s ? theirs : mine, u"old"_s);
            // Loads 200 and 10, then changes them to 0 and 20, so the record answered at the end
            // can be told from the one loaded.
            r.access = 200;
            r.copyright = 10;
            form.load(QVariant::fromValue(r));
            form.setAccess(0);
            form.setCopyright(20);
            QCOMPARE(form.accessTip(), u"只有自己可以访问"_s);
            QCOMPARE(form.copyrightTip(), u"这个歌词是别人制作的，且允许我转载"_s);
        }
        if (failure == u"5000"_s)
            run.lyrics->setMode(Mode::Error5000, u"/api/lyric/add/create"_s);
        QCoro::Task<QVariant> page = MyRoute_c::toNamed(edit ? u"/lyric/editlyric"_s : u"/lyric/addlyric"_s);
        // Refuses only the next request to this path with the given code, unlike the mode above,
        // which stays in force.
        if (failure == u"4010"_s || failure == u"4011"_s)
            run.lyrics->refuseNext.insert(u"/api/lyric/add/create"_s, failure.toInt());
        const bool closed = dbWait(form.saveDo(name, u"me"_s, QString()));
        QCOMPARE(closed, toast.isEmpty());
        if (!closed) {
            QCOMPARE(run.toasts().value(run.toasts().size() - 1), toast);
            QVERIFY(!nav()->currentRoute().isEmpty());
            return;
        }
        // Only the "edit ok" row gets here. An edit answers the changed record, where adding
        // answers true.
        const LyricEntity_c back = dbWait(std::move(page)).value<LyricEntity_c>();
        QCOMPARE(back.access, qint64(0));
        QCOMPARE(back.copyright, qint64(20));
        QCOMPARE(run.lyrics->lyrics[mine].name, u"ok"_s);
    }

    // ---- upload ------------------------------------------------------------------------------

    void uploadChecks()
    {
        // With nothing ticked the call sends nothing, but switches edit mode on so that the user
        // can tick. The busy state must be off again afterwards.
        QVERIFY(ly::writeFile(home() + u"/one.lrc"_s, "[00:01.00]one"));
        scanHome();
        LyricsPageCtrl page;
        LyricLocalList *local = page.localList();
        QVERIFY(!dbWait(local->uploadLyric()));
        QCOMPARE(run.toasts().last(), u"请选中想上传的歌词"_s);
        QVERIFY(local->lyricStore()->isEditing());
        QVERIFY(!local->busy());

        // The sign-in check comes before the one for ticks: the toast is about the account, and
        // edit mode stays off. The new run needs its own scan.
        run.open(false);
        scanHome();
        LyricsPageCtrl out;
        dbWait(out.localList()->uploadLyric());
        QCOMPARE(run.toasts().last(), u"请先登录账号"_s);
        QVERIFY(!out.localList()->lyricStore()->isEditing());
    }

    // Groups by the text: a duplicate by the golden MD5 of its JSON, an empty file, a file gone
    // since the scan; the empty file goes only with the switch off.
    void uploadGroups_data()
    {
        QTest::addColumn<bool>("removeEmpty");
        QTest::addColumn<QString>("sent");
        QTest::addRow("switch on") << true << u"new"_s;
        QTest::addRow("switch off") << false << u"new,empty"_s;
    }
    void uploadGroups()
    {
        QFETCH(bool, removeEmpty);
        QFETCH(QString, sent);
        // One file for each group. The names differ, so the groups can be told apart by name
        // further down.
        QVERIFY(ly::writeFile(home() + u"/dup.lrc"_s, "[00:01.00]same line"));
        QVERIFY(ly::writeFile(home() + u"/empty.lrc"_s, ""));
        QVERIFY(ly::writeFile(home() + u"/gone.lrc"_s, "[00:01.00]gone"));
        QVERIFY(ly::writeFile(home() + u"/new.lrc"_s, "[00:01.00]new line"));
        // Its name is not "dup", so the local file can be recognised only by the hash of its text.
        // The hash is set by hand because the match is made against this field.
        const qint64 own = run.lyrics->addLyric(7, u"on the service"_s, {}, ly::lines({{1, u"same line"_s}}));
        run.lyrics->lyrics[own].srcHash = u"885da91cfd148d02a332ad9b20295c29"_s;
        scanHome();
        // Removed after the scan, so the list still holds the record and only the read at upload
        // time finds it missing.
        QVERIFY(QFile::remove(home() + u"/gone.lrc"_s));
        LyricsPageCtrl page;
        LyricLocalList *local = page.localList();
        local->lyricStore()->editOpen();
        for (int i = 0; i < local->lyricStore()->count(); ++i)
            local->itemCheck(i);

        QStringList groups;
        QString sendText;
        LyricUploadFlow::sheets().close = [] {};
        // The switch is set before the text is read and the run begins, since both the count and
        // the set of files sent depend on it: 1 with it on, 2 with it off.
        LyricUploadFlow::sheets().confirm = [&](LyricUploadFlow *flow) -> QCoro::Task<> {
            groups << names(flow->uploadable()).join(u'+') << names(flow->empty()).join(u'+')
                   << names(flow->duplicate()).join(u'+') << names(flow->unreadable()).join(u'+');
            flow->setRemoveEmpty(removeEmpty);
            sendText = flow->sendText();
            co_await flow->runDo();
        };
        // Sleeping in short steps gives control back to the event loop, which the running requests
        // need in order to finish.
        LyricUploadFlow::sheets().progress = [&](LyricUploadFlow *flow) -> QCoro::Task<> {
            while (flow->runState() != LyricUploadFlow::runFinished)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_await flow->finishDo();
        };
        QVERIFY(dbWait(local->uploadLyric()));
        QCOMPARE(groups, (QStringList{u"new"_s, u"empty"_s, u"dup"_s, u"gone"_s}));
        QCOMPARE(sendText, removeEmpty ? u"即将上传1个歌词"_s : u"即将上传2个歌词"_s);
        QStringList names_;
        for (const FakeRequest &r : run.lyrics->service()->requestsTo(u"/api/lyric/add/create"_s)) {
            names_ << r.query.queryItemValue(u"name"_s);
            QCOMPARE(r.query.queryItemValue(u"copyright"_s), u"20"_s);
            QCOMPARE(r.query.queryItemValue(u"access"_s), u"200"_s);
            QCOMPARE(r.query.queryItemValue(u"depict"_s), QString());
        }
        // Non-empty lyrics go first and the empty one after them, whatever the order of the ticks.
        QCOMPARE(names_.join(u','), sent);
        QVERIFY(!local->busy());
    }

    // " 中断 " while the third of five requests is in flight: that one completes, the last two
    // stay "refresh".
    void uploadInterrupt()
    {
        for (int i = 1; i <= 5; ++i)
            QVERIFY(ly::writeFile(home() + u"/f%1.lrc"_s.arg(i), "[00:01.00]line " + QByteArray::number(i)));
        scanHome();
        LyricsPageCtrl page;
        LyricLocalList *local = page.localList();
        local->lyricStore()->editOpen();
        for (int i = 0; i < 5; ++i)
            local->itemCheck(i);
        // Filled in by the confirm step before the run starts; the request hook checks it for null
        // and uses it to interrupt.
        LyricUploadFlow *running = nullptr;
        // Holds each answer back for 300 ms, so the interrupt falls while the third request is
        // still waiting for its answer.
        run.lyrics->setDelay(u"/api/lyric/add/create"_s, std::chrono::milliseconds(300));
        run.lyrics->onRequest = [&](const FakeRequest &r) {
            // The count already includes the request being reported, so 3 means the third one has
            // just arrived.
            if (r.path == u"/api/lyric/add/create"_s && run.lyrics->count(u"/api/lyric/add/create"_s) == 3 && running)
                running->interrupt();
        };
        QList<std::optional<bool>> results;
        QStringList icons;
        LyricUploadFlow::sheets().close = [] {};
        LyricUploadFlow::sheets().confirm = [&](LyricUploadFlow *flow) -> QCoro::Task<> {
            running = flow;
            co_await flow->runDo();
        };
        LyricUploadFlow::sheets().progress = [&](LyricUploadFlow *flow) -> QCoro::Task<> {
            while (flow->runState() != LyricUploadFlow::runFinished)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            results = flow->results();
            // Icons and progress text are read before finishDo() ends the flow. The text is
            // appended as the sixth entry, so one comparison covers both.
            for (int i = 0; i < 5; ++i)
                icons << flow->stateSvg(i);
            icons << flow->progressText();
            co_await flow->finishDo();
        };
        QVERIFY(dbWait(local->uploadLyric()));
        QCOMPARE(run.lyrics->count(u"/api/lyric/add/create"_s), 3);
        // Files the interrupt left unsent are not counted as failures: 3 done and 0 failed out of
        // 5.
        QCOMPARE(icons, (QStringList{u"right"_s, u"right"_s, u"right"_s, u"refresh"_s, u"refresh"_s, u"成功3,失败0,共5个"_s}));
        // The hook refers to this test's locals, while the service it is set on belongs to the
        // run, so it is taken off before they go out of scope.
        run.lyrics->onRequest = {};
    }
};

// Runs on a core application without a GUI, which suffices because the tests drive controllers and
// never a window. The include after it is needed because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestLyricLibrary)
#include "tst_lyriclibrary.moc"
