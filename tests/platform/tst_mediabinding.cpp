// The media keys end to end: a real client (playerctl) and real key presses (xdotool) reach the
// program's player and play queue through the start-up's bindings, and MPRIS clients see the
// player's state, volume and position.
// Runs on an X server of its own, a private session bus and a PulseAudio null sink.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "MyMprisBinding.h"
#include "PlaylistStore.h"
#include "RunProcess.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

Q_DECLARE_METATYPE(MyPlayModel_e)

namespace {

RunResult playerctl(const QString &command)
{
    return runProcess(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=tesselo")} + command.split(u' '));
}

// A queue of local files, song i being "s<i>" at `paths[i]`.
PlaylistEntity_c localList(const QStringList &paths)
{
    PlaylistEntity_c list;
    list.pid = 1000001;
    list.name = QStringLiteral("keys");
    list.state = 200;
    list.access = 200;
    list.type = 101;
    QList<SongEntity_c> songs;
    for (int i = 0; i < paths.size(); ++i) {
        SongAudioSrc_c source(paths[i]);
        source.info.type = MySrcType_e::Local;
        songs << SongEntity_c{.sid = i + 1, .name = QStringLiteral("s%1").arg(i), .type = 101, .audio = {source}};
    }
    list.setSongs(songs);
    return list;
}

} // namespace

class TestMediaBinding : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    MyAudioPlayer_c *m_player = nullptr;
    QString m_song;   // a 60 s tone

    bool stays(MyAudioState_e state)
    {
        QTest::qWait(300);
        return m_player->state() == state;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        m_song = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/long.wav");
        QCOMPARE(runProcess(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:duration=60", m_song}, 60000).code, 0);

        // The stores and the once-only initialisation, as the program starts them.
        m_app = new MyApp(&m_engine, this);
        QCoro::waitFor(MyApp::initStore());
        QCoro::waitFor(m_app->initMaterialAppTask());
        QVERIFY(m_app->hasInitDone());

        m_player = GlobalStore::audio_s()->player();
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        QCoro::waitFor(GlobalStore::playlist_s()->initDo());   // an empty queue: nothing to restore
    }

    // Play with nothing in the queue stays stopped: no "Playing" at 0:00 in silence.
    void playOnEmptyQueueStaysStopped()
    {
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Stopped"));
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QCOMPARE(playerctl(QStringLiteral("play-pause")).code, 0);
        QVERIFY(stays(MyAudioState_e::Stop));
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Stopped"));
    }

    // With a song in the queue, Play plays it.
    void playStartsTheQueue()
    {
        const PlaylistEntity_c list = localList({m_song});
        GlobalStore::playlist_s()->set_slist(list, false);
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
        // Paused at 0 ms the player reports Stop: let the song get going first.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentMs() > 0, 10000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"));
    }

    // A client's volume is the player's, both ways.
    void volumeBothWays()
    {
        QCOMPARE(playerctl(QStringLiteral("volume 0.4")).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_player->volume01() - 0.4) < 1e-9, 5000);
        QCOMPARE(playerctl(QStringLiteral("volume")).out.trimmed(), QByteArray("0.400000"));
        QCoro::waitFor(m_player->setVolume(0.7));
        QCOMPARE(playerctl(QStringLiteral("volume")).out.trimmed(), QByteArray("0.700000"));
        QCoro::waitFor(m_player->setVolume(1));
    }

    void positionOfPlayingFile()
    {
        // Past the first second, so that a position in the wrong unit cannot pass. A new stream on
        // the null sink may wait a moment before it plays, so wait for the position itself.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentMs() > 1100, 10000);
        const qint64 beforeMs = m_player->currentMs();
        const RunResult r = playerctl(QStringLiteral("position"));
        const qint64 afterMs = m_player->currentMs();
        QCOMPARE(r.code, 0);
        bool ok = false;
        const double seconds = r.out.trimmed().toDouble(&ok);
        QVERIFY2(ok, r.out.constData());
        QVERIFY2(beforeMs > 1000 && seconds >= beforeMs / 1000.0 - 0.01 && seconds <= afterMs / 1000.0 + 0.01,
                 qPrintable(QStringLiteral("%1 s, player at %2..%3 ms").arg(seconds).arg(beforeMs).arg(afterMs)));
    }

    // The pause key and MPRIS Pause pause, and pausing again never resumes.
    void pauseNeverResumes()
    {
        QCOMPARE(playerctl(QStringLiteral("pause")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Pause, 5000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Paused"));
        QCOMPARE(playerctl(QStringLiteral("pause")).code, 0);
        QVERIFY(stays(MyAudioState_e::Pause));
        QCOMPARE(runProcess(QStringLiteral("xdotool"), {"key", "XF86AudioPause"}).code, 0);
        QVERIFY(stays(MyAudioState_e::Pause));
    }

    void playAndToggle()
    {
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 5000);
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QVERIFY(stays(MyAudioState_e::Play));

        QCOMPARE(runProcess(QStringLiteral("xdotool"), {"key", "XF86AudioPlay"}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Pause, 5000);
        QCOMPARE(playerctl(QStringLiteral("play-pause")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 5000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"));
    }

    // Stop is "Stopped" for MPRIS clients, though libmpv only pauses and keeps the position; Play
    // goes on.
    void stopStops_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addRow("stop key") << "xdotool" << QStringList{"key", "XF86AudioStop"};
        QTest::addRow("MPRIS Stop") << "playerctl" << QStringList{"--player=tesselo", "stop"};
    }
    void stopStops()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QCOMPARE(runProcess(program, args).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->state() != MyAudioState_e::Play, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Stopped"), 15000);
        QVERIFY(m_player->currentMs() > 0);   // kept where it was
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"), 15000);
    }

    // The volume clients see is the user's, never the passing values of a fade.
    void volumeIsTheUsersDuringFades()
    {
        QCoro::waitFor(m_player->setVolume(0.8));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("volume")).out.trimmed(), QByteArray("0.800000"), 5000);
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Awaly; };
        PlayerctlFollower follow(QStringLiteral("volume"));
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("0.800000\n"), 10000);
        QSignalSpy volume(m_player, &MyAudioPlayer_c::volumeChanged);
        QCoro::waitFor(m_player->pause());
        QCoro::waitFor(m_player->resume());
        QVERIFY(volume.count() >= 4);   // the fades stepped the engine's volume
        QTest::qWait(500);
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        QCOMPARE(follow.lines, QByteArray("0.800000\n"));
        QCoro::waitFor(m_player->setVolume(1));
    }

    // Play modes and LoopStatus/Shuffle, both ways: Only = Track, Rand = shuffle, Order = Playlist.
    void loopAndShuffleFollowTheMode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<MyPlayModel_e>("mode");
        QTest::addColumn<QByteArray>("loop");
        QTest::addColumn<QByteArray>("shuffle");
        QTest::addRow("loop Track") << "loop Track" << MyPlayModel_e::Only << QByteArray("Track") << QByteArray("Off");
        QTest::addRow("shuffle On") << "shuffle On" << MyPlayModel_e::Rand << QByteArray("Playlist") << QByteArray("On");
        QTest::addRow("loop Playlist keeps shuffling") << "loop Playlist" << MyPlayModel_e::Rand << QByteArray("Playlist") << QByteArray("On");
        QTest::addRow("shuffle Off") << "shuffle Off" << MyPlayModel_e::Order << QByteArray("Playlist") << QByteArray("Off");
        QTest::addRow("loop Track again") << "loop Track" << MyPlayModel_e::Only << QByteArray("Track") << QByteArray("Off");
        QTest::addRow("loop None") << "loop None" << MyPlayModel_e::Order << QByteArray("Playlist") << QByteArray("Off");
    }
    void loopAndShuffleFollowTheMode()
    {
        QFETCH(QString, command);
        QFETCH(MyPlayModel_e, mode);
        QFETCH(QByteArray, loop);
        QFETCH(QByteArray, shuffle);
        PlaylistStore *queue = GlobalStore::playlist_s();
        QCOMPARE(playerctl(command).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(queue->playModel(), mode, 5000);
        QCOMPARE(playerctl(QStringLiteral("loop")).out.trimmed(), loop);
        QCOMPARE(playerctl(QStringLiteral("shuffle")).out.trimmed(), shuffle);
    }
    void modeChangesAreSeen()
    {
        PlaylistStore *queue = GlobalStore::playlist_s();
        while (queue->playModel() != MyPlayModel_e::Order)
            queue->changePlayModel();
        queue->changePlayModel();   // Rand
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("shuffle")).out.trimmed(), QByteArray("On"), 5000);
        queue->changePlayModel();   // Only
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("loop")).out.trimmed(), QByteArray("Track"), 5000);
        QCOMPARE(playerctl(QStringLiteral("shuffle")).out.trimmed(), QByteArray("Off"));
        queue->changePlayModel();   // Order
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("loop")).out.trimmed(), QByteArray("Playlist"), 5000);
    }

    // Changing songs (a client's Next, a song that ends) is seen as playing throughout, never as
    // a pause or stop in between.
    void noFlickerAtSongChanges()
    {
        PlaylistStore *queue = GlobalStore::playlist_s();
        queue->disableResetSongMs = 0;
        while (queue->playModel() != MyPlayModel_e::Order)
            queue->changePlayModel();
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            paths << qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/short%1.wav").arg(i);
            QCOMPARE(runProcess(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                          "sine=frequency=660:duration=1.5", paths.last()}, 60000).code, 0);
        }
        const PlaylistEntity_c list = localList(paths);
        QVERIFY(QCoro::waitFor(queue->play_ssong(list, list.song[0], false)));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"), 10000);

        PlayerctlFollower follow(QStringLiteral("status"));
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Playing\n"), 10000);
        QCOMPARE(playerctl(QStringLiteral("next")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, QStringLiteral("s1"), 10000);
        // s1 ends by itself and s0 follows.
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, QStringLiteral("s0"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
        QTest::qWait(MyMprisBinding::settleMs + 200);
        QCOMPARE(follow.lines, QByteArray("Playing\n"));
    }

    // Previous and Next step the queue as the user's buttons do: in single-song loop a user's
    // Next goes on to the next song, where the end of a song would repeat it.
    void stepKeysStepTheQueue_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const QString playerctl = QStringLiteral("playerctl");
        const QString xdotool = QStringLiteral("xdotool");
        QTest::addRow("MPRIS Next") << playerctl << QStringList{"--player=tesselo", "next"} << 0 << 1;
        QTest::addRow("MPRIS Previous") << playerctl << QStringList{"--player=tesselo", "previous"} << 1 << 0;
        QTest::addRow("next key") << xdotool << QStringList{"key", "XF86AudioNext"} << 1 << 2;
        QTest::addRow("previous key wraps") << xdotool << QStringList{"key", "XF86AudioPrev"} << 0 << 2;
    }
    void stepKeysStepTheQueue()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, from);
        QFETCH(int, to);
        PlaylistStore *queue = GlobalStore::playlist_s();
        queue->disableResetSongMs = 0;   // the guard against rapid steps is not under test
        for (int i = 0; i < 3 && queue->playModel() != MyPlayModel_e::Only; ++i)
            queue->changePlayModel();
        QCOMPARE(queue->playModel(), MyPlayModel_e::Only);
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/s%1.wav").arg(i);
            QVERIFY(QFile::exists(paths.last()) || QFile::copy(m_song, paths.last()));
        }
        const PlaylistEntity_c list = localList(paths);
        QVERIFY(QCoro::waitFor(queue->play_ssong(list, list.song[from], false)));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);

        QCOMPARE(runProcess(program, args).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(queue->ssong().name, list.song[to].name, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
    }

    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");   // libmpv needs it
    TestMediaBinding test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediabinding.moc"
