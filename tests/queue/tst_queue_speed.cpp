// The play queue over the real libmpv engine, heard on a PulseAudio null sink
// (tests/support/with-pulse.sh): twenty short songs of several formats play to their ends one
// after the other while the listener changes the speed at random moments, several of them in
// each song's last second, with the fades on and off. Every song must end and hand over to the
// next; each must be heard.
#include "MediaFixtures.h"
#include "MySoundRecorder.h"
#include "QueueTestSupport.h"

#include "MyMpvEngine.h"
#include "MyTask.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The songs last 3 s: even at the highest speed one plays for longer than the queue's 1 s guard
// against rapid steps, which drops an end that comes sooner after the step to the song.
constexpr int kSongSeconds = 3;
constexpr int kSongs = 20;
// The speeds the play bar's buttons step through.
constexpr double kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25};

// One song as the queue played it: when it started to sound and when the next one took over
// (ms since the recording began), and the speeds set while it played.
struct PlayedSong {
    qint64 startMs = -1;
    qint64 endMs = -1;
    QStringList speeds;
};

} // namespace

class TestQueueSpeed : public QObject {
    Q_OBJECT

    QueueRun run;
    QStringList m_files;   // one file per format that ffmpeg could make

    PlaylistEntity_c songList() const
    {
        PlaylistEntity_c list;
        list.pid = 1000001;
        list.name = u"speed"_s;
        list.state = 200;
        list.access = 200;
        list.type = 101;
        QList<SongEntity_c> songs;
        for (int i = 0; i < kSongs; ++i) {
            SongEntity_c song{.sid = 100 + i, .name = u"s%1"_s.arg(i), .artist = u"a"_s, .type = 101};
            song.audio = {localSource(m_files[i % m_files.size()])};
            songs << song;
        }
        list.setSongs(songs);
        return list;
    }

    // What libmpv says of the media, for a song that did not end.
    QString engineState()
    {
        auto *mpv = qobject_cast<MyMpvEngine_c *>(run.player()->engine());
        if (!mpv)
            return {};
        QStringList out;
        for (const char *name : {"time-pos", "duration", "pause", "eof-reached", "core-idle", "paused-for-cache", "af",
                                 "demuxer-cache-state"})
            out << QString::fromLatin1(name) + u'=' + mpv->propertyString(QString::fromLatin1(name));
        return out.join(u"; "_s);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        const QString dir = qEnvironmentVariable("TESSELO_TEST_ROOT") + u"/speed"_s;
        QVERIFY(QDir().mkpath(dir));
        const QList<std::pair<QString, QStringList>> formats{
            {u"ogg"_s, {u"-c:a"_s, u"libvorbis"_s}}, {u"mp3"_s, {u"-c:a"_s, u"libmp3lame"_s}},
            {u"flac"_s, {}},                          {u"wav"_s, {}},
            {u"m4a"_s, {u"-c:a"_s, u"aac"_s}},       {u"opus"_s, {u"-c:a"_s, u"libopus"_s}},
        };
        for (const auto &[extension, codec] : formats) {
            const QString file = dir + u"/song."_s + extension;
            const QStringList args = QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                 u"sine=frequency=440:sample_rate=44100:duration=%1"_s.arg(kSongSeconds),
                                                 u"-ac"_s, u"2"_s}
                                     + codec + QStringList{file};
            if (runFfmpeg(args))
                m_files << file;
            else
                qWarning("ffmpeg cannot make a .%s file here; the queue plays without one", qPrintable(extension));
        }
        QVERIFY2(m_files.size() >= 3, qPrintable(m_files.join(u' ')));
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
    }
    void cleanup() { run.close(); }

    void everySongMovesOn_data()
    {
        QTest::addColumn<int>("fade");
        QTest::addColumn<quint32>("seed");
        QTest::addRow("fades-on") << int(MyVolumeFadeType_e::Awaly) << 64u;
        QTest::addRow("fades-off") << int(MyVolumeFadeType_e::Never) << 65u;
    }
    void everySongMovesOn()
    {
        QFETCH(int, fade);
        QFETCH(quint32, seed);
        QueueRun::wipe();
        run.open(true);
        GlobalStore::appArg.clear();
        dbWait(run.queue->initDo());
        run.audio->setVolumeFade(MyVolumeFadeType_e(fade));
        MyAudioPlayer_c *player = run.player();
        PlaylistStore &queue = *run.queue;
        QRandomGenerator random(seed);
        const auto anySpeed = [&random] { return kSpeeds[random.bounded(int(std::size(kSpeeds)))]; };

        MySoundRecorder recorder(qEnvironmentVariable("TESSELO_TEST_ROOT") + u"/speed.raw"_s);
        QElapsedTimer clock;
        clock.start();

        QList<PlayedSong> played(kSongs);
        int current = -1;   // the index of the queue's current song
        int moves = 0;      // songs the queue moved on from
        // Per song: the points of its position (fractions of its length) where the speed changes,
        // and the moments before its end (in ms of playing time left at the speed then) where it
        // changes again: four in its last second.
        QList<double> atFraction;
        QList<double> msBeforeEnd;
        const auto plan = [&] {
            atFraction = {0.1 + 0.6 * random.generateDouble(), 0.1 + 0.6 * random.generateDouble()};
            msBeforeEnd.clear();
            for (int k = 0; k < 4; ++k)
                msBeforeEnd << 1000 * random.generateDouble();
            std::sort(atFraction.begin(), atFraction.end());
            std::sort(msBeforeEnd.begin(), msBeforeEnd.end(), std::greater<>());
        };
        const auto changeSpeed = [&] {
            const double speed = anySpeed();
            played[current].speeds << u"%1@%2"_s.arg(speed).arg(player->currentMs());
            myDetach(player->setSpeed(speed), u"setSpeed"_s, PlaylistStore::mylog());
        };
        connect(&queue, &PlaylistStore::ssongChanged, this, [&] {
            const int index = int(queue.ssong().sid - 100);
            if (current >= 0 && index != current) {
                played[current].endMs = clock.elapsed();
                ++moves;
            }
            current = index;
            plan();
        });
        connect(player, &MyAudioPlayer_c::stateChanged, this, [&] {
            if (current >= 0 && player->state() == MyAudioState_e::Play && played[current].startMs < 0)
                played[current].startMs = clock.elapsed();
        });
        QTimer speedDriver;
        speedDriver.setInterval(20);
        connect(&speedDriver, &QTimer::timeout, this, [&] {
            if (current < 0 || player->state() != MyAudioState_e::Play || player->durationMs() <= 0)
                return;
            const double position = double(player->currentMs());
            if (!atFraction.isEmpty() && position >= atFraction.first() * double(player->durationMs())) {
                atFraction.removeFirst();
                changeSpeed();
            }
            const double leftMs = (double(player->durationMs()) - position) / player->speed();
            if (!msBeforeEnd.isEmpty() && leftMs <= msBeforeEnd.first()) {
                msBeforeEnd.removeFirst();
                changeSpeed();
            }
        });
        speedDriver.start();

        const PlaylistEntity_c list = songList();
        QVERIFY(dbWait(queue.play_ssong(list, list.song.first(), false)));
        for (int i = 0; i < kSongs; ++i) {
            // At the slowest speed a song plays for 6 s; a song that stays at its end waits here.
            const bool movedOn = QTest::qWaitFor([&] { return moves > i; }, 20000);
            if (!movedOn) {
                const QString what = u"song %1 (%2) did not move on: state %3, %4 of %5 ms, speeds %6; libmpv: %7"_s
                                         .arg(i)
                                         .arg(QFileInfo(m_files[i % m_files.size()]).fileName())
                                         .arg(player->stateInt())
                                         .arg(player->currentMs())
                                         .arg(player->durationMs())
                                         .arg(played[i].speeds.join(u' '), engineState());
                QFAIL(qPrintable(what));
            }
        }
        speedDriver.stop();
        dbWait(player->stop(false));
        recorder.end();

        // Each song sounded for a good part of its play (at least 1.3 s at the highest speed,
        // the fade-in's first steps being below the silence threshold).
        for (int i = 0; i < kSongs; ++i) {
            const PlayedSong &song = played[i];
            QVERIFY2(song.startMs >= 0 && song.endMs > song.startMs, qPrintable(u"song %1"_s.arg(i)));
            const MyHeard heard = recorder.stretch(song.startMs / 1000.0, (song.endMs - song.startMs) / 1000.0);
            QVERIFY2(heard.seconds >= 0.3, qPrintable(u"song %1 (%2) sounded for %3 s of %4 ms, speeds %5"_s
                                                          .arg(i)
                                                          .arg(QFileInfo(m_files[i % m_files.size()]).fileName())
                                                          .arg(heard.seconds)
                                                          .arg(song.endMs - song.startMs)
                                                          .arg(song.speeds.join(u' '))));
        }
    }
};

QTEST_GUILESS_MAIN(TestQueueSpeed)
#include "tst_queue_speed.moc"
