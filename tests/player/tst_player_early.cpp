// A file handed to a new process starts on the engine before the play queue exists; the queue's
// later open of the same file takes the sound over as it plays. Real libmpv, sound recorded at a
// PulseAudio null sink (tests/support/with-pulse.sh). The early start is once per process, so
// this program holds one case.
#include "MediaFixtures.h"
#include "MyAudioPlayer.h"
#include "MyMpvEngine.h"
#include "MyMpvStart.h"
#include "MySoundRecorder.h"

#include <QCoroTask>
#include <QTest>
#include <QUrl>

#include <clocale>

class TestPlayerEarly : public QObject {
    Q_OBJECT

    QString m_fx;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        m_fx = makeMediaFixtures();
        QVERIFY(!m_fx.isEmpty());
    }

    // The song is heard once and whole: the queue's stop before its open leaves it playing, the
    // open loads nothing again (same entry, the position goes on), the start's fade is not begun
    // again from silence, and the song completes once.
    void takenOverAsItPlays()
    {
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(m_fx + QStringLiteral("/tone1k.wav")).toString();
        media.isLocal = true;
        // As the program starts: libmpv loads (the file guessed paused) while the toolkit starts.
        MyAudioPlayer_c::preloadEngineBeforeApp(m_fx + QStringLiteral("/tone1k.wav"));
        std::setlocale(LC_NUMERIC, "C");
        MyAudioPlayer_c::preloadEngine();
        // The start holds the toolkit until the guessed file's sound output is open: the wait
        // ends on the output, not on its cap.
        QVERIFY(myMpvAwaitEarlyOutput(std::chrono::seconds(20)));

        MyAudioPlayer_c player;
        int completes = 0, errors = 0;
        player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Awaly; };
        player.onPlayerComplete = [&] { ++completes; };
        player.onPlayError = [&] { ++errors; };
        auto *engine = qobject_cast<MyMpvEngine_c *>(player.engine());
        QVERIFY(engine);
        MySoundRecorder rec(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw"));
        QTest::qWait(200);

        QCoro::Task<> fading = player.startEarly(media, 0.8, true);
        QVERIFY(player.hasEarlyStart());
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == MyAudioState_e::Play && player.currentMs() > 800, 10000);
        const QString entry = engine->propertyString(QStringLiteral("playlist/0/id"));

        // The play queue's way: ask for a start, stop for the new source, open the same file, play.
        player.startAsked();
        QCoro::waitFor(player.stopForNewSource());
        QCOMPARE(player.state(), MyAudioState_e::Play);
        const qint64 before = player.currentMs();
        const double volumeBefore = player.volume01();
        qint64 earliest = before;
        connect(&player, &MyAudioPlayer_c::currentChanged, this, [&] { earliest = std::min(earliest, player.currentMs()); });
        QVERIFY(QCoro::waitFor(player.openMedia(media)));
        QVERIFY(!player.hasEarlyStart());
        double lowest = player.volume01();
        connect(&player, &MyAudioPlayer_c::volumeChanged, this, [&] { lowest = std::min(lowest, player.volume01()); });
        player.doPlay();
        QTRY_VERIFY(player.currentMs() > before + 300);
        QCOMPARE(earliest, before);
        QVERIFY2(lowest >= volumeBefore - 1e-9, qPrintable(QStringLiteral("%1 < %2").arg(lowest).arg(volumeBefore)));
        QCOMPARE(engine->propertyString(QStringLiteral("playlist-count")), QStringLiteral("1"));
        QCOMPARE(engine->propertyString(QStringLiteral("playlist/0/id")), entry);
        QCOMPARE(player.volumeUserLast(), 0.8);

        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QTest::qWait(300);
        // The fade starts at a fifth of the volume (mpv's volume is cubic: about -66 dB for this
        // tone), and a loaded machine may hold its first steps longer: all of it counts as heard.
        const MyHeard heard = rec.stop(QStringLiteral("0.01%"));
        QCOMPARE(errors, 0);
        QVERIFY2(qAbs(heard.seconds - 4) < 0.3, qPrintable(QString::number(heard.seconds)));
        QCOMPARE(completes, 1);
        QCoro::waitFor(std::move(fading));
    }
};

QTEST_GUILESS_MAIN(TestPlayerEarly)
#include "tst_player_early.moc"
