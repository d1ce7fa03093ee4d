// The play queue over the audio store and a scripted engine: stepping by the play modes,
// stepping over failing songs, the guard against rapid steps, the saved queue and history,
// shuffling, restoring at start, files handed to the program, and a long random run.
#include "QueueTestSupport.h"

#include "FakeService.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"
#include "UserStore.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MyPlayModel_e)

using SettingRows = QMap<qint64, QString>;
using SongRowSizes = QMap<qint64, int>;

namespace {

void setMode(PlaylistStore &queue, MyPlayModel_e mode)
{
    while (queue.playModel() != mode)
        queue.changePlayModel();
}

// A random source that gives the listed draws in order; `exhausted` is set when it runs dry.
struct ScriptedDraws {
    QList<int> draws;
    bool exhausted = false;
    quint32 operator()(quint32 bound)
    {
        if (draws.isEmpty()) {
            exhausted = true;
            return 0;
        }
        return quint32(draws.takeFirst()) % bound;
    }
};

QStringList songNames(const PlaylistEntity_c &list)
{
    QStringList names;
    for (const SongEntity_c &s : list.song)
        names << s.name;
    return names;
}

bool makeWav(const QString &path, double seconds)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"sine=frequency=440:sample_rate=44100:duration=%1"_s.arg(seconds), u"-ac"_s, u"2"_s, path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

class TestPlayQueue : public QObject {
    Q_OBJECT

    QueueRun run;

    PlaylistStore &queue() { return *run.queue; }

private slots:
    void initTestCase() { MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s)); }

    void init()
    {
        QueueRun::wipe();
        run.open();
        GlobalStore::appArg.clear();
        dbWait(queue().initDo());
    }
    void cleanup() { run.close(); }

    // --- stepping -------------------------------------------------------------------------

    void steps_data()
    {
        QTest::addColumn<MyPlayModel_e>("mode");
        QTest::addColumn<bool>("reallyRand");
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("current");   // -1: a song that is not in the queue
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("unavailable");
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<int>("expected");
        using M = MyPlayModel_e;
        const QList<int> none;
        QTest::addRow("order next") << M::Order << true << 3 << 1 << u"next"_s << none << none << 2;
        QTest::addRow("order next from the last wraps") << M::Order << true << 3 << 2 << u"next"_s << none << none << 0;
        QTest::addRow("order prev from the first wraps") << M::Order << true << 3 << 0 << u"prev"_s << none << none << 2;
        QTest::addRow("order prev") << M::Order << true << 3 << 2 << u"prev"_s << none << none << 1;
        QTest::addRow("order next, current not listed") << M::Order << true << 3 << -1 << u"next"_s << none << none << 0;
        QTest::addRow("order prev, current not listed") << M::Order << true << 3 << -1 << u"prev"_s << none << none << 2;
        QTest::addRow("only: the end repeats") << M::Only << true << 3 << 1 << u"end"_s << none << none << 1;
        QTest::addRow("only: a person moves on") << M::Only << true << 3 << 1 << u"next"_s << none << none << 2;
        QTest::addRow("only: prev") << M::Only << true << 3 << 1 << u"prev"_s << none << none << 0;
        QTest::addRow("only: the end of an unavailable song moves on")
            << M::Only << true << 3 << 1 << u"end"_s << QList<int>{1} << none << 2;
        QTest::addRow("rand draws another song") << M::Rand << true << 4 << 0 << u"next"_s << none << QList<int>{2} << 2;
        QTest::addRow("rand draws the current song: next in order")
            << M::Rand << true << 2 << 0 << u"next"_s << none << QList<int>{0} << 1;
        QTest::addRow("rand draw unavailable: then in order after it")
            << M::Rand << true << 4 << 0 << u"next"_s << QList<int>{1} << QList<int>{1} << 2;
        QTest::addRow("rand prev without a step draws") << M::Rand << true << 4 << 1 << u"prev"_s << none << QList<int>{3} << 3;
        QTest::addRow("shuffle-once steps in queue order") << M::Rand << false << 4 << 1 << u"next"_s << none << none << 2;
        QTest::addRow("order next over unavailable") << M::Order << true << 4 << 0 << u"next"_s << QList<int>{1, 2} << none << 3;
        QTest::addRow("order prev over unavailable") << M::Order << true << 4 << 3 << u"prev"_s << QList<int>{2} << none << 1;
    }
    void steps()
    {
        QFETCH(MyPlayModel_e, mode);
        QFETCH(bool, reallyRand);
        QFETCH(int, songs);
        QFETCH(int, current);
        QFETCH(QString, action);
        QFETCH(QList<int>, unavailable);
        QFETCH(QList<int>, draws);
        QFETCH(int, expected);

        setMode(queue(), mode);
        queue().setIsReallyRand(reallyRand);
        ScriptedDraws script{draws};
        queue().randomSource = std::ref(script);
        const PlaylistEntity_c list = testList(songs);
        QVERIFY(dbWait(queue().play_ssong(list, current >= 0 ? list.song[current] : testSong(99), false)));
        for (int i : unavailable)
            queue().songSrcAvailableShiftItemNum(list.song[i], 3, std::nullopt);

        if (action == u"prev"_s)
            dbWait(queue().prevClick());
        else
            dbWait(queue().nextClick(action == u"next"_s));
        QCOMPARE(run.current(), u"s%1"_s.arg(expected));
        QCOMPARE(run.engine->opened.last(), addressOf(expected));
        QVERIFY(!script.exhausted);
        QCOMPARE(script.draws, QList<int>());
    }

    // A song is stepped over while its failures exceed its successes by 3 or more.
    void availabilityThreshold_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("successes");
        QTest::addColumn<bool>("skipped");
        QTest::addRow("4 failures, 1 success") << 4 << 1 << true;
        QTest::addRow("3 failures, 1 success") << 3 << 1 << false;
        QTest::addRow("3 failures") << 3 << 0 << true;
        QTest::addRow("2 failures") << 2 << 0 << false;
    }
    void availabilityThreshold()
    {
        QFETCH(int, failures);
        QFETCH(int, successes);
        QFETCH(bool, skipped);
        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        for (int i = 0; i < failures; ++i)
            queue().songSrcAvailableShiftItemNum(list.song[1], 1, std::nullopt);
        queue().songSrcAvailableShiftItemNum(list.song[1], std::nullopt, successes);
        dbWait(queue().nextClick(true));
        QCOMPARE(run.current(), skipped ? u"s2"_s : u"s1"_s);
    }

    void nothingToPlayOnlyToasts()
    {
        dbWait(queue().nextClick(true));
        QCOMPARE(MyPopup::instance()->text(), u"请选择歌单"_s);

        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        for (const SongEntity_c &s : list.song)
            queue().songSrcAvailableShiftItemNum(s, 3, std::nullopt);
        const int opened = int(run.engine->opened.size());
        dbWait(queue().nextClick(true));
        QCOMPARE(MyPopup::instance()->text(), u"当前歌单内的歌曲都不能播放，请刷新或选择其他歌单"_s);
        dbWait(queue().prevClick());
        QCOMPARE(run.engine->opened.size(), opened);
        QCOMPARE(run.current(), u"s0"_s);
    }

    void guardDropsRapidSteps()
    {
        const PlaylistEntity_c list = testList(4);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        dbWait(queue().nextClick(true));
        dbWait(queue().nextClick(true));
        dbWait(queue().prevClick());
        QCOMPARE(run.current(), u"s1"_s);
        // A failed song's skip passes the guard.
        dbWait(queue().nextClick(true, true));
        QCOMPARE(run.current(), u"s2"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!queue().disableResetSongRunning(), 3000);
        dbWait(queue().nextClick(true));
        QCOMPARE(run.current(), u"s3"_s);
    }

    // The guard lasts its second, however late this thread comes back to it: the end of a song
    // that came in while the thread was held past that second moves on.
    void guardEndsOnTimeOnABusyThread()
    {
        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        dbWait(queue().nextClick(true));
        QCOMPARE(run.current(), u"s1"_s);
        QTRY_COMPARE(run.player()->state(), MyAudioState_e::Play);
        QVERIFY(queue().disableResetSongRunning());
        QMetaObject::invokeMethod(run.engine, [this] { run.engine->emitCompleted(); }, Qt::QueuedConnection);
        QThread::msleep(queue().disableResetSongMs + 300);
        QTRY_COMPARE(run.current(), u"s2"_s);
    }

    void prevRestartsAfterTenSeconds_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("expected");
        QTest::addRow("9.9 s: previous song") << qint64(9900) << u"s0"_s;
        QTest::addRow("10.0 s: restart") << qint64(10000) << u"s1"_s;
    }
    void prevRestartsAfterTenSeconds()
    {
        QFETCH(qint64, positionMs);
        QFETCH(QString, expected);
        queue().setDoRestartOnPrev(true);
        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[1], false)));
        QTRY_COMPARE(run.player()->state(), MyAudioState_e::Play);
        run.engine->emitPosition(positionMs);
        run.engine->calls.clear();
        dbWait(queue().prevClick());
        QCOMPARE(run.current(), expected);
        QCOMPARE(run.engine->calls.contains(u"seek 0"_s), expected == u"s1"_s);
    }

    void randPrevReturnsToTheLastSong()
    {
        queue().disableResetSongMs = 0;
        setMode(queue(), MyPlayModel_e::Rand);
        ScriptedDraws script{{2, 3}};
        queue().randomSource = std::ref(script);
        const PlaylistEntity_c list = testList(5);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        dbWait(queue().nextClick(true));
        QCOMPARE(run.current(), u"s2"_s);
        QueueRun::settle(10);
        dbWait(queue().prevClick());
        QCOMPARE(run.current(), u"s0"_s);
        QVERIFY(!queue().lastSsong());
        QueueRun::settle(10);
        dbWait(queue().prevClick());
        QCOMPARE(run.current(), u"s3"_s);
    }

    void changePlayModelCycles()
    {
        const QList<std::pair<MyPlayModel_e, QString>> cycle{
            {MyPlayModel_e::Rand, u"2"_s}, {MyPlayModel_e::Only, u"3"_s}, {MyPlayModel_e::Order, u"1"_s}};
        for (const auto &[mode, stored] : cycle) {
            queue().changePlayModel();
            QCOMPARE(queue().playModel(), mode);
            QCOMPARE(run.stored(PlaylistStore::kIdPlayModel), stored);
        }
    }

    // --- failures ---------------------------------------------------------------------------

    void failedSongsAreSkipped()
    {
        run.engine->failing = {addressOf(1)};
        const PlaylistEntity_c list = testList(4, 1000001, {2});
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        dbWait(queue().nextClick(true));
        // s1 fails to open, s2 has no source; both are counted and stepped over.
        QTRY_COMPARE(run.current(), u"s3"_s);
        QCOMPARE(run.engine->opened.last(), addressOf(3));
        QCOMPARE(queue().songSrcAvailable().value(PlaylistStore::songSrcAvailableKey(list.song[1])).faildNum, 1);
        QCOMPARE(queue().songSrcAvailable().value(PlaylistStore::songSrcAvailableKey(list.song[2])).faildNum, 1);
    }

    void failureSkippingStopsAfterNine()
    {
        PlaylistEntity_c list = testList(12);
        for (int i = 0; i < 12; ++i)
            run.engine->failing << addressOf(i);
        QVERIFY(!dbWait(queue().play_ssong(list, list.song[0], false)));
        QTRY_COMPARE(MyPopup::instance()->text(), u"播放歌曲失败"_s);
        QueueRun::settle(100);
        QCOMPARE(run.engine->calls.filter(u"open "_s).size(), 9);
    }

    // A song that fails, with nothing after it to play: the player is not left loading (a
    // spinner that never ends) nor polling for a start. A file libmpv cannot read fails before
    // its open has answered, and the open still counts as done.
    void failureLeavesNothingLoading_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::addRow("refused") << false;
        QTest::addRow("failed as it opened") << true;
    }
    void failureLeavesNothingLoading()
    {
        QFETCH(bool, atOnce);
        queue().setDoAutoNextWhenPlayFaild(false);
        (atOnce ? run.engine->failingAtOnce : run.engine->failing) = {addressOf(0)};
        const PlaylistEntity_c list = testList(3);
        dbWait(queue().play_ssong(list, list.song[0], false));
        QTRY_COMPARE(MyPopup::instance()->text(), u"播放歌曲失败"_s);
        QueueRun::settle(300);
        MyAudioPlayer_c *player = run.audio->player();
        QVERIFY(!player->isLoading());
        QVERIFY(!player->hasTimerDoPlay());
        QVERIFY(player->state() != MyAudioState_e::Play);
        QCOMPARE(run.engine->calls.filter(u"play"_s).size(), 0);
    }

    void failureSkippingOff()
    {
        queue().setDoAutoNextWhenPlayFaild(false);
        run.engine->failing = {addressOf(0)};
        const PlaylistEntity_c list = testList(3);
        QVERIFY(!dbWait(queue().play_ssong(list, list.song[0], false)));
        QueueRun::settle(100);
        QCOMPARE(run.current(), u"s0"_s);
        QCOMPARE(run.engine->calls.filter(u"open "_s).size(), 1);
        QCOMPARE(MyPopup::instance()->text(), u"播放歌曲失败"_s);
        QCOMPARE(run.stored(PlaylistStore::kIdDoAutoNextWhenPlayFaild), u"false"_s);
    }

    // A completed song moves on by the play mode, not as a person's step.
    void completionSteps()
    {
        setMode(queue(), MyPlayModel_e::Only);
        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[1], false)));
        QTRY_COMPARE(run.player()->state(), MyAudioState_e::Play);
        run.engine->opened.clear();
        run.engine->emitCompleted();
        QTRY_COMPARE(run.engine->opened, QStringList{addressOf(1)});
        QCOMPARE(queue().songSrcAvailable().value(PlaylistStore::songSrcAvailableKey(list.song[1])).succNum, 1);
    }

    // A song played to its end is reported to the service with the source that played, once a
    // user is signed in.
    void completionReportsTheListen()
    {
        FakeService svc;
        svc.on("POST", "/api/playlist/add/listen/list", FakeReply::envelope(2000, true));
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        auto user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(user.get());
        user->setUser(7, u"tester"_s);
        dbWait(user->signIn_todo(u"t7"_s));
        const PlaylistEntity_c list = testList(2);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        QTRY_COMPARE(run.player()->state(), MyAudioState_e::Play);
        run.engine->emitCompleted();
        QTRY_COMPARE(svc.requestsTo(u"/api/playlist/add/listen/list"_s).size(), 1);
        const FakeRequest report = svc.requestsTo(u"/api/playlist/add/listen/list"_s).first();
        QCOMPARE(report.query.queryItemValue(u"pid"_s), QString::number(list.pid));
        QCOMPARE(report.body, localSource(pathOf(0)).toString().toUtf8());
        QTRY_COMPARE(queue().slist().listen, qint64(1));
        run.close();   // before the user store goes
        MyNet_c::to()->signOut_todo();
        MyUrl_e::resetDefaults();
    }

    // --- what follows a song change ---------------------------------------------------------

    void queueRowByPid_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<bool>("written");
        QTest::addRow("service list 1,000,001") << qint64(1000001) << true;
        QTest::addRow("temporary list") << qint64(103) << true;
        QTest::addRow("service list 1,000,000") << qint64(1000000) << false;
        QTest::addRow("local songs") << qint64(101) << false;
        QTest::addRow("history") << qint64(102) << false;
    }
    void queueRowByPid()
    {
        QFETCH(qint64, pid);
        QFETCH(bool, written);
        dbWait(run.db->song->sets(SongEntityDB::fromCreate(QList<SongEntity_c>{testSong(50)}, 110)));
        const PlaylistEntity_c list = testList(2, pid);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        const auto rows = dbWait(run.db->song->gets(QList<qint64>{110}));
        const QStringList expected = written ? QStringList{u"s0"_s, u"s1"_s} : QStringList{u"s50"_s};
        QCOMPARE(songNames(PlaylistEntity_c{.song = *rows[0]->data()}), expected);
        QCOMPARE(PlaylistEntity_c::fromJsonStr(*run.stored(PlaylistStore::kIdSlist)).pid, pid);
    }

    // A playlist without songs made current while another queue plays: the queue becomes empty.
    void emptyPlaylistMadeCurrent()
    {
        const PlaylistEntity_c list = testList(2);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        PlaylistEntity_c empty = testList(0, 201);
        dbWait(queue().set_ssong(empty, list.song[1], false));
        QCOMPARE(queue().slist().pid, 201);
        QVERIFY(queue().slist().song.isEmpty());
        QCOMPARE(queue().ssong().sid, list.song[1].sid);
    }

    void historyKeepsNoRepeats()
    {
        const PlaylistEntity_c list = testList(3);
        const auto historyNames = [this] {
            QStringList names;
            for (const HistorySongEntityDB &row : dbWait(run.db->historySong->anyId(MySortOrder_e::Asc)))
                names << row.data()->name;
            return names;
        };
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        QTRY_COMPARE(historyNames(), QStringList{u"s0"_s});
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        QVERIFY(dbWait(queue().play_ssong(list, list.song[1], false)));
        QTRY_COMPARE(historyNames(), (QStringList{u"s0"_s, u"s1"_s}));
        QCOMPARE(SongEntity_c::fromJsonStr(*run.stored(PlaylistStore::kIdSsong)).name, u"s1"_s);
    }

    // Quick skips: the lookups of the songs skipped over never become current, even when they
    // finish last, and neither does their saved current song.
    void quickSkipsKeepOnlyTheLastSong()
    {
        run.lyric->holdLookups = true;
        const PlaylistEntity_c list = testList(4);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        // The same song again at once, then three steps, before any lookup or history step ends.
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        for (int i = 0; i < 3; ++i)
            dbWait(queue().nextClick(true, true));
        QCOMPARE(run.current(), u"s3"_s);
        QCOMPARE(run.lyric->started, (QStringList{u"s0"_s, u"s0"_s, u"s1"_s, u"s2"_s, u"s3"_s}));
        emit run.lyric->released();
        QTRY_COMPARE(run.lyric->applied, QStringList{u"s3"_s});
        QueueRun::settle(200);
        QCOMPARE(SongEntity_c::fromJsonStr(*run.stored(PlaylistStore::kIdSsong)).name, u"s3"_s);
        // How many of the skipped songs reach the history depends on when the database answers;
        // never one song twice in a row, and the last is the current song.
        QStringList history;
        for (const HistorySongEntityDB &row : dbWait(run.db->historySong->anyId(MySortOrder_e::Asc)))
            history << row.data()->name;
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.last(), u"s3"_s);
        for (int i = 1; i < history.size(); ++i)
            QVERIFY2(history[i] != history[i - 1], qPrintable(history.join(u',')));
    }

    void positionMemoryFollowsTheSong()
    {
        queue().setSonglistScrollType(SonglistAutoScrollType_e::Songsid);
        const PlaylistEntity_c list = testList(3, 200);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[2], false)));
        QCOMPARE(queue().songlistScrollPostion().value(u"200"_s), list.song[2].sid);
        QTRY_COMPARE(run.stored(PlaylistStore::kIdSonglistScrollPostion), u"{\"200\":102}"_s);
        // An emptied memory removes its row rather than writing "{}".
        queue().setSonglistScrollPostion({});
        QTRY_COMPARE(run.stored(PlaylistStore::kIdSonglistScrollPostion), std::nullopt);
        // A playlist of another owner is not remembered.
        PlaylistEntity_c other = testList(3, 201);
        other.uid = 7;
        QVERIFY(dbWait(queue().play_ssong(other, other.song[1], false)));
        QVERIFY(queue().songlistScrollPostion().isEmpty());
    }

    // --- shuffle ------------------------------------------------------------------------------

    // Shuffle-once orders the queue by a uniform random permutation: over 6000 shuffles of three
    // songs each of the six orders comes 1000 ± 150 times (a sort with a random comparison is far
    // off), and the seed makes the run repeatable.
    void shuffleOnceIsUniform()
    {
        setMode(queue(), MyPlayModel_e::Rand);
        queue().setIsReallyRand(false);
        queue().setRandomSeed(20261214);
        const PlaylistEntity_c list = testList(3);
        QHash<QString, int> counts;
        for (int i = 0; i < 6000; ++i) {
            queue().set_slist(list, true);
            ++counts[songNames(queue().slist()).join(u',')];
        }
        QCOMPARE(counts.size(), 6);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(qAbs(it.value() - 1000) <= 150, qPrintable(it.key() + u' ' + QString::number(it.value())));
    }

    void shuffleOnceKeepsTheQueue()
    {
        setMode(queue(), MyPlayModel_e::Rand);
        queue().setIsReallyRand(false);
        queue().setRandomSeed(7);
        const PlaylistEntity_c list = testList(8);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], true)));
        const QStringList shuffled = songNames(queue().slist());
        QVERIFY(shuffled != songNames(list));
        QCOMPARE(queue().slist().song_num, 8);
        // The queue itself played again keeps its order; later steps follow it.
        QVERIFY(dbWait(queue().play_ssong(queue().slist(), queue().slist().song[3], true)));
        QCOMPARE(songNames(queue().slist()), shuffled);
        dbWait(queue().nextClick(true, true));
        QCOMPARE(run.current(), shuffled[4]);
    }

    // --- restore ------------------------------------------------------------------------------

    void restoreAfterRestart()
    {
        queue().changePlayModel();   // Rand
        queue().setDoRestartOnPrev(true);
        queue().setDoAutoNextWhenPlayFaild(false);
        queue().setDoScrollToSSong(true);
        queue().setUseAudioQuality(MyAudioQuality_e::SQ);
        queue().setSonglistScrollType(SonglistAutoScrollType_e::Songsid);
        const PlaylistEntity_c list = testList(3);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[2], false)));
        QTRY_COMPARE(run.stored(PlaylistStore::kIdSsong).has_value(), true);

        run.close();
        run.open();
        dbWait(run.queue->initDo());
        PlaylistStore &q = queue();
        QVERIFY(!q.hasInitIntent());
        QCOMPARE(q.playModel(), MyPlayModel_e::Rand);
        QVERIFY(q.doRestartOnPrev());
        QVERIFY(!q.doAutoNextWhenPlayFaild());
        QVERIFY(q.doScrollToSSong());
        QCOMPARE(q.useAudioQuality(), MyAudioQuality_e::SQ);
        QCOMPARE(q.songlistScrollType(), SonglistAutoScrollType_e::Songsid);
        QCOMPARE(q.songlistScrollPostion().value(u"1000001"_s), list.song[2].sid);
        QCOMPARE(q.slist().pid, 1000001);
        QCOMPARE(songNames(q.slist()), songNames(list));
        QCOMPARE(q.ssong(), list.song[2]);
        // Loaded into the player, not playing.
        QCOMPARE(run.engine->opened, QStringList{addressOf(2)});
        QueueRun::settle(300);
        QVERIFY(!run.engine->calls.contains(u"play"_s));
    }

    void restoreRows_data()
    {
        QTest::addColumn<SettingRows>("rows");
        QTest::addColumn<SongRowSizes>("songRows");   // pid -> number of songs in its song row
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("reallyRand");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<int>("songs");
        QTest::addColumn<QString>("song");
        QTest::addColumn<bool>("opened");

        const auto slist = [](qint64 pid) { return testList(0, pid).toJsonStr_noSong(); };
        const QString s1 = testSong(1).toString();
        const QString noSong = SongEntity_c().toString();
        const QMap<qint64, int> queueRow{{110, 3}};
        using R = QMap<qint64, QString>;
        QTest::addRow("nothing stored") << R{} << QMap<qint64, int>{} << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("mode 3") << R{{1120000, u"3"_s}} << QMap<qint64, int>{} << 1 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("mode 2") << R{{1120000, u"2"_s}} << QMap<qint64, int>{} << 2 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("mode 4") << R{{1120000, u"4"_s}} << QMap<qint64, int>{} << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("mode x") << R{{1120000, u"x"_s}} << QMap<qint64, int>{} << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("quality 0") << R{{1100004, u"0"_s}} << QMap<qint64, int>{} << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("quality 40") << R{{1100004, u"40"_s}} << QMap<qint64, int>{} << 0 << 40 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("really random False") << R{{1120003, u"False"_s}} << QMap<qint64, int>{} << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("really random false") << R{{1120003, u"false"_s}} << QMap<qint64, int>{} << 0 << 100 << false << qint64(-1) << 0 << QString() << false;
        QTest::addRow("pid -1") << R{{1100002, slist(-1)}, {1120001, s1}} << queueRow << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("temporary list from the saved queue") << R{{1100002, slist(103)}, {1120001, s1}} << queueRow
                                                             << 0 << 100 << true << qint64(103) << 3 << u"s1"_s << true;
        QTest::addRow("history restores nothing") << R{{1100002, slist(102)}, {1120001, s1}} << queueRow
                                                  << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
        QTest::addRow("song with sid -1: queue only") << R{{1100002, slist(103)}, {1120001, noSong}} << queueRow
                                                      << 0 << 100 << true << qint64(103) << 3 << QString() << false;
        QTest::addRow("service list from its own row") << R{{1100002, slist(1000001)}, {1120001, s1}}
                                                       << QMap<qint64, int>{{110, 3}, {1000001, 2}}
                                                       << 0 << 100 << true << qint64(1000001) << 2 << u"s1"_s << true;
        QTest::addRow("unreadable queue header") << R{{1100002, u"{"_s}, {1120001, s1}} << queueRow
                                                 << 0 << 100 << true << qint64(-1) << 0 << QString() << false;
    }
    void restoreRows()
    {
        QFETCH(SettingRows, rows);
        QFETCH(SongRowSizes, songRows);
        QFETCH(int, mode);
        QFETCH(int, quality);
        QFETCH(bool, reallyRand);
        QFETCH(qint64, pid);
        QFETCH(int, songs);
        QFETCH(QString, song);
        QFETCH(bool, opened);

        run.close();
        QueueRun::wipe();
        run.open();
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            run.store(it.key(), it.value());
        for (auto it = songRows.cbegin(); it != songRows.cend(); ++it)
            dbWait(run.db->song->sets(SongEntityDB::fromCreate(testList(it.value()).song, it.key())));
        dbWait(queue().initDo());

        QCOMPARE(queue().playModelInt(), mode);
        QCOMPARE(queue().useAudioQualityCode(), quality);
        QCOMPARE(queue().isReallyRand(), reallyRand);
        QCOMPARE(queue().slist().pid, pid);
        QCOMPARE(queue().slist().song.size(), songs);
        QCOMPARE(queue().ssong().name, song);
        QCOMPARE(!run.engine->opened.isEmpty(), opened);
        if (rows.contains(1100004))
            QCOMPARE(run.stored(1100004), rows.value(1100004));
    }

    void restorePositionMemory()
    {
        run.close();
        QueueRun::wipe();
        run.open();
        run.store(PlaylistStore::kIdSonglistScrollPostion, u"{\"5\":3,\"6\":\"x\",\"7\":4}"_s);
        run.store(PlaylistStore::kIdSonglistScrollType, u"3"_s);
        dbWait(queue().initDo());
        QCOMPARE(queue().songlistScrollPostion(), (QMap<QString, qint64>{{u"5"_s, 3}}));
        QCOMPARE(queue().songlistScrollType(), SonglistAutoScrollType_e::Songsid);
        const PlaylistEntity_c list = testList(1, 200);
        QVERIFY(dbWait(queue().play_ssong(list, list.song[0], false)));
        QTRY_COMPARE(run.stored(PlaylistStore::kIdSonglistScrollPostion), u"{\"200\":100,\"5\":3}"_s);
    }

    // Arguments on the command line skip the restore when one of them plays; when none does, the
    // last queue comes back as at a start without arguments.
    void argumentsSkipTheRestoreOnlyWhenOnePlays_data()
    {
        QTest::addColumn<bool>("playable");
        QTest::addRow("a playable file") << true;
        QTest::addRow("no playable file") << false;
    }
    void argumentsSkipTheRestoreOnlyWhenOnePlays()
    {
        QFETCH(bool, playable);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"handed.wav"_s);
        QVERIFY(makeWav(file, 3));
        run.close();
        QueueRun::wipe();
        run.open();
        run.store(PlaylistStore::kIdSlist, testList(0, 103).toJsonStr_noSong());
        run.store(PlaylistStore::kIdSsong, testSong(1).toString());
        dbWait(run.db->song->sets(SongEntityDB::fromCreate(testList(3).song, 110)));
        GlobalStore::appArg = {u"/no/such/file.mp3"_s};
        if (playable)
            GlobalStore::appArg << file;
        dbWait(queue().initDo());
        GlobalStore::appArg.clear();
        QCOMPARE(queue().hasInitIntent(), playable);
        if (playable) {
            QTRY_COMPARE(run.current(), u"handed"_s);
            QCOMPARE(songNames(queue().slist()), QStringList{u"handed"_s});
            return;
        }
        QCOMPARE(songNames(queue().slist()), songNames(testList(3)));
        QCOMPARE(queue().ssong(), testSong(1));
    }

    // --- files handed to the program ----------------------------------------------------------

    void playShareListPlaysTheAcceptedFiles()
    {
        QTemporaryDir dir;
        const QString one = dir.filePath(u"one.wav"_s), two = dir.filePath(u"two.wav"_s);
        const QString small = dir.filePath(u"small.wav"_s), text = dir.filePath(u"notes.txt"_s);
        // 3 s of 44.1 kHz stereo is above the 500 KB floor of the default filter; 0.5 s is not.
        QVERIFY(makeWav(one, 3));
        QVERIFY(makeWav(two, 3));
        QVERIFY(makeWav(small, 0.5));
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(600000, 'x'));
        notes.close();

        QVERIFY(dbWait(queue().playShareList({one, text, small, two})));
        QTRY_COMPARE(run.current(), u"one"_s);
        QCOMPARE(queue().slist().pid, 103);
        QCOMPARE(songNames(queue().slist()), (QStringList{u"one"_s, u"two"_s}));
        QCOMPARE(run.engine->opened, QStringList{QUrl::fromLocalFile(one).toString()});
        QTRY_VERIFY(run.engine->calls.contains(u"play"_s));

        QVERIFY(!dbWait(queue().playShareList({text, small, dir.filePath(u"gone.mp3"_s)})));
        QueueRun::settle(100);
        QCOMPARE(run.current(), u"one"_s);
    }

    // Next pressed right after files were handed over steps within them: it waits until they
    // are all in the queue (the first plays before the others are checked).
    void stepRightAfterAHandOverGoesToTheHandedFiles()
    {
        QTemporaryDir dir;
        const QString one = dir.filePath(u"one.wav"_s), two = dir.filePath(u"two.wav"_s);
        QVERIFY(makeWav(one, 3));
        QVERIFY(makeWav(two, 3));
        QCoro::Task<bool> handing = queue().playShareList({one, two});
        queue().next_click(true);
        QVERIFY(dbWait(std::move(handing)));
        QTRY_COMPARE(run.current(), u"two"_s);
        QCOMPARE(songNames(queue().slist()), (QStringList{u"one"_s, u"two"_s}));
    }

    // What the window's drop area hands over: its local files, in drop order, become the queue;
    // addresses that are no local file are skipped.
    void droppedFilesBecomeTheQueue()
    {
        QTemporaryDir dir;
        const QString one = dir.filePath(u"one.wav"_s), two = dir.filePath(u"two.wav"_s);
        QVERIFY(makeWav(one, 3));
        QVERIFY(makeWav(two, 3));

        queue().playDroppedUrls({QUrl(u"https://127.0.0.1:9/one.wav"_s)});
        QueueRun::settle(100);
        QVERIFY(run.engine->opened.isEmpty());

        queue().playDroppedUrls({QUrl::fromLocalFile(two), QUrl(u"https://127.0.0.1:9/x.mp3"_s), QUrl::fromLocalFile(one)});
        QTRY_COMPARE(run.current(), u"two"_s);
        // The first file plays before the rest are read and added behind it.
        QTRY_COMPARE(songNames(queue().slist()), (QStringList{u"two"_s, u"one"_s}));
        QCOMPARE(run.engine->opened, QStringList{QUrl::fromLocalFile(two).toString()});
    }

    // --- a long random run --------------------------------------------------------------------

    // Thousands of steps, failures, completions, mode changes and new queues in random order:
    // nothing crashes, every step lands on a song of the queue, nothing is logged as an error by
    // the queue, and the saved current song is the last one opened.
    void randomRun()
    {
        LogCapture errors(MyLogLevel::Severe);
        queue().disableResetSongMs = 0;
        queue().setRandomSeed(11);
        QRandomGenerator random(42);
        QString openedName;
        connect(&queue(), &PlaylistStore::ssongChanged, this, [&] { openedName.clear(); });
        connect(&queue(), &PlaylistStore::songOpened, this, [&] { openedName = queue().ssong().name; });

        const auto newQueue = [&] {
            const int n = 1 + int(random.bounded(8));
            QSet<int> noSource;
            for (int i = 0; i < n; ++i) {
                const quint32 kind = random.bounded(10);
                if (kind == 0)
                    noSource << i;
                if (kind == 1)
                    run.engine->failing << addressOf(i);
                else
                    run.engine->failing.remove(addressOf(i));
            }
            const PlaylistEntity_c list = testList(n, 1000001 + random.bounded(3), noSource);
            queue().play_ssong(list, list.song[int(random.bounded(quint32(n)))], random.bounded(2) == 0);
        };
        newQueue();
        for (int event = 0; event < 4000; ++event) {
            switch (random.bounded(9)) {
            case 0: queue().next_click(true); break;
            case 1: queue().next_click(true, true); break;
            case 2: queue().prev_click(); break;
            case 3: run.engine->emitError(u"decoder error"_s); break;
            case 4: run.engine->emitCompleted(); break;
            case 5: queue().changePlayModel(); break;
            case 6: queue().setIsReallyRand(random.bounded(2) == 0); break;
            case 7: run.engine->emitPlaying(true); break;
            case 8:
                if (random.bounded(10) == 0)
                    newQueue();
                break;
            }
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
            const int index = queue().getSsongIndex();
            QVERIFY(index >= -1 && index < queue().slist().song.size());
            if (index >= 0)
                QCOMPARE(queue().slist().song[index].sid, queue().ssong().sid);
        }
        QueueRun::settle(500);
        const int calls = int(run.engine->calls.size());
        QueueRun::settle(300);
        QCOMPARE(run.engine->calls.size(), calls);   // the queued steps have ended
        if (!openedName.isEmpty())
            QCOMPARE(SongEntity_c::fromJsonStr(*run.stored(PlaylistStore::kIdSsong)).name, openedName);
        const QStringList queueErrors = errors.lines().filter(QRegularExpression(u"^(PlaylistStore|Global) "_s));
        QVERIFY2(queueErrors.isEmpty(), qPrintable(queueErrors.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlayQueue)
#include "tst_playqueue.moc"
