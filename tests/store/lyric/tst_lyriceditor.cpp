// The timing editor over the fake lyric service on 127.0.0.1 and a real database: keys as the
// page receives them (presses, auto-repeats, releases) against a scripted player; the time
// picker's arithmetic and its typed milliseconds; pasted lines through the text input page; the
// save, a refused upload, leaving without a save and opening again; the download read back.
#include "LyricSrcEditList.h"
#include "LyricTestSupport.h"
#include "MyLyric.h"
#include "PopupTestUtil.h"
#include "SrcStore.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "TextInputPageArg.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

MyNavigator_c *nav() { return MyNavigator_c::instance(); }

// The player the editor sees: a position that moves 1 s after each reading, a duration, a state,
// and every call it received.
struct ScriptedPlayer {
    qint64 position = 10123;
    qint64 duration = 180000;
    bool playing = false;
    QStringList calls;
    LyricEditPlayer_c hooks()
    {
        LyricEditPlayer_c p;
        p.positionMs = [this] {
            const qint64 at = position;
            position += 1000;
            return at;
        };
        p.durationMs = [this] { return duration; };
        p.isPlaying = [this] { return playing; };
        p.setCurrent = [this](qint64 ms) { calls << u"seek %1"_s.arg(ms); };
        p.shiftCurrent = [this](qint64 ms) { calls << u"shift %1"_s.arg(ms); };
        p.resume = [this] { calls << u"resume"_s; };
        p.playOrPause = [this] { calls << u"playOrPause"_s; };
        return p;
    }
};

// "time:content" per line (times in whole milliseconds), joined by "|".
QString dumpLines(const QList<LyricSrcItemEntity_c> &lines)
{
    QStringList out;
    for (const LyricSrcItemEntity_c &l : lines)
        out << QString::number(qRound64(l.time * 1000)) + u':' + l.content;
    return out.join(u'|');
}

LyricEntity_c textRecord(const QList<std::pair<double, QString>> &lines)
{
    LyricEntity_c r;
    r.name = u"t"_s;
    for (const auto &[time, content] : lines)
        r.src.lrc << LyricSrcItemEntity_c{time, content};
    r.srcAvailable = true;
    return r;
}

// Confirms the text input page on top of the navigator with `text`; whether it was there.
bool typeIntoInput(const QString &text)
{
    if (MyRoute_c::currentRoute() != TextInputPageArg_c::route())
        return false;
    TextInputPageArg_c *arg = TextInputPageArg_c::fromArguments(nav()->arguments());
    arg->attachPage(nav()->topId());
    arg->setText(text);
    myDetach(arg->confirmTask(text), QStringLiteral("confirm"));
    return true;
}

} // namespace

class TestLyricEditor : public QObject {
    Q_OBJECT

    LyricRun run;
    std::unique_ptr<SrcStore> src;

    // The editor of `record` as its route opens it (the page's result in `pending`).
    std::unique_ptr<LyricSrcEditListPage> open(const LyricEntity_c &record, ScriptedPlayer &player,
                                              std::shared_ptr<PendingResult> *pending = nullptr)
    {
        auto opened = startTask(MyRoute_c::toNamed(u"/lyric/srcEditList"_s, QVariant::fromValue(record)));
        if (pending)
            *pending = opened;
        auto page = std::make_unique<LyricSrcEditListPage>();
        page->player = player.hooks();
        new QAbstractItemModelTester(page->store()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, page.get());
        page->setArguments(nav()->arguments());
        return page;
    }

private slots:
    void initTestCase()
    {
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        run.open();
        src.reset(MyStoreRegistry::put(new SrcStore()));
        dbWait(src->initDo());
    }
    void cleanupTestCase()
    {
        nav()->reset();
        src.reset();
        run.close();
    }
    void cleanup() { nav()->reset(); }

    // Keys as the page gets them. Script: R Return, r its auto-repeat, E keypad Enter, S Space,
    // U/D Up/Down, L/G Left/Right; "/" before a key releases it. Five lines, the third untimed.
    void keys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("playIndex");
        QTest::addColumn<QStringList>("calls");
        const QString untouched = u"1000:a|2000:b|-1000:c|4000:d|5000:e"_s;
        QTest::addRow("one stamp per press") << u"R /R R /R"_s << qint64(180000) << true
                                             << u"10123:a|11123:b|-1000:c|4000:d|5000:e"_s << 2 << QStringList();
        QTest::addRow("each auto-repeat stamps") << u"R r r r /R"_s << qint64(180000) << true
                                                 << u"10123:a|11123:b|12123:c|13123:d|5000:e"_s << 4 << QStringList();
        QTest::addRow("past the end, then up and down")
            << u"R r r r r r r /R D /D U /U"_s << qint64(180000) << true
            << u"10123:a|11123:b|12123:c|13123:d|14123:e"_s << 4 << QStringList();
        QTest::addRow("down at the end stays") << u"D D D D D D D /D"_s << qint64(180000) << true << untouched << 5 << QStringList();
        QTest::addRow("up at the start stays") << u"U /U U"_s << qint64(180000) << true << untouched << 0 << QStringList();
        QTest::addRow("keypad Enter does nothing") << u"E /E E"_s << qint64(180000) << true << untouched << 0 << QStringList();
        QTest::addRow("no song loaded") << u"R /R R"_s << qint64(0) << true << untouched << 0 << QStringList();
        QTest::addRow("the release fires nothing") << u"D /D"_s << qint64(180000) << true << untouched << 1 << QStringList();
        QTest::addRow("space on an untimed line plays from 0 and resumes")
            << u"D D /D S /S"_s << qint64(180000) << false << untouched << 2 << QStringList{u"seek 0"_s, u"resume"_s};
        QTest::addRow("space while playing seeks only") << u"D /D S s"_s << qint64(180000) << true << untouched << 1
                                                        << QStringList{u"seek 2000"_s, u"seek 2000"_s};
        QTest::addRow("left and right seek 5 s") << u"L /L G /G G"_s << qint64(180000) << true << untouched << 0
                                                 << QStringList{u"shift -5000"_s, u"shift 5000"_s, u"shift 5000"_s};
        // Enter higher in the table: Down held down with it stamps again.
        QTest::addRow("Enter held wins over Down") << u"R D"_s << qint64(180000) << true
                                                   << u"10123:a|11123:b|-1000:c|4000:d|5000:e"_s << 2 << QStringList();
    }
    void keys()
    {
        QFETCH(QString, script);
        QFETCH(qint64, duration);
        QFETCH(bool, playing);
        ScriptedPlayer player{.duration = duration, .playing = playing};
        auto page = open(textRecord({{1, u"a"_s}, {2, u"b"_s}, {-1, u"c"_s}, {4, u"d"_s}, {5, u"e"_s}}), player);
        QSignalSpy changes(page->store()->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(page->store()->model(), &QAbstractItemModel::modelReset);
        for (const QString &token : script.split(u' ')) {
            const bool release = token.startsWith(u'/');
            const QChar k = token.back();
            const int key = QHash<QChar, int>{{u'R', Qt::Key_Return}, {u'E', Qt::Key_Enter}, {u'S', Qt::Key_Space},
                                              {u'U', Qt::Key_Up}, {u'D', Qt::Key_Down}, {u'L', Qt::Key_Left},
                                              {u'G', Qt::Key_Right}}.value(k.toUpper());
            const Qt::KeyboardModifiers mods = k == u'E' ? Qt::KeypadModifier : Qt::NoModifier;
            // A real key event, as the window hands it to the page.
            QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key, mods, QString(), k.isLower());
            if (release)
                page->keyReleased(event.key(), int(event.modifiers()), event.isAutoRepeat());
            else
                page->keyPressed(event.key(), int(event.modifiers()), event.isAutoRepeat());
        }
        QTEST(dumpLines(page->store()->list()), "lines");
        QTEST(page->playIndex(), "playIndex");
        QTEST(player.calls, "calls");
        QCOMPARE(resets.size(), 0);
        // A stamp (one reading of the position) is one dataChanged of its row; nothing else
        // announces rows.
        const qint64 stamps = (player.position - 10123) / 1000;
        QCOMPARE(qint64(changes.size()), stamps);
        for (const QList<QVariant> &change : changes)
            QCOMPARE(change.at(0).toModelIndex(), change.at(1).toModelIndex());
        // Stamping sets no change flag.
        QVERIFY(!page->isChanged());
        QVERIFY(!page->store()->isChange());
    }

    // The sheet "修改时间": the wheels keep the milliseconds; the row clamps without carrying.
    void timePicker_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<qint64>("result");
        QTest::addRow("+100 at 12.950") << qint64(12950) << u"plus"_s << qint64(12999);
        QTest::addRow("+100 at 12.050") << qint64(12050) << u"plus"_s << qint64(12150);
        QTest::addRow("-100 at 12.050") << qint64(12050) << u"minus"_s << qint64(12000);
        QTest::addRow("-100 at 12.345") << qint64(12345) << u"minus"_s << qint64(12245);
        QTest::addRow("wheels 0:01:05 at 12.345") << qint64(12345) << u"wheels 65"_s << qint64(65345);
        QTest::addRow("untimed line, wheels at 0") << qint64(-1000) << u"wheels 0"_s << qint64(0);
        QTest::addRow("untimed line confirmed unchanged") << qint64(-1000) << u"none"_s << qint64(-1000);
        QTest::addRow("typed 0 at 12.050") << qint64(12050) << u"type 0"_s << qint64(12000);
        QTest::addRow("typed 999 at 12.050") << qint64(12050) << u"type 999"_s << qint64(12999);
    }
    void timePicker()
    {
        QFETCH(qint64, start);
        QFETCH(QString, op);
        qint64 total = start;
        if (op == u"plus")
            total = LyricSrcEditListPage::msPlus100(total);
        else if (op == u"minus")
            total = LyricSrcEditListPage::msMinus100(total);
        else if (op.startsWith(u"wheels "))
            total = LyricSrcEditListPage::withWheels(op.mid(7).toLongLong(), total);
        else if (op.startsWith(u"type ")) {
            const int n = LyricSrcEditListPage::parseMs(op.mid(5));
            QVERIFY(n >= 0);
            total = LyricSrcEditListPage::withMs(total, n);
        }
        QTEST(total, "result");
        QVERIFY(LyricSrcEditListPage::msPart(total) >= 0 && LyricSrcEditListPage::msPart(total) <= 999);

        // Through the row of a line: the time in whole milliseconds, no change flag.
        ScriptedPlayer player;
        auto page = open(textRecord({{start / 1000.0, u"x"_s}}), player);
        page->setLineTimeMs(0, total);
        QCOMPARE(qRound64(page->store()->at(0).time * 1000), total);
        QCOMPARE(page->lineTimeMs(0), total);
        QVERIFY(!page->store()->isChange());
    }

    // The typed milliseconds through the text input page: a text outside 0..999 keeps the page
    // open with "输入值有误"; 0 then closes it with the part replaced.
    void typedMilliseconds()
    {
        struct Answer {
            bool finished = false;
            std::optional<qint64> result;
        };
        auto answer = std::make_shared<Answer>();
        [](std::shared_ptr<Answer> a) -> QCoro::Task<> {
            a->result = co_await LyricSrcEditListPage::askMsTask(12050);
            a->finished = true;
        }(answer);
        const bool &finished = answer->finished;
        const std::optional<qint64> &result = answer->result;
        QTRY_COMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
        QCOMPARE(TextInputPageArg_c::fromArguments(nav()->arguments())->text(), u"50"_s);
        for (const QString &bad : {u"1000"_s, u"-1"_s, u"abc"_s, u""_s, u"1.5"_s}) {
            run.base.toasts.clear();
            QVERIFY(typeIntoInput(bad));
            QTRY_COMPARE(run.toasts(), QStringList{u"输入值有误"_s});
            QCOMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
            QVERIFY(!finished);
        }
        QVERIFY(typeIntoInput(u"0"_s));
        QTRY_VERIFY(finished);
        QCOMPARE(result, std::optional<qint64>(12000));
    }

    // Pasted LRC through the list's add action: the lines go right after the highlighted line and
    // the highlight stays; a paste without lines adds nothing; the empty list's button makes the
    // pasted lines the record's and marks the page changed at once.
    void paste()
    {
        ScriptedPlayer player;
        auto page = open(textRecord({{1, u"l1"_s}, {2, u"l2"_s}, {3, u"l3"_s}, {4, u"l4"_s}, {5, u"l5"_s}}), player);
        page->setPlayIndex(2);
        auto adding = startTask([](LyricSrcEditListPage *p) -> QCoro::Task<QVariant> { co_return co_await p->addLinesTask(); }(page.get()));
        QTRY_COMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
        QVERIFY(typeIntoInput(u"[00:03.50]n1\n[00:03.60]n2"_s));
        QTRY_VERIFY(adding->done);
        QCOMPARE(adding->result.toBool(), true);
        QCOMPARE(dumpLines(page->store()->list()), u"1000:l1|2000:l2|3000:l3|3500:n1|3600:n2|4000:l4|5000:l5"_s);
        QCOMPARE(page->playIndex(), 2);
        QVERIFY(page->store()->isChange());

        // A paste of blank lines adds nothing.
        auto blank = startTask([](LyricSrcEditListPage *p) -> QCoro::Task<QVariant> { co_return co_await p->addLinesTask(); }(page.get()));
        QTRY_COMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
        QVERIFY(typeIntoInput(u"\n   \n"_s));
        QTRY_VERIFY(blank->done);
        QCOMPARE(page->store()->count(), 7);

        // Past the last line: at the end.
        page->setPlayIndex(7);
        QVERIFY(page->insertLines(u"[00:09.00]end"_s));
        QCOMPARE(page->store()->list().last().content, u"end"_s);

        // The empty list of a page opened without a record.
        auto emptyPage = std::make_unique<LyricSrcEditListPage>();
        emptyPage->player = player.hooks();
        const int requests = int(run.lyrics->service()->requestsTo(u"/api/lyric/get/src"_s).size());
        emptyPage->setArguments(QVariant());
        QCOMPARE(emptyPage->store()->count(), 0);
        auto fromEmpty = startTask([](LyricSrcEditListPage *p) -> QCoro::Task<QVariant> { co_return co_await p->addFromEmptyTask(); }(emptyPage.get()));
        QTRY_COMPARE(MyRoute_c::currentRoute(), TextInputPageArg_c::route());
        QVERIFY(typeIntoInput(u"[00:01.00]one\n[00:02.00]two"_s));
        QTRY_VERIFY(fromEmpty->done);
        QCOMPARE(dumpLines(emptyPage->record().src.lrc), u"1000:one|2000:two"_s);
        QVERIFY(emptyPage->isChanged());
        QVERIFY(!emptyPage->store()->isChange());
        QCOMPARE(int(run.lyrics->service()->requestsTo(u"/api/lyric/get/src"_s).size()), requests);
    }

    // A service lyric: its text loads; stamps reach the service only through "保存", which ends the
    // page with true; a refused upload keeps the page open with every change; leaving without a
    // save leaves the caller's record as it was, so the next opening shows the stored text.
    void saveAndLeave()
    {
        const qint64 id = run.lyrics->addLyric(7, u"mine"_s, u""_s, {{1, u"a"_s}, {2, u"b"_s}});
        LyricEntity_c caller;
        caller.lrcid = id;
        caller.type = LyricEntity_c::typeService;
        caller.name = u"mine"_s;
        ScriptedPlayer player{.playing = true};

        std::shared_ptr<PendingResult> pending;
        auto page = open(caller, player, &pending);
        QTRY_COMPARE_WITH_TIMEOUT(dumpLines(page->store()->list()), u"1000:a|2000:b"_s, 10000);
        QVERIFY(!page->store()->isAllShimmer());
        page->keyPressed(Qt::Key_Return, 0, false);
        QVERIFY(!page->isChanged());

        // Refused: the page stays, the stamp too.
        run.lyrics->setMode(FakeLyricService::Mode::Error5000, u"/api/lyric/set/create/src"_s);
        auto refused = startTask([](LyricSrcEditListPage *p) -> QCoro::Task<QVariant> { co_return co_await p->saveTask(); }(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(refused->done, 10000);
        QCOMPARE(refused->result.toBool(), false);
        QVERIFY(!pending->done);
        QCOMPARE(dumpLines(page->store()->list()), u"10123:a|2000:b"_s);
        QVERIFY(!run.toasts().isEmpty());
        run.lyrics->setMode(FakeLyricService::Mode::Normal);

        auto saved = startTask([](LyricSrcEditListPage *p) -> QCoro::Task<QVariant> { co_return co_await p->saveTask(); }(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(saved->done && pending->done, 10000);
        QCOMPARE(pending->result, QVariant(true));
        QVERIFY(run.lyrics->lyrics[id].src["lrc"][0]["time"].get<double>() == 10.123);
        page.reset();

        // Leaving unsaved: no result, the caller's record untouched, the next opening shows the
        // stored text.
        page = open(caller, player, &pending);
        QTRY_COMPARE_WITH_TIMEOUT(dumpLines(page->store()->list()), u"10123:a|2000:b"_s, 10000);
        page->keyPressed(Qt::Key_Return, 0, false);
        page->keyPressed(Qt::Key_Return, 0, true);
        QCOMPARE(dumpLines(page->store()->list()), u"11123:a|12123:b"_s);
        MyRoute_c::back();
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->result.isValid());
        page.reset();
        page = open(caller, player, &pending);
        QTRY_COMPARE_WITH_TIMEOUT(dumpLines(page->store()->list()), u"10123:a|2000:b"_s, 10000);
    }

    // "下载": the name without the forbidden characters, the lines read back as they were; an
    // unwritable folder gives the toast and no file.
    void download()
    {
        ScriptedPlayer player;
        LyricEntity_c record = textRecord({{1.5, u"一"_s}, {-1, u"one"_s}, {62.25, u"二"_s}});
        record.name = u"a.b/c*?:\"<>|\\"_s;
        auto page = open(record, player);
        page->keyPressed(Qt::Key_Return, 0, false);
        const std::optional<QString> file = dbWait(page->downloadTask());
        QVERIFY(file);
        QCOMPARE(QFileInfo(*file).fileName(), u"abc.lrc"_s);
        QFile f(*file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(dumpLines(MyLyric_c::parseLrcStr(QString::fromUtf8(f.readAll())).lrc), u"10120:一|-1000:one|62250:二"_s);

        // The lyric folder is a file: nothing can be written there.
        const QString folder = QFileInfo(*file).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(ly::writeFile(folder, "x"));
        run.base.toasts.clear();
        QVERIFY(!dbWait(page->downloadTask()));
        QCOMPARE(run.toasts(), QStringList{u"歌词下载失败，可能该歌词名称不合法或没有文件写入权限"_s});
        QVERIFY(QFile::remove(folder));
    }
};

QTEST_GUILESS_MAIN(TestLyricEditor)
#include "tst_lyriceditor.moc"
