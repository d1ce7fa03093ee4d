// The player facade over its real engines, on generated media, with sound going to a PulseAudio
// null sink (tests/support/with-pulse.sh) that the tests record and measure with sox.
#include "MediaFixtures.h"
#include "MyAudioPlayer.h"
#include "MyLogger.h"
#include "MyMpvEngine.h"
#include "MyMpvLoadHook.h"
#include "MySoundRecorder.h"

#include <mpv/client.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <clocale>
#include <cmath>
#include <optional>

// The libmpv engine with its log lines handed on late (delayMs) or never (-1), as a busy machine
// may hand them out after the events they explain.
class LateLogMpvEngine : public MyMpvEngine_c {
public:
    explicit LateLogMpvEngine(int delayMs) : MyMpvEngine_c(1.0, 1.0), m_delayMs(delayMs) {}

protected:
    void handleLog(const QString &prefix, const QString &level, const QString &text) override
    {
        if (m_delayMs >= 0)
            QTimer::singleShot(m_delayMs, this, [=, this] { MyMpvEngine_c::handleLog(prefix, level, text); });
    }

private:
    int m_delayMs;
};

// The libmpv engine on a busy GUI thread: once it has seen a load start, it is held up long
// enough for libmpv to answer, start and end the load within the same drain.
class BusyDrainMpvEngine : public MyMpvEngine_c {
public:
    BusyDrainMpvEngine() : MyMpvEngine_c(1.0, 1.0) {}

protected:
    void handleEvent(mpv_event *event) override
    {
        const bool started = event->event_id == MPV_EVENT_START_FILE;
        MyMpvEngine_c::handleEvent(event);
        if (started)
            QThread::msleep(800);
    }
};

// The states a player showed, in order, for a failure's message.
static QString statesSeen(const QList<int> &shown)
{
    QStringList out;
    for (const int state : shown)
        out << QString::number(state);
    return out.join(u' ');
}

class TestPlayerEngine : public QObject {
    Q_OBJECT

    QString m_fx;
    std::unique_ptr<MyAudioPlayer_c> player;
    int completes = 0, errors = 0;

    QString fixture(const QString &name) const { return m_fx + u'/' + name; }
    static MyEngineMedia_c localMedia(const QString &path)
    {
        MyEngineMedia_c m;
        m.address = QUrl::fromLocalFile(path).toString();
        m.isLocal = true;
        return m;
    }
    void makePlayer(MyAudioBaseLib_e lib = MyAudioBaseLib_e::Libmpv, std::unique_ptr<MyAudioEngine_i> engine = {})
    {
        MyAudioPlayer_c::audioUseLib = lib;
        player = engine ? std::make_unique<MyAudioPlayer_c>(std::move(engine)) : std::make_unique<MyAudioPlayer_c>();
        completes = errors = 0;
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        player->onPlayerComplete = [this] { ++completes; };
        player->onPlayError = [this] { ++errors; };
    }
    MyMpvEngine_c *mpv() const { return qobject_cast<MyMpvEngine_c *>(player->engine()); }
    static QByteArray logFiles()
    {
        QByteArray all;
        for (const QString &path : {MyLogger::infoLogFile(), MyLogger::errLogFile()}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        m_fx = makeMediaFixtures();
        QVERIFY(!m_fx.isEmpty());
        MyLogger::initDo();   // the log files of the temporary documents folder
    }
    void cleanupTestCase() { MyLogger::closeFiles(); }
    void cleanup()
    {
        player.reset();
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
    }

    // libmpv refuses to start unless numbers are formatted the C way; a Chinese desktop's
    // locale formats them otherwise.
    void startsUnderChineseLocale()
    {
        if (!std::setlocale(LC_ALL, "zh_CN.UTF-8"))
            QSKIP("zh_CN.UTF-8 is not generated here");
        makePlayer();
        std::setlocale(LC_ALL, "C.UTF-8");
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("song.wav"))))));
        player->doPlay();
        QTRY_COMPARE(player->state(), MyAudioState_e::Play);
    }

    // The list of audio outputs is followed only once something reads it: until then no
    // change of it is reported, afterwards it arrives (libmpv always lists "auto").
    void audioDevicesFollowedOnceRead()
    {
        makePlayer();
        QSignalSpy devices(player.get(), &MyAudioPlayer_c::audioDevicesChanged);
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("song.wav"))))));
        player->doPlay();
        QTRY_COMPARE(player->state(), MyAudioState_e::Play);
        QTest::qWait(200);
        QCOMPARE(devices.count(), 0);
        QVERIFY(!player->audioDevices().isValid());
        QVERIFY(devices.wait(10000));
        QStringList names;
        for (const QVariant &device : player->audioDevices().toList())
            names << device.toMap().value(QStringLiteral("name")).toString();
        QVERIFY2(names.contains(QStringLiteral("auto")), qPrintable(names.join(u',')));
    }

    void eventsInOrder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("avType");
        QTest::addRow("wav") << "song.wav" << int(MyAudioPlayer_c::AVType::None);
        QTest::addRow("mp3") << "song.mp3" << int(MyAudioPlayer_c::AVType::None);
        QTest::addRow("flac") << "song.flac" << int(MyAudioPlayer_c::AVType::None);
        QTest::addRow("mp4 with video") << "mv.mp4" << int(MyAudioPlayer_c::AVType::Video);
    }
    void eventsInOrder()
    {
        QFETCH(QString, file);
        QFETCH(int, avType);
        makePlayer();
        QStringList events;
        connect(player.get(), &MyAudioPlayer_c::isLoadingChanged, this, [&] {
            events << (player->isLoading() ? QStringLiteral("loading") : QStringLiteral("loaded"));
        });
        connect(player.get(), &MyAudioPlayer_c::stateChanged, this, [&] { events << QString::number(player->stateInt()); });
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QTest::qWait(300);
        QCOMPARE(completes, 1);
        QCOMPARE(errors, 0);
        QCOMPARE(events.first(), QStringLiteral("loading"));
        // Play, then at the end Pause and Completed (libmpv keeps the media open at its end).
        const QString states = events.filter(QRegularExpression(QStringLiteral("^\\d$"))).join(u' ');
        QVERIFY2(QRegularExpression(QStringLiteral("^1( 2)? 3$")).match(states).hasMatch(), qPrintable(states));
        QVERIFY(!player->isLoading());
        QVERIFY2(qAbs(player->durationMs() - 3000) < 100, qPrintable(QString::number(player->durationMs())));
        if (avType == int(MyAudioPlayer_c::AVType::Video)) {
            QCOMPARE(player->avTypeInt(), avType);
            QCOMPARE(player->fps(), 25.0);
        }
    }

    // A seek from the first second to 3 s of a 4 s tone: the song goes on from there to its end.
    // Had it played on instead, its positions would pass through the second between.
    void seekPlaysOnFromThere()
    {
        makePlayer();
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        QList<qint64> positions;
        connect(player.get(), &MyAudioPlayer_c::currentChanged, this, [&] { positions << player->currentMs(); });
        player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 0, 10000);
        const qint64 from = player->currentMs();
        QVERIFY2(from < 1000, qPrintable(QString::number(from)));
        positions.clear();
        QCoro::waitFor(player->setCurrent(3000));
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QVERIFY(!positions.isEmpty());
        // A report or two from before the seek may still come; nothing from the time between.
        // (Playback resumes at the sample boundary nearest 3 s, which may read 2999.)
        for (const qint64 ms : std::as_const(positions))
            QVERIFY2(ms < from + 300 || ms >= 2990, qPrintable(QString::number(ms)));
        QVERIFY(positions.constLast() >= 3000);
    }

    // A seek while paused: the position reported is the one sought (a lyric line tapped while
    // paused lights itself, not the line before), and it stays there while paused.
    void pausedSeekReportsItsTarget_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("targetMs");
        QTest::addRow("wav forwards") << "tone1k.wav" << qint64(3000);
        QTest::addRow("wav backwards") << "tone1k.wav" << qint64(250);
        QTest::addRow("mp3") << "song.mp3" << qint64(2050);
        QTest::addRow("flac") << "song.flac" << qint64(1500);
    }
    void pausedSeekReportsItsTarget()
    {
        QFETCH(QString, file);
        QFETCH(qint64, targetMs);
        makePlayer();
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 500, 10000);
        QCoro::waitFor(player->pause(false));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Pause, 10000);
        QList<qint64> positions;
        connect(player.get(), &MyAudioPlayer_c::currentChanged, this, [&] { positions << player->currentMs(); });
        QCoro::waitFor(player->setCurrent(targetMs));
        // The reports after the seek settle within a second; the last is where the song stands.
        QTest::qWait(1500);
        QCOMPARE(player->state(), MyAudioState_e::Pause);
        QVERIFY(!positions.isEmpty());
        const QString seen = [&] {
            QStringList out;
            for (const qint64 ms : std::as_const(positions))
                out << QString::number(ms);
            return out.join(u' ');
        }();
        QVERIFY2(qAbs(player->currentMs() - targetMs) <= 10, qPrintable(seen));
    }

    // Speed, pitch and pitch correction on a 4 s 1 kHz tone, as heard on the sink.
    void speedAndPitchAreHeard_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<bool>("correction");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("tempoFilter");
        QTest::addRow("speed 1.5 keeps the pitch") << 1.5 << 1.0 << true << 1000.0 << 4 / 1.5 << true;
        QTest::addRow("pitch 1.5 keeps the tempo") << 1.0 << 1.5 << true << 1500.0 << 4.0 << true;
        QTest::addRow("speed 1.5 without correction") << 1.5 << 1.0 << false << 1500.0 << 4 / 1.5 << false;
    }
    void speedAndPitchAreHeard()
    {
        QFETCH(double, speed);
        QFETCH(double, pitch);
        QFETCH(bool, correction);
        QFETCH(double, frequency);
        QFETCH(double, seconds);
        QFETCH(bool, tempoFilter);
        makePlayer();
        QCoro::waitFor(player->setPitchCorrection(correction));
        QCoro::waitFor(player->setSpeed(speed));
        QCoro::waitFor(player->setPitch(pitch));
        // An equaliser with no audible effect must not remove the tempo filter, nor the reverse.
        player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=60.00:g=0.00"));
        QCoro::waitFor(player->setMKProperty_af(true));
        const QString af = mpv()->propertyString(QStringLiteral("af"));
        QVERIFY2(af.contains(QLatin1String("equalizer")), qPrintable(af));
        QVERIFY2(af.contains(QLatin1String("scaletempo")) == tempoFilter, qPrintable(af));

        MySoundRecorder rec(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw"));
        QTest::qWait(200);
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QTest::qWait(300);
        const MyHeard heard = rec.stop();
        QVERIFY2(heard.rms > 0.02, qPrintable(QString::number(heard.rms)));
        QVERIFY2(qAbs(heard.frequency - frequency) < frequency * 0.03, qPrintable(QString::number(heard.frequency)));
        QVERIFY2(qAbs(heard.seconds - seconds) < 0.3, qPrintable(QString::number(heard.seconds)));
    }

    // A seek while paused to 150 ms before the end: libmpv decodes the rest into its output and
    // takes the file's end as reached, but reports an end only along with a change of its idling,
    // so it never does, nor when the song, resumed, plays out and pauses at its end. A speed
    // change meanwhile replaces the filter chain the end went through (the engine then seeks to
    // where the song stands). The song ends, and while paused its position stays where it was
    // sought.
    void songSoughtToItsEndWhilePausedEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("speedChange");
        QTest::addRow("wav") << "song.wav" << false;
        QTest::addRow("flac") << "song.flac" << false;
        QTest::addRow("wav, speed changed") << "song.wav" << true;
        QTest::addRow("mp3, speed changed") << "song.mp3" << true;
        QTest::addRow("flac, speed changed") << "song.flac" << true;
    }
    void songSoughtToItsEndWhilePausedEnds()
    {
        QFETCH(QString, file);
        QFETCH(bool, speedChange);
        makePlayer();
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 300, 10000);
        QCoro::waitFor(player->pause(false));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Pause, 10000);
        const qint64 target = player->durationMs() - 150;
        QCoro::waitFor(player->setCurrent(target));
        // libmpv has taken the end as reached (read, as it does not report it).
        QTRY_COMPARE_WITH_TIMEOUT(mpv()->propertyString(QStringLiteral("eof-reached")), QStringLiteral("yes"), 10000);
        if (speedChange)
            QCoro::waitFor(player->setSpeed(1.5));
        // The reports after a seek settle within a second.
        QTest::qWait(1000);
        QCOMPARE(player->state(), MyAudioState_e::Pause);
        QVERIFY2(qAbs(player->currentMs() - target) <= 10, qPrintable(QString::number(player->currentMs())));
        QCoro::waitFor(player->resume(false));
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QCOMPARE(errors, 0);
    }

    // A speed change while the song plays out, once the decoder has had the whole file: its
    // end is then in libmpv's filter chain, which the change replaces, and the song would stand
    // silent at its end for ever, shown playing.
    void speedChangeAsTheSongEndsStillEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("wav") << "song.wav";
        QTest::addRow("mp3") << "song.mp3";
    }
    void speedChangeAsTheSongEndsStillEnds()
    {
        QFETCH(QString, file);
        makePlayer();
        QCoro::waitFor(player->setSpeed(1.25));
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 1500, 10000);
        QVERIFY(QTest::qWaitFor([&] {
            return mpv()->propertyString(QStringLiteral("demuxer-cache-state")).contains(QLatin1String("\"fw-bytes\":0,"));
        }, 10000));
        QCOMPARE(completes, 0);
        QCoro::waitFor(player->setSpeed(1.5));
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QCOMPARE(errors, 0);
    }

    // libmpv drops the audio track on a filter chain it cannot build and then fakes an end of
    // file; the engine drops the user's part and keeps playing, whatever libmpv logs and
    // whenever its log arrives (logDelayMs -1: never).
    void brokenFilterDoesNotEndTheSong_data()
    {
        QTest::addColumn<bool>("whilePlaying");
        QTest::addColumn<int>("logDelayMs");
        QTest::addRow("set before the load") << false << 0;
        QTest::addRow("set while playing") << true << 0;
        QTest::addRow("set before the load, log after the load's end") << false << 500;
        QTest::addRow("set before the load, no log at all") << false << -1;
        QTest::addRow("set while playing, no log at all") << true << -1;
    }
    void brokenFilterDoesNotEndTheSong()
    {
        QFETCH(bool, whilePlaying);
        QFETCH(int, logDelayMs);
        if (logDelayMs != 0)
            makePlayer(MyAudioBaseLib_e::Libmpv, std::make_unique<LateLogMpvEngine>(logDelayMs));
        else
            makePlayer();
        QCoro::waitFor(player->setSpeed(1.25));
        player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=abc:g=1"));
        if (!whilePlaying)
            QCoro::waitFor(player->setMKProperty_af(true));
        MySoundRecorder rec(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw"));
        QTest::qWait(200);
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        player->doPlay();
        if (whilePlaying) {
            QTRY_COMPARE(player->state(), MyAudioState_e::Play);
            QTest::qWait(500);
            QCoro::waitFor(player->setMKProperty_af(true));
        }
        QTRY_COMPARE_WITH_TIMEOUT(completes + errors, 1, 10000);
        QTest::qWait(300);
        const MyHeard heard = rec.stop();
        QCOMPARE(errors, 0);
        QVERIFY2(qAbs(heard.seconds - 4 / 1.25) < 0.3, qPrintable(QString::number(heard.seconds)));
        const QString af = mpv()->propertyString(QStringLiteral("af"));
        QVERIFY2(!af.contains(QLatin1String("equalizer")) && af.contains(QLatin1String("scaletempo")), qPrintable(af));
    }

    // A load that fails for a reason of its own (here: nothing to hear) is reported once, and the
    // user's filters, tried away for the retry, are given back for the next song.
    void unrelatedFailureKeepsTheFilters()
    {
        makePlayer();
        player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=1000:g=2"));
        QCoro::waitFor(player->setMKProperty_af(true));
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("picture.mp4"))))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(errors, 1, 10000);
        QTRY_VERIFY(mpv()->propertyString(QStringLiteral("af")).contains(QLatin1String("equalizer")));
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("song.wav"))))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QCOMPARE(errors, 1);
        QVERIFY(mpv()->propertyString(QStringLiteral("af")).contains(QLatin1String("equalizer")));
    }

    // libmpv answers a load and reports its start and end within one drain when the GUI thread
    // is busy: the end of a load that failed at once still counts (after one retry without the
    // user's filters where there are any), and a load that succeeded still plays.
    void loadEndedWithinOneDrainCounts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withFilters");
        QTest::addColumn<bool>("fails");
        QTest::addRow("nothing to hear") << QStringLiteral("picture.mp4") << false << true;
        QTest::addRow("nothing to hear, with filters") << QStringLiteral("picture.mp4") << true << true;
        QTest::addRow("a song") << QStringLiteral("tone1k.wav") << true << false;
    }
    void loadEndedWithinOneDrainCounts()
    {
        QFETCH(QString, file);
        QFETCH(bool, withFilters);
        QFETCH(bool, fails);
        makePlayer(MyAudioBaseLib_e::Libmpv, std::make_unique<BusyDrainMpvEngine>());
        if (withFilters)
            player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=1000:g=2"));
        QCoro::waitFor(player->setMKProperty_af(true));
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        if (fails) {
            QTRY_COMPARE_WITH_TIMEOUT(errors, 1, 10000);
            QTRY_VERIFY(mpv()->propertyString(QStringLiteral("af")).contains(QLatin1String("equalizer")) == withFilters);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 500, 10000);
            QCOMPARE(errors, 0);
        }
    }

    // A queue moves on from a song that failed as soon as it is told (its skip on failure), from
    // a song that played: libmpv hands the failed media's error line out after its end, and here
    // later still (logDelayMs), when the next song is already under way. That line is not the
    // next song's failure: each song fails or plays on its own account, and once the last one
    // has failed the player no longer says it plays.
    void songAfterAFailedOne_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("logDelayMs");
        QTest::addRow("a song") << QStringLiteral("song.wav") << 0;
        QTest::addRow("a song, the log late") << QStringLiteral("song.wav") << 400;
        QTest::addRow("a bad file too") << QStringLiteral("broken.mp3") << 0;
        QTest::addRow("a bad file too, the log late") << QStringLiteral("broken.mp3") << 400;
    }
    void songAfterAFailedOne()
    {
        QFETCH(QString, next);
        QFETCH(int, logDelayMs);
        if (logDelayMs > 0)
            makePlayer(MyAudioBaseLib_e::Libmpv, std::make_unique<LateLogMpvEngine>(logDelayMs));
        else
            makePlayer();
        // A song change as the queue makes it: the song opens starting by itself, then doPlay.
        const auto change = [this](const QString &file) {
            SongAudioSrc_c source(fixture(file));
            source.info.type = MySrcType_e::Local;
            QCoro::connect(player->resetSource(file, {source}, {}, {}, {}, {}, MyAudioQuality_e::Upper, true),
                           player.get(), [this](bool opened) {
                               if (opened)
                                   player->doPlay();
                           });
        };
        player->onPlayError = [&] {
            if (++errors == 1)
                change(next);
        };
        change(QStringLiteral("tone1k.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 300, 10000);
        change(QStringLiteral("broken.mp3"));
        if (next == QLatin1String("song.wav")) {
            QTRY_VERIFY_WITH_TIMEOUT(mpv()->propertyString(QStringLiteral("path")).endsWith(next)
                                         && player->currentMs() > 500,
                                     10000);
            QTest::qWait(logDelayMs + 500);
            QCOMPARE(errors, 1);
            QCOMPARE(player->state(), MyAudioState_e::Play);
            QVERIFY(player->currentMs() > 800);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(errors, 2, 10000);
        QTest::qWait(logDelayMs + 500);
        QCOMPARE(errors, 2);
        QVERIFY(!player->isLoading());
        QVERIFY(!player->hasTimerDoPlay());
        QVERIFY(player->state() != MyAudioState_e::Play);
    }

    // A media opened to start by itself plays without play(): at once, and again after the
    // retry without a filter chain libmpv refused; a pause sent right after the open holds it
    // wherever the load has got to, also one that reaches libmpv while the load hook is being
    // answered (its unpause taken before the pause came); and the next media opened paused
    // stays paused.
    void openPlayingStartsByItself_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("plays") << QStringLiteral("plays");
        QTest::addRow("retried without a broken filter") << QStringLiteral("retry");
        QTest::addRow("paused right after the open") << QStringLiteral("pause");
        QTest::addRow("paused while the load is answered") << QStringLiteral("hook");
        QTest::addRow("the next load is paused") << QStringLiteral("next");
    }
    void openPlayingStartsByItself()
    {
        QFETCH(QString, how);
        makePlayer();
        if (how == QLatin1String("retry")) {
            player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=abc:g=1"));
            QCoro::waitFor(player->setMKProperty_af(true));
        }
        MyMpvEngine_c *engine = mpv();
        QVERIFY(engine->propertyString(QStringLiteral("pause")) == QLatin1String("yes"));   // libmpv is up
        // The hook's thread is held after it has taken the load, until the pause has reached libmpv.
        auto answering = std::make_shared<QSemaphore>(), goOn = std::make_shared<QSemaphore>();
        if (how == QLatin1String("hook"))
            MyMpvLoadHook::beforeAnswer = [answering, goOn] {
                answering->release();
                goOn->acquire();
            };
        // Whatever happens below, the hook's thread is let go.
        const auto cleared = qScopeGuard([goOn] {
            MyMpvLoadHook::beforeAnswer = nullptr;
            goOn->release(100);
        });
        QCoro::Task<bool> opening = engine->openPlaying(localMedia(fixture(QStringLiteral("tone1k.wav"))));
        if (how == QLatin1String("hook")) {
            QTRY_VERIFY_WITH_TIMEOUT(answering->available() > 0, 10000);
            QCoro::waitFor(engine->pause());
            goOn->release();
        }
        QVERIFY(QCoro::waitFor(std::move(opening)));
        if (how == QLatin1String("pause"))
            QCoro::waitFor(engine->pause());
        if (how == QLatin1String("pause") || how == QLatin1String("hook")) {
            QTRY_VERIFY_WITH_TIMEOUT(engine->isReadyPlay(), 10000);
            // Loaded and held paused by libmpv: its position never advances from here.
            QCOMPARE(engine->propertyString(QStringLiteral("pause")), QStringLiteral("yes"));
            QVERIFY(player->state() != MyAudioState_e::Play);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 500, 10000);
        QCOMPARE(player->state(), MyAudioState_e::Play);
        QCOMPARE(errors, 0);
        if (how == QLatin1String("retry"))
            QVERIFY(!mpv()->propertyString(QStringLiteral("af")).contains(QLatin1String("equalizer")));
        if (how == QLatin1String("next")) {
            QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("song.wav"))))));
            QTRY_VERIFY_WITH_TIMEOUT(engine->isReadyPlay(), 10000);
            QCOMPARE(engine->propertyString(QStringLiteral("pause")), QStringLiteral("yes"));
            QVERIFY(engine->propertyString(QStringLiteral("path")).endsWith(QLatin1String("song.wav")));
            QVERIFY(player->state() != MyAudioState_e::Play);
        }
    }

    // The audio parameters (sample format, rate, channels) of every song that plays, the second
    // one too: libmpv reports them unavailable as a file ends and, for a file loaded paused and
    // played after, never reports them again.
    void audioParamsFollowEverySong_data()
    {
        QTest::addColumn<bool>("startsByItself");
        QTest::addRow("opened paused, then played") << false;
        QTest::addRow("starts as it loads") << true;
    }
    void audioParamsFollowEverySong()
    {
        QFETCH(bool, startsByItself);
        makePlayer();
        const auto rate = [this] { return player->audioParams().toMap().value(QStringLiteral("samplerate")).toInt(); };
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(rate(), 44100, 10000);
        if (startsByItself)
            QVERIFY(QCoro::waitFor(mpv()->openPlaying(localMedia(fixture(QStringLiteral("song.wav"))))));
        else
            QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("song.wav"))))));
        QTRY_VERIFY_WITH_TIMEOUT(mpv()->propertyString(QStringLiteral("path")).endsWith(QLatin1String("song.wav")), 10000);
        if (!startsByItself)
            player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 500, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rate(), 44100, 5000);
        // The second song's (the first is mono).
        QCOMPARE(player->audioParams().toMap().value(QStringLiteral("channel-count")).toInt(), 2);
    }

    // A song change leaves the playing media to the next song's load, which ends it: the engine
    // is not paused on its way (each change of the pause waits for the sound server), and the
    // load plays while the GUI thread is busy with the views of the change (libmpv's load hook is
    // answered off that thread). A stop that no load follows pauses the media all the same.
    void songChangeDoesNotPauseOnItsWay_data()
    {
        QTest::addColumn<bool>("nextOpens");
        QTest::addRow("the next song opens") << true;
        QTest::addRow("no song follows") << false;
    }
    void songChangeDoesNotPauseOnItsWay()
    {
        QFETCH(bool, nextOpens);
        makePlayer();
        MyMpvEngine_c *engine = mpv();
        QVERIFY(QCoro::waitFor(engine->openPlaying(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > 300, 10000);
        QList<bool> reported;
        connect(engine, &MyAudioEngine_i::playingChanged, this, [&reported](bool playing) { reported << playing; });
        QCoro::waitFor(engine->stopBeforeOpen());
        if (!nextOpens) {
            QTRY_VERIFY_WITH_TIMEOUT(reported.contains(false), 5000);
            QTest::qWait(300);   // the last position reports of the sound before the pause
            const qint64 at = player->currentMs();
            QTest::qWait(600);
            QCOMPARE(player->currentMs(), at);
            return;
        }
        QCoro::Task<bool> opening = engine->openPlaying(localMedia(fixture(QStringLiteral("song.wav"))));
        QThread::msleep(1500);
        const double heldPos = engine->propertyString(QStringLiteral("time-pos")).toDouble();
        QVERIFY2(heldPos > 0.5, qPrintable(QString::number(heldPos)));
        QVERIFY(QCoro::waitFor(std::move(opening)));
        QTest::qWait(300);
        QVERIFY2(!reported.contains(false), qPrintable(QString::number(reported.size())));
        QVERIFY(engine->propertyString(QStringLiteral("path")).endsWith(QLatin1String("song.wav")));
        QCOMPARE(errors, 0);
    }

    // A queue opens the next song the moment one completes: the end of the song still in the
    // sound server's buffer must be heard, whatever the gapless setting.
    void songEndHeardWhenNextOpensAtOnce_data()
    {
        QTest::addColumn<QString>("gapless");
        QTest::addRow("weak") << QStringLiteral("weak");
        QTest::addRow("yes") << QStringLiteral("yes");
        QTest::addRow("no") << QStringLiteral("no");
    }
    void songEndHeardWhenNextOpensAtOnce()
    {
        QFETCH(QString, gapless);
        makePlayer();
        QCoro::waitFor(player->setMKPlayerProperty(QStringLiteral("gapless-audio"), gapless));
        player->onPlayerComplete = [this] {
            ++completes;
            QCoro::connect(player->openMedia(localMedia(fixture(QStringLiteral("silence.wav")))), player.get(),
                           [this](bool) { player->doPlay(); });
        };
        const QString recording = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw");
        QFile::remove(recording);
        MySoundRecorder rec(recording);
        // The recorder hears the sink before the song starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 10000);
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        // The next (silent) media plays on from its start: what the tone left in the sound
        // server's buffer has been played out before it.
        QTRY_VERIFY_WITH_TIMEOUT(mpv()->propertyString(QStringLiteral("path")).endsWith(QLatin1String("silence.wav"))
                                     && player->state() == MyAudioState_e::Play && player->currentMs() > 300,
                                 10000);
        const MyHeard heard = rec.stop();
        QVERIFY2(heard.seconds > 3.9, qPrintable(QString::number(heard.seconds)));
    }

    // A resume during the pause's fade: the song plays on at the full volume.
    void pauseThenQuickResumeKeepsPlaying()
    {
        makePlayer();
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Awaly; };
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k.wav"))))));
        player->doPlay();
        // Past the start's fade.
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->volume01() == 1.0, 10000);
        auto pausing = player->pause();
        QTRY_VERIFY_WITH_TIMEOUT(player->volume01() < 1.0, 10000);   // the fade is under way
        QCoro::waitFor(player->resume());
        QCoro::waitFor(std::move(pausing));
        const qint64 at = player->currentMs();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > at + 300, 10000);
        QCOMPARE(player->state(), MyAudioState_e::Play);
        QCOMPARE(mpv()->propertyString(QStringLiteral("pause")), QStringLiteral("no"));
        QTRY_COMPARE_WITH_TIMEOUT(player->volume01(), 1.0, 10000);
    }

    // A listener's pause or stop that comes while a song starts holds: after the song's media has
    // begun by itself (the player shows Play) and before the play queue's doPlay that follows its
    // open. That doPlay leaves the song paused, the player says so all along, and the listener's
    // next resume and pause act as ever.
    void pauseWhileTheSongStartsHolds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fades");   // the fade mode "always", else "never"
        QTest::addRow("pause, fades off") << QStringLiteral("pause") << false;
        QTest::addRow("pause with its fade") << QStringLiteral("pause") << true;
        QTest::addRow("pause without a fade, fades on") << QStringLiteral("pause(false)") << true;
        QTest::addRow("stop, fades off") << QStringLiteral("stop") << false;
        QTest::addRow("stop with its fade") << QStringLiteral("stop") << true;
    }
    void pauseWhileTheSongStartsHolds()
    {
        QFETCH(QString, how);
        QFETCH(bool, fades);
        makePlayer();
        player->env.volumeFadeType = [fades] { return fades ? MyVolumeFadeType_e::Awaly : MyVolumeFadeType_e::Never; };
        SongAudioSrc_c source(fixture(QStringLiteral("tone1k-20s.wav")));
        source.info.type = MySrcType_e::Local;
        player->startAsked();
        QVERIFY(QCoro::waitFor(player->resetSource(QStringLiteral("song"), {source}, {}, {}, {}, {}, MyAudioQuality_e::Upper, true)));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Play, 10000);
        QList<int> shown;
        connect(player.get(), &MyAudioPlayer_c::stateChanged, this, [&] { shown << player->stateInt(); });
        QCoro::Task<> asked = how == u"stop" ? player->stop() : player->pause(how == u"pause(false)" ? std::optional(false) : std::nullopt);
        player->doPlay();
        QCoro::waitFor(std::move(asked));
        const auto paused = [this] { return mpv()->propertyString(QStringLiteral("pause")) == QLatin1String("yes"); };
        QTRY_VERIFY_WITH_TIMEOUT(paused() && player->state() != MyAudioState_e::Play && !player->isLoading(), 10000);
        // Nothing starts it later, nor says it plays.
        QTest::qWait(1000);
        const auto seen = [&] { return statesSeen(shown); };
        QVERIFY2(!shown.contains(int(MyAudioState_e::Play)), qPrintable(seen()));
        QVERIFY(paused());
        QVERIFY(!player->hasTimerDoPlay());
        const qint64 at = player->currentMs();
        QCoro::waitFor(player->resume());
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > at + 300, 10000);
        QCoro::waitFor(player->pause(false));
        QTRY_VERIFY_WITH_TIMEOUT(paused() && player->state() == MyAudioState_e::Pause, 10000);
    }

    // The last of two requests sent one right behind the other holds, the player showing it: a
    // pause sent before libmpv has answered the resume before it leaves the song paused, and a
    // resume right behind a pause plays on; with or without their fades. The listener's next
    // request acts as ever.
    void lastOfTwoQuickRequestsHolds_data()
    {
        QTest::addColumn<bool>("pauseLast");
        QTest::addColumn<bool>("fades");
        QTest::addRow("pause right behind a resume") << true << false;
        QTest::addRow("pause right behind a resume, both fading") << true << true;
        QTest::addRow("resume right behind a pause") << false << false;
        QTest::addRow("resume right behind a pause, both fading") << false << true;
    }
    void lastOfTwoQuickRequestsHolds()
    {
        QFETCH(bool, pauseLast);
        QFETCH(bool, fades);
        makePlayer();
        player->env.volumeFadeType = [fades] { return fades ? MyVolumeFadeType_e::Awaly : MyVolumeFadeType_e::Never; };
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k-20s.wav"))))));
        player->doPlay();
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 300 && !player->hasTimerDoPlay(),
                                 10000);
        const auto paused = [this] { return mpv()->propertyString(QStringLiteral("pause")) == QLatin1String("yes"); };
        if (pauseLast) {
            QCoro::waitFor(player->pause(false));
            QTRY_VERIFY_WITH_TIMEOUT(paused() && player->state() == MyAudioState_e::Pause, 10000);
        }
        QList<int> shown;
        connect(player.get(), &MyAudioPlayer_c::stateChanged, this, [&] { shown << player->stateInt(); });
        QCoro::Task<> first = pauseLast ? player->resume() : player->pause();
        QCoro::Task<> last = pauseLast ? player->pause() : player->resume();
        const qsizetype shownAtLast = shown.size();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(last));
        const MyAudioState_e expected = pauseLast ? MyAudioState_e::Pause : MyAudioState_e::Play;
        const auto seen = [&] { return statesSeen(shown); };
        QTRY_VERIFY2_WITH_TIMEOUT(paused() == pauseLast && player->state() == expected,
                                  qPrintable(QStringLiteral("libmpv paused: %1, shown: %2").arg(paused()).arg(seen())), 10000);
        QTest::qWait(1000);
        // Once the pause was asked for, the player never shows Play again (libmpv answers the
        // resume before it).
        if (pauseLast)
            QVERIFY2(!shown.mid(shownAtLast).contains(int(MyAudioState_e::Play)), qPrintable(seen()));
        QCOMPARE(paused(), pauseLast);
        QCOMPARE(player->state(), expected);
        const qint64 at = player->currentMs();
        if (pauseLast) {
            QCoro::waitFor(player->resume());
            QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > at + 300, 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > at + 300, 10000);
            QCoro::waitFor(player->pause());
            QTRY_VERIFY_WITH_TIMEOUT(paused() && player->state() == MyAudioState_e::Pause, 10000);
        }
    }

    // A volume the listener sets while a fade runs is the volume heard once the fade is over,
    // whichever fade it met: the start's fade-in, a resume's fade-in, or a pause's fade-out (the
    // paused engine then waits at that volume for the next start). The volume goes in the way
    // MPRIS and the views send it, at the fade's first step after the state it waits for.
    void listenerVolumeDuringFadeIsHeard_data()
    {
        QTest::addColumn<QString>("fade");
        QTest::addRow("start fade-in") << QStringLiteral("start");
        QTest::addRow("resume fade-in") << QStringLiteral("resume");
        QTest::addRow("pause fade-out, then resume") << QStringLiteral("pause");
    }
    void listenerVolumeDuringFadeIsHeard()
    {
        QFETCH(QString, fade);
        makePlayer();
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Awaly; };
        QCOMPARE(player->volumeUserLast(), 1.0);
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(QStringLiteral("tone1k-20s.wav"))))));

        const double listener = 0.2;
        std::optional<MyAudioState_e> setWhen;
        double setDuringStep = -1;
        const auto setOnFadeStep = [&] {
            if (setWhen && player->state() == *setWhen && player->volume01() < 1.0) {
                setWhen.reset();
                setDuringStep = player->volume01();
                player->setVolumeClick(listener);
            }
        };
        connect(player.get(), &MyAudioPlayer_c::stateChanged, this, setOnFadeStep);
        connect(player.get(), &MyAudioPlayer_c::volumeChanged, this, setOnFadeStep);
        const auto mpvVolume = [this] { return mpv()->propertyString(QStringLiteral("volume")).toDouble(); };

        if (fade == u"start") {
            setWhen = MyAudioState_e::Play;
            player->doPlay();
            // doPlay's poll ends once its resume, fade included, has ended.
            QTRY_VERIFY_WITH_TIMEOUT(!player->hasTimerDoPlay() && setDuringStep >= 0, 10000);
        } else {
            QCoro::waitFor(player->resume(false));
            QTRY_VERIFY_WITH_TIMEOUT(player->state() == MyAudioState_e::Play && player->currentMs() > 200, 10000);
            if (fade == u"resume") {
                QCoro::waitFor(player->pause(false));
                QTRY_COMPARE_WITH_TIMEOUT(player->state(), MyAudioState_e::Pause, 10000);
                setWhen = MyAudioState_e::Play;
                QCoro::waitFor(player->resume(true));
            } else {
                setWhen = MyAudioState_e::Pause;
                QCoro::waitFor(player->pause(true));
                QCOMPARE(mpv()->propertyString(QStringLiteral("pause")), QStringLiteral("yes"));
                QVERIFY(setDuringStep >= 0);
                QCOMPARE(mpvVolume(), listener * 100);
                QCoro::waitFor(player->resume(true));
            }
        }
        QVERIFY2(setDuringStep > 0 && setDuringStep < 1, qPrintable(QString::number(setDuringStep)));
        const double engineVolume = mpvVolume();

        // What the sink plays once the fade is over, against the same volume set with no fade
        // running (libmpv's volume is cubic: 0.2 is 42 dB below 1).
        const QString recording = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw");
        const auto hear = [&]() -> MyHeard {
            // What the output buffered before is played out first.
            qint64 at = player->currentMs();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > at + 300, 10000); }();
            MySoundRecorder rec(recording);
            at = player->currentMs();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(player->currentMs() > at + 700, 10000); }();
            return rec.stop(QStringLiteral("0.01%"));
        };
        const MyHeard heard = hear();
        QVERIFY(!QTest::currentTestFailed());
        QCoro::waitFor(player->setVolume(listener));
        const MyHeard reference = hear();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(reference.rms > 0 && reference.seconds > 0.3,
                 qPrintable(QStringLiteral("%1 s at %2").arg(reference.seconds).arg(reference.rms)));
        const double ratio = heard.rms / reference.rms;
        QVERIFY2(ratio > 0.7 && ratio < 1.4, qPrintable(QStringLiteral("heard RMS %1, %2 dB from the listener's volume (%3)")
                                                            .arg(heard.rms)
                                                            .arg(20 * std::log10(ratio), 0, 'f', 1)
                                                            .arg(reference.rms)));
        QCOMPARE(engineVolume, listener * 100);
        QCOMPARE(player->volumeUserLast(), listener);
        QCOMPARE(player->state(), MyAudioState_e::Play);
    }

    void missingLinkFailsCleanly()
    {
        QHttpServer http;
        http.route(QStringLiteral("/missing.mp3"), [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound); });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        makePlayer();
        QStringList console;
        player->onPlayerLog = [&](const QString &line) { console << line; };
        MyEngineMedia_c m;
        // libmpv names the address it failed on; the user info and the signature stay out of
        // the logs.
        m.address = QStringLiteral("http://me:PASSWORD@127.0.0.1:%1/missing.mp3?sig=SECRET").arg(port);
        QCoro::waitFor(player->openMedia(m));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(errors, 1, 8000);
        QTest::qWait(500);
        QCOMPARE(errors, 1);
        QCOMPARE(completes, 0);
        QVERIFY(!player->isLoading());
        QVERIFY(!player->hasTimerDoPlay());
        QVERIFY(player->state() != MyAudioState_e::Play);
        const QByteArray logs = logFiles();
        QVERIFY(!logs.contains("SECRET"));
        QVERIFY(!logs.contains("PASSWORD"));
        QVERIFY(logs.contains(QStringLiteral("http://***@127.0.0.1:%1/missing.mp3?***").arg(port).toUtf8()));
        const QString lines = console.join(u'\n');
        QVERIFY2(!lines.contains(QLatin1String("SECRET")) && !lines.contains(QLatin1String("PASSWORD")), qPrintable(lines));
    }

    // A playlist from the network may name local files; the demuxer must not open them. The
    // same playlist read from a local file may follow them (the control: the playlist plays).
    // The segment is an MP3, as the HLS demuxer refuses segments whose format does not match
    // their file extension.
    void networkPlaylistCannotOpenLocalFiles_data()
    {
        QTest::addColumn<bool>("overNetwork");
        QTest::addRow("over the network") << true;
        QTest::addRow("from a local file") << false;
    }
    void networkPlaylistCannotOpenLocalFiles()
    {
        QFETCH(bool, overNetwork);
        const QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                    "#EXTINF:3.0,\n" + QUrl::fromLocalFile(fixture(QStringLiteral("song.mp3"))).toEncoded()
                                    + "\n#EXT-X-ENDLIST\n";
        QHttpServer http;
        http.route(QStringLiteral("/list.m3u8"), [&] { return QHttpServerResponse("application/vnd.apple.mpegurl", playlist); });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        MyEngineMedia_c m;
        if (overNetwork) {
            m.address = QStringLiteral("http://127.0.0.1:%1/list.m3u8").arg(port);
        } else {
            QFile f(fixture(QStringLiteral("list.m3u8")));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(playlist);
            f.close();
            m = localMedia(f.fileName());
        }
        makePlayer();
        MySoundRecorder rec(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw"));
        QTest::qWait(200);
        QCoro::waitFor(player->openMedia(m));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes + errors, 1, 10000);
        QTest::qWait(300);
        const MyHeard heard = rec.stop();
        if (overNetwork) {
            QCOMPARE(completes, 0);
            QVERIFY2(heard.rms < 0.005, qPrintable(QString::number(heard.rms)));
        } else {
            QCOMPARE(errors, 0);
            QVERIFY2(qAbs(heard.frequency - 440) < 15, qPrintable(QString::number(heard.frequency)));
            QVERIFY2(qAbs(heard.seconds - 3) < 0.3, qPrintable(QString::number(heard.seconds)));
        }
    }

    // Per-media headers reach exactly the media they were given for.
    void headersGoWithTheirMedia()
    {
        QHttpServer http;
        QList<QByteArray> seen;
        QByteArray wav;
        {
            QFile f(fixture(QStringLiteral("song.wav")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            wav = f.readAll();
        }
        http.route(QStringLiteral("/<arg>"), [&](const QString &, const QHttpServerRequest &req) {
            seen << req.value("X-Tesselo-Test");
            return QHttpServerResponse("audio/wav", wav);
        });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        makePlayer();
        MyEngineMedia_c withHeader;
        withHeader.address = QStringLiteral("http://127.0.0.1:%1/a.wav").arg(port);
        withHeader.headers.insert(QStringLiteral("X-Tesselo-Test"), QStringLiteral("secret, with comma"));
        QVERIFY(QCoro::waitFor(player->openMedia(withHeader)));
        QTRY_VERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QByteArray("secret, with comma"));
        seen.clear();
        MyEngineMedia_c bare;
        bare.address = QStringLiteral("http://127.0.0.1:%1/b.wav").arg(port);
        QVERIFY(QCoro::waitFor(player->openMedia(bare)));
        QTRY_VERIFY(!seen.isEmpty());
        for (const QByteArray &h : std::as_const(seen))
            QVERIFY(h.isEmpty());
    }

    // A WebDAV server that answers with a redirect to another host: the credentials reach the
    // share's own server only, never the host the redirect names, and the song plays.
    void credentialsStayOnTheirServer()
    {
        QByteArray wav;
        {
            QFile f(fixture(QStringLiteral("song.wav")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            wav = f.readAll();
        }
        QHttpServer elsewhere;
        QList<QByteArray> seenElsewhere;
        elsewhere.route(QStringLiteral("/moved/<arg>"), [&](const QString &, const QHttpServerRequest &req) {
            for (const auto &[name, value] : req.headers())
                seenElsewhere << name.toLower() + ": " + value;
            return QHttpServerResponse("audio/wav", wav);
        });
        const quint16 elsewherePort = elsewhere.listen(QHostAddress::LocalHost, 0);
        QHttpServer share;
        QList<QByteArray> seenOnShare;
        share.route(QStringLiteral("/dav/<arg>"), [&](const QString &name, const QHttpServerRequest &req) {
            seenOnShare << req.value("Authorization");
            QHttpServerResponse moved(QHttpServerResponder::StatusCode::Found);
            moved.setHeader("Location", QStringLiteral("http://127.0.0.1:%1/moved/%2").arg(elsewherePort).arg(name).toUtf8());
            return moved;
        });
        const quint16 sharePort = share.listen(QHostAddress::LocalHost, 0);
        QVERIFY(sharePort != 0 && elsewherePort != 0);

        makePlayer();
        const QString secret = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("me:SECRET").toBase64());
        player->env.webdavClient = [&](WebdavSrc_c) -> QCoro::Task<std::optional<MyPlayerWebdavClient_c>> {
            MyPlayerWebdavClient_c c;
            c.baseUrl = QStringLiteral("http://127.0.0.1:%1/dav/").arg(sharePort);
            c.auth = std::make_shared<MyWebdavAuth_c>(QUrl(c.baseUrl), QStringLiteral("me"), QStringLiteral("SECRET"));
            c.auth->answerChallenge(QUrl(c.baseUrl), {"Basic realm=\"dav\""});
            co_return c;
        };
        WebdavSrc_c inner(QStringLiteral("3"));
        inner.info.type = MySrcType_e::MyId;
        inner.info.path = QStringLiteral("/song.wav");
        SongAudioSrc_c source(inner.toString());
        source.info.type = MySrcType_e::Webdav;
        QVERIFY(QCoro::waitFor(player->resetSource(QStringLiteral("song"), {source})));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes + errors, 1, 10000);
        QCOMPARE(errors, 0);
        QVERIFY(seenOnShare.contains(secret.toUtf8()));
        QVERIFY(!seenElsewhere.isEmpty());
        for (const QByteArray &header : std::as_const(seenElsewhere))
            QVERIFY2(!header.startsWith("authorization") && !header.contains("SECRET"), header.constData());
    }

    void secondEngineEvents_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("wav") << "song.wav";
        QTest::addRow("flac") << "song.flac";
    }
    void secondEngineEvents()
    {
        QFETCH(QString, file);
        makePlayer(MyAudioBaseLib_e::BasicEngine);
        QStringList states;
        connect(player.get(), &MyAudioPlayer_c::stateChanged, this, [&] { states << QString::number(player->stateInt()); });
        QVERIFY(QCoro::waitFor(player->openMedia(localMedia(fixture(file)))));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QTest::qWait(300);
        QCOMPARE(completes, 1);
        QCOMPARE(states.first(), QStringLiteral("1"));
        QCOMPARE(states.last(), QStringLiteral("3"));
        QVERIFY2(qAbs(player->durationMs() - 3000) < 100, qPrintable(QString::number(player->durationMs())));
    }
};

QTEST_GUILESS_MAIN(TestPlayerEngine)
#include "tst_player_engine.moc"
