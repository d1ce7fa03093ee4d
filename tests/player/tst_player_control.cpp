// The player facade over a scripted engine: state machine, transport rules, fades, volume,
// mute, speed and pitch, the settings rows it writes, and the event reactions.
#include "MyAudioPlayer.h"
#include "MyFakeAudioEngine.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

// Drives the player through a fake engine: a test emits engine events or awaits the player's
// coroutines, then compares the volumes and calls the fake recorded and the settings rows the
// player wrote. A new player and fake are built before each test, so no state passes between tests
// or data rows. The player gets ownership of the engine while the test keeps a plain pointer to
// it. Fades and the start poll run on real timers, so those tests wait in real time and need an
// event loop.
class TestPlayerControl : public QObject {
    Q_OBJECT

    MyFakeAudioEngine *fake = nullptr;
    std::unique_ptr<MyAudioPlayer_c> player;
    // Every row written, in order and with repeats, so a test can check how often a row was
    // written as well as its last value.
    QList<std::pair<qint64, QString>> writes;
    MyVolumeFadeType_e fadeType = MyVolumeFadeType_e::Never;
    bool m_remember = false, m_restored = false;

    QString lastWrite(qint64 id) const
    {
        // Searches from the newest write back. An id that was not written gives a null string,
        // which QCOMPARE finds equal to the empty "stored" value in the data rows.
        for (auto it = writes.crbegin(); it != writes.crend(); ++it)
            if (it->first == id)
                return it->second;
        return {};
    }
    // Brings the player into Play with the given duration.
    void playing(qint64 durationMs)
    {
        fake->emitDuration(durationMs);
        fake->emitPlaying(true);
        QCOMPARE(player->state(), MyAudioState_e::Play);
    }

private slots:
    void init()
    {
        auto engine = std::make_unique<MyFakeAudioEngine>();
        // Taken before the move, which leaves the unique_ptr empty.
        fake = engine.get();
        player = std::make_unique<MyAudioPlayer_c>(std::move(engine));
        writes.clear();
        fadeType = MyVolumeFadeType_e::Never;
        m_remember = m_restored = false;
        player->env.writeSetting = [this](qint64 id, QString v) { writes.append({id, v}); };
        // The hooks read the members when they are called, so a test can set fadeType or the
        // position flags after init and the player sees the new value.
        player->env.volumeFadeType = [this] { return fadeType; };
        player->env.rememberPosition = [this] { return m_remember; };
        player->env.positionRestored = [this] { return m_restored; };
    }
    // The engine goes with the player, so fake must not be used again until init has set it anew.
    void cleanup() { player.reset(); }

    void stateMachine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expected");
        // p = engine reports playing, n = not playing, c = completed, 0/1 = position ms
        QTest::addRow("not playing at 0 ms is Stop") << "p 0 n" << int(MyAudioState_e::Stop);
        // The position known when playing ends decides the state: 0 ms gives Stop, anything from 1
        // ms on gives Pause.
        QTest::addRow("not playing at 1 ms is Pause") << "p 1 n" << int(MyAudioState_e::Pause);
        // Traced: p gives Play, 1 sets the position, n gives Pause, and c then moves Pause on to
        // Completed. The next row has c and n the other way round and must end in the same state.
        QTest::addRow("end of media passes Pause to Completed") << "p 1 n c" << int(MyAudioState_e::Completed);
        QTest::addRow("Completed stays on not playing") << "p 1 c n" << int(MyAudioState_e::Completed);
        QTest::addRow("playing leaves Completed") << "p 1 c p" << int(MyAudioState_e::Play);
    }
    void stateMachine()
    {
        QFETCH(QString, script);
        QFETCH(int, expected);
        int completes = 0;
        player->onPlayerComplete = [&] { ++completes; };
        // A step that is not a letter falls through to the last branch and is sent as a position,
        // so "p 1 n" means playing, position 1 ms, not playing.
        for (const QString &step : script.split(u' ')) {
            if (step == u'p')
                fake->emitPlaying(true);
            else if (step == u'n')
                fake->emitPlaying(false);
            else if (step == u'c')
                fake->emitCompleted();
            else
                fake->emitPosition(step.toLongLong());
        }
        QCOMPARE(player->stateInt(), expected);
        // The hook has to run once for each c in the script, and not at all in the rows without
        // one.
        QCOMPARE(completes, int(script.count(u'c')));
    }

    void setVolumeClampsAndPersists_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<bool>("flush");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("stored");
        QTest::addRow("above 1") << 1.7 << true << 1.0 << "1.0";
        QTest::addRow("below 0") << -0.2 << true << 0.0 << "0.0";
        QTest::addRow("inside") << 0.35 << true << 0.35 << "0.35";
        // Without the flush the volume still reaches the engine, but no row is written and the
        // user's volume stays where it was.
        QTest::addRow("no flush keeps the user's volume") << 0.5 << false << 0.5 << "";
    }
    void setVolumeClampsAndPersists()
    {
        QFETCH(double, in);
        QFETCH(bool, flush);
        QFETCH(double, out);
        QFETCH(QString, stored);
        QCoro::waitFor(player->setVolume(in, flush));
        QCOMPARE(player->volume01(), out);
        QCOMPARE(fake->volumes.last(), out);
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolume), stored);
        // 1.0 is what a new player holds as the user's volume. The 0.5 set without a flush must
        // leave it there, while 1.7 with a flush stores the clamped 1.0.
        QCOMPARE(player->volumeUserLast(), flush ? out : 1.0);
    }

    void muteRemembersVolume()
    {
        QCoro::waitFor(player->setVolume(0.6));
        QCoro::waitFor(player->muteVolume());
        QCOMPARE(player->volume01(), 0.0);
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolume), QStringLiteral("0.0"));
        // Kept in its own row, so a restart while muted can still unmute.
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolumeBeforeMute), QStringLiteral("0.6"));
        const qsizetype before = writes.size();
        QCoro::waitFor(player->muteVolume());   // already 0: nothing
        // A second mute must write nothing and leave the remembered volume alone. If it stored the
        // current volume again, 0.6 would become 0.0 and unmuting would stay silent.
        QCOMPARE(writes.size(), before);
        QCOMPARE(player->volumeBeforeMute(), 0.6);
        QCoro::waitFor(player->resumeVolume());
        QCOMPARE(player->volume01(), 0.6);
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolume), QStringLiteral("0.6"));

        // A new run restores the remembered volume from its row and unmutes to it.
        init();
        // The new player knows nothing of the 0.6 used above. It is set to 0 and given the
        // remembered volume by hand, as a start that reads both rows would do.
        QCoro::waitFor(player->setVolume(0));
        player->setVolumeBeforeMute(0.6);
        QCoro::waitFor(player->resumeVolume());
        QCOMPARE(player->volume01(), 0.6);
    }

    void speedAndPitch_data()
    {
        QTest::addColumn<bool>("isSpeed");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("stored");
        // Speed is held between 0.25 and 3.0: 0.1 rises to 0.25 and 5 falls to 3.0. Pitch has
        // limits of its own, with 0.5 at the bottom, and 4.0 still passes unchanged.
        QTest::addRow("speed 0.1") << true << 0.1 << 0.25 << "0.25";
        QTest::addRow("speed 5") << true << 5.0 << 3.0 << "3.0";
        QTest::addRow("speed 1.25") << true << 1.25 << 1.25 << "1.25";
        QTest::addRow("pitch 0.2") << false << 0.2 << 0.5 << "0.5";
        QTest::addRow("pitch 4") << false << 4.0 << 4.0 << "4.0";
    }
    void speedAndPitch()
    {
        QFETCH(bool, isSpeed);
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(QString, stored);
        QCoro::waitFor(isSpeed ? player->setSpeed(in) : player->setPitch(in));
        QCOMPARE(isSpeed ? player->speed() : player->pitch(), out);
        // The engine must get the clamped value, not the one asked for.
        QCOMPARE(isSpeed ? fake->rate : fake->pitch, out);
        QCOMPARE(lastWrite(isSpeed ? MyAudioPlayer_c::kIdSpeed : MyAudioPlayer_c::kIdPitch), stored);
    }

    void pitchCorrectionHoldsAcrossSpeed()
    {
        // Switched off first, so that the speed and pitch changes after it would show if either of
        // them turned the correction on again.
        QCoro::waitFor(player->setPitchCorrection(false));
        QCoro::waitFor(player->setSpeed(1.5));
        QCoro::waitFor(player->setPitch(1.2));
        QCOMPARE(fake->pitchCorrection, false);
        QCOMPARE(fake->rate, 1.5);
        QCOMPARE(fake->pitch, 1.2);
        // Through the property passthrough as the settings write it.
        QCoro::waitFor(player->setMKPlayerProperty(QStringLiteral("audio-pitch-correction"), QStringLiteral("yes")));
        QCOMPARE(player->pitchCorrection(), true);
        // Another speed change after the switch to "yes", because setting the rate must carry the
        // new choice to the engine and not the earlier false.
        QCoro::waitFor(player->setSpeed(0.75));
        QCOMPARE(fake->pitchCorrection, true);
    }

    void seekRules_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("checkEnd");
        QTest::addColumn<bool>("isMust");
        QTest::addColumn<QString>("expected");
        QTest::addRow("negative seeks to 0") << int(MyAudioState_e::Play) << qint64(200000) << qint64(-300) << false << false << "seek 0";
        // With checkEnd a seek stops 5000 ms before the end: 200000 - 5000 = 195000, so 198000 is
        // pulled back. The next row asks for the same position without the rule and gets it.
        QTest::addRow("end rule") << int(MyAudioState_e::Play) << qint64(200000) << qint64(198000) << true << false << "seek 195000";
        QTest::addRow("no end rule") << int(MyAudioState_e::Pause) << qint64(200000) << qint64(198000) << false << false << "seek 198000";
        // 3000 - 5000 is below zero, so the limit falls before the start of the song and the seek
        // goes to 0, not to a negative position.
        QTest::addRow("short song end rule") << int(MyAudioState_e::Play) << qint64(3000) << qint64(1000) << true << false << "seek 0";
        // An empty expected text means that the engine gets no call whatever.
        QTest::addRow("stopped ignores") << int(MyAudioState_e::Stop) << qint64(3000) << qint64(1000) << false << false << "";
        QTest::addRow("completed ignores") << int(MyAudioState_e::Completed) << qint64(3000) << qint64(1000) << false << false << "";
        QTest::addRow("isMust seeks when stopped") << int(MyAudioState_e::Stop) << qint64(3000) << qint64(1000) << false << true << "seek 1000";
    }
    void seekRules()
    {
        QFETCH(int, state);
        QFETCH(qint64, duration);
        QFETCH(qint64, position);
        QFETCH(bool, checkEnd);
        QFETCH(bool, isMust);
        QFETCH(QString, expected);
        fake->emitDuration(duration);
        fake->emitPlaying(true);
        // A position above 0 makes the "not playing" event below end in Pause. The Stop branch has
        // to send position 0 first for the same event to end in Stop.
        fake->emitPosition(10);
        if (state == int(MyAudioState_e::Pause))
            fake->emitPlaying(false);
        else if (state == int(MyAudioState_e::Completed))
            fake->emitCompleted();
        else if (state == int(MyAudioState_e::Stop)) {
            fake->emitPosition(0);
            fake->emitPlaying(false);
        }
        QCOMPARE(player->stateInt(), state);
        // Drops whatever reaching the state has caused, so that the joined list holds the seek
        // alone.
        fake->calls.clear();
        QCoro::waitFor(player->setCurrent(position, checkEnd, isMust));
        QCOMPARE(fake->calls.join(u';'), expected);
    }

    // The first step sounds with the first sample: it is set before the engine starts.
    void fadeInSteps()
    {
        QCoro::waitFor(player->setVolume(0.8));
        fake->volumes.clear();
        QCoro::waitFor(player->resume(true));
        // Five steps of 0.8 / 5 = 0.16, then the target once more as the fade closes, which makes
        // six values.
        const QList<double> expected{0.16, 0.32, 0.48, 0.64, 0.8, 0.8};
        QCOMPARE(fake->volumes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(fake->volumes[i] - expected[i]) < 1e-9, qPrintable(QString::number(fake->volumes[i])));
        QCOMPARE(fake->calls.first(), QStringLiteral("play"));
        QCOMPARE(fake->volumesAtPlay, 1);
        // The steps must not count as the listener's choice: if one did, a fade cut short would
        // leave its step behind as the user's volume.
        QCOMPARE(player->volumeUserLast(), 0.8);
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolume), QStringLiteral("0.8"));   // steps are not stored
    }

    // The pause takes the place of the step to silence, which would otherwise wait in the output
    // and be heard first at the next start.
    void fadeOutOnPause()
    {
        QCoro::waitFor(player->setVolume(0.8));
        playing(100000);
        fake->emitPosition(5000);
        fake->volumes.clear();
        fake->calls.clear();
        // The task runs up to its first wait before pause() returns, so the state can be checked
        // here while the engine is still playing out the fade.
        auto task = player->pause(true);
        QCOMPARE(player->state(), MyAudioState_e::Pause);   // at once, before the engine pauses
        QVERIFY(fake->calls.isEmpty());
        QCoro::waitFor(std::move(task));
        QCOMPARE(fake->calls, QStringList{QStringLiteral("pause")});
        // The fade begins at the full 0.8 and falls by 0.16 to 0.16. There is no 0 in the list:
        // the pause comes in its place, and the volume returns to 0.8 after it.
        const QList<double> expected{0.8, 0.64, 0.48, 0.32, 0.16, 0.8};   // back for the next start
        QCOMPARE(fake->volumes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(fake->volumes[i] - expected[i]) < 1e-9, qPrintable(QString::number(fake->volumes[i])));
    }

    // A new fade cancels the one in progress: pause then a quick resume leaves the song playing.
    void pauseThenQuickResumePlays()
    {
        QCoro::waitFor(player->setVolume(0.8));
        playing(100000);
        fake->emitPosition(5000);
        fake->calls.clear();
        auto pauseTask = player->pause(true);
        // Long enough for the fade-out to be under way and too short for it to have reached its
        // pause.
        QTest::qWait(150);
        QCoro::waitFor(player->resume(true));
        // The cancelled task must still finish; if it stayed suspended, this wait would not
        // return.
        QCoro::waitFor(std::move(pauseTask));
        // Gives a leftover step or a late pause of the old fade time to show up before the checks.
        QTest::qWait(200);
        QVERIFY2(!fake->calls.contains(QStringLiteral("pause")), qPrintable(fake->calls.join(u',')));
        QCOMPARE(player->state(), MyAudioState_e::Play);
        QCOMPARE(player->volume01(), 0.8);
    }

    // A fade asked for while another runs goes on from the volume reached: it never drops back
    // to silence and rises from there.
    void runningFadeNeverRestartsFromZero_data()
    {
        QTest::addColumn<bool>("fadingOut");
        QTest::addRow("resume during a fade-out") << true;
        QTest::addRow("resume during a fade-in") << false;
    }
    void runningFadeNeverRestartsFromZero()
    {
        QFETCH(bool, fadingOut);
        QCoro::waitFor(player->setVolume(0.8));
        if (fadingOut) {
            playing(100000);
            fake->emitPosition(5000);
        }
        auto first = fadingOut ? player->pause(true) : player->resume(true);
        // The steps for 0.8 are multiples of 0.16, so this window catches the fade at 0.32, 0.48
        // or 0.64: past its first step and short of its end in either direction.
        QTRY_VERIFY(player->volume01() > 0.2 && player->volume01() < 0.7);
        const double reached = player->volume01();
        // From here on the list holds the second fade alone. If 0.48 was reached, no later value
        // may be lower.
        fake->volumes.clear();
        QCoro::waitFor(player->resume(true));
        QCoro::waitFor(std::move(first));
        QVERIFY(!fake->volumes.isEmpty());
        for (const double v : std::as_const(fake->volumes))
            QVERIFY2(v >= reached - 1e-9, qPrintable(QString::number(v)));
        // The floor alone would let the volume jump up and sink back to it, so the values must
        // also not fall from one to the next.
        for (qsizetype i = 1; i < fake->volumes.size(); ++i)
            QVERIFY2(fake->volumes[i] >= fake->volumes[i - 1] - 1e-9, qPrintable(QString::number(fake->volumes[i])));
        QCOMPARE(player->volume01(), 0.8);
        QCOMPARE(player->state(), MyAudioState_e::Play);
    }

    // A volume the listener gives during a fade is where the fade ends: a fade-in rises no
    // further (its next steps would pass it), a fade-out still falls to its pause and then
    // returns to it. A shift or a mute starts from the listener's volume, not from the step the
    // fade has reached.
    void listenerVolumeEndsFade_data()
    {
        QTest::addColumn<bool>("fadingOut");
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("expected");
        for (const bool out : {false, true}) {
            const char *fade = out ? "fade-out" : "fade-in";
            QTest::addRow("set during the %s", fade) << out << QStringLiteral("set") << 0.3;
            // 0.8 + 0.1 = 0.9. Counted from a step such as 0.48, the shift would end at 0.58.
            QTest::addRow("shift during the %s", fade) << out << QStringLiteral("shift") << 0.9;
            QTest::addRow("mute during the %s", fade) << out << QStringLiteral("mute") << 0.0;
            // Mute has to remember the listener's 0.8 and not the step reached, or unmuting would
            // stop at 0.32, 0.48 or 0.64.
            QTest::addRow("mute and unmute during the %s", fade) << out << QStringLiteral("mute unmute") << 0.8;
        }
    }
    void listenerVolumeEndsFade()
    {
        QFETCH(bool, fadingOut);
        QFETCH(QString, action);
        QFETCH(double, expected);
        QCoro::waitFor(player->setVolume(0.8));
        if (fadingOut) {
            playing(100000);
            fake->emitPosition(5000);
        }
        fake->calls.clear();
        auto fading = fadingOut ? player->pause(true) : player->resume(true);
        // The lower bound also keeps the step reached away from the 0.3 that the "set" rows ask
        // for.
        QTRY_VERIFY(player->volume01() > 0.3 && player->volume01() < 0.7);
        fake->volumes.clear();
        if (action == u"set")
            QCoro::waitFor(player->setVolume(0.3));
        else if (action == u"shift")
            QCoro::waitFor(player->shiftVolume(0.1));
        else
            QCoro::waitFor(player->muteVolume());
        // "mute unmute" has already gone through the last branch above, which muted. Plain "mute"
        // does not end in "unmute" and stays at 0.
        if (action.endsWith(u"unmute"))
            QCoro::waitFor(player->resumeVolume());
        QCoro::waitFor(std::move(fading));
        QTest::qWait(250);   // a step the fade would still make comes within 100 ms

        const auto near = [](double a, double b) { return qAbs(a - b) < 1e-9; };
        // All volumes on one line, for the failure messages: a wrong end value says little without
        // the steps that led to it.
        const QString seen = [this] {
            QStringList all;
            for (const double v : std::as_const(fake->volumes))
                all << QString::number(v);
            return all.join(u' ');
        }();
        QVERIFY2(!fake->volumes.isEmpty() && near(fake->volumes.last(), expected), qPrintable(seen));
        QVERIFY2(near(player->volume01(), expected), qPrintable(QString::number(player->volume01())));
        QVERIFY2(near(player->volumeUserLast(), expected), qPrintable(QString::number(player->volumeUserLast())));
        // Compared with the text of the value actually held, so a difference in the last digit
        // from the expected literal does not matter here.
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdVolume), MyAudioPlayer_c::realText(player->volumeUserLast()));
        if (fadingOut) {
            // The listener's change must neither drop the pause the fade was leading to nor cause
            // a second one.
            QCOMPARE(fake->calls, QStringList{QStringLiteral("pause")});
            QCOMPARE(player->state(), MyAudioState_e::Pause);
        } else {
            // Only the listener's own volumes reach the engine from then on.
            const qsizetype sets = action == u"mute unmute" ? 2 : 1;
            // Muting and unmuting send two volumes, 0 and then 0.8; the other actions send one.
            // One more would be a step of the fade that should have ended.
            QVERIFY2(fake->volumes.size() == sets, qPrintable(seen));
        }
    }

    void fadeRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("doPlayFades");
        QTest::addColumn<bool>("pauseFades");
        QTest::addRow("Never") << int(MyVolumeFadeType_e::Never) << false << false;
        QTest::addRow("Awaly") << int(MyVolumeFadeType_e::Awaly) << true << true;
        // doPlay counts as a switch of song and pause as play/pause, so this mode and the next are
        // mirror images of each other.
        QTest::addRow("OnlySwitchSong") << int(MyVolumeFadeType_e::OnlySwitchSong) << true << false;
        QTest::addRow("OnlyPlayPause") << int(MyVolumeFadeType_e::OnlyPlayPause) << false << true;
    }
    void fadeRules()
    {
        QFETCH(int, mode);
        QFETCH(bool, doPlayFades);
        QFETCH(bool, pauseFades);
        fadeType = MyVolumeFadeType_e(mode);
        fake->volumes.clear();
        player->doPlay();
        QVERIFY(player->isLoading());
        // doPlay only starts a timer that polls the engine. The player counts as loading until
        // that timer is gone, and only then is the state checked.
        QTRY_VERIFY(!player->hasTimerDoPlay());
        QVERIFY(!player->isLoading());
        QCOMPARE(player->state(), MyAudioState_e::Play);
        // A start without a fade sets one volume at the most, so more than one means steps.
        QCOMPARE(fake->volumes.size() > 1, doPlayFades);
        fake->emitPosition(1000);
        fake->volumes.clear();
        // Called without an argument, so the fade mode decides. The tests that pass true or false
        // decide for themselves.
        QCoro::waitFor(player->pause());
        QCOMPARE(fake->volumes.size() > 1, pauseFades);
    }

    // A song played at once (the play queue's switch) starts as it opens, at the first step of
    // the switch's fade-in; doPlay's resume goes on with that fade from the step, never from
    // silence again, and sets the engine no further volume without a fade.
    void startWhenOpened_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<double>>("expected");   // every volume set, from the open on
        // The first 0.16 goes out at the open. The second is where doPlay's resume takes the fade
        // up, at the step reached, then come the steps up to 0.8 and the closing 0.8.
        const QList<double> fade{0.16, 0.16, 0.32, 0.48, 0.64, 0.8, 0.8};
        // Without a switch fade the list is empty: neither the open nor the resume may touch the
        // volume.
        QTest::addRow("Never") << int(MyVolumeFadeType_e::Never) << QList<double>{};
        QTest::addRow("Awaly") << int(MyVolumeFadeType_e::Awaly) << fade;
        QTest::addRow("OnlySwitchSong") << int(MyVolumeFadeType_e::OnlySwitchSong) << fade;
        QTest::addRow("OnlyPlayPause") << int(MyVolumeFadeType_e::OnlyPlayPause) << QList<double>{};
    }
    void startWhenOpened()
    {
        QFETCH(int, mode);
        QFETCH(QList<double>, expected);
        fadeType = MyVolumeFadeType_e(mode);
        // A real file, open until the method ends, so that the local source has something on disk
        // to point at.
        QTemporaryFile file;
        QVERIFY(file.open());
        SongAudioSrc_c source(file.fileName());
        source.info.type = MySrcType_e::Local;
        QCoro::waitFor(player->setVolume(0.8));
        fake->volumes.clear();
        fake->calls.clear();
        QVERIFY(QCoro::waitFor(player->resetSource(QStringLiteral("1"), {source}, {}, {}, {}, {},
                                                   MyAudioQuality_e::Upper, true)));
        const QString address = QUrl::fromLocalFile(file.fileName()).toString();
        // The open must ask the engine to play at once, and only one open may do so.
        QCOMPARE(fake->playingOpens, QStringList{address});
        QCOMPARE(fake->volumesAtOpen, expected.isEmpty() ? 0 : 1);   // the step goes out before the load
        player->doPlay();
        QTRY_VERIFY(!player->hasTimerDoPlay());
        // First waits until enough volumes have come, then 250 ms more for any extra one, and only
        // then compares the exact count. In the modes without a fade the first wait passes at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(fake->volumes.size() >= expected.size(), 5000);
        QTest::qWait(250);
        QCOMPARE(fake->volumes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(fake->volumes[i] - expected[i]) < 1e-9, qPrintable(QString::number(fake->volumes[i])));
        // The play call still comes from doPlay, although the media was opened playing, and it
        // must come only once.
        QCOMPARE(fake->calls, (QStringList{QStringLiteral("stop"), QStringLiteral("open ") + address, QStringLiteral("play")}));
        QCOMPARE(player->volume01(), 0.8);

        // Without the flag the media opens paused, as before, and the volume is left alone.
        fake->volumes.clear();
        fake->playingOpens.clear();
        QVERIFY(QCoro::waitFor(player->resetSource(QStringLiteral("1"), {source})));
        QVERIFY(fake->playingOpens.isEmpty());
        QVERIFY(fake->volumes.isEmpty());
    }

    // Before doPlay's resume came, the fade begun at the open counts as under way: a pause fades
    // out from its step (no jump up to the full volume), and a start that fails gives the volume
    // back.
    void startWhenOpenedThenPauseOrFailure_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addRow("paused before the resume") << false;
        QTest::addRow("the engine refuses the media") << true;
    }
    void startWhenOpenedThenPauseOrFailure()
    {
        QFETCH(bool, fails);
        fadeType = MyVolumeFadeType_e::Awaly;
        QTemporaryFile file;
        QVERIFY(file.open());
        SongAudioSrc_c source(file.fileName());
        source.info.type = MySrcType_e::Local;
        QCoro::waitFor(player->setVolume(0.8));
        // Makes the fake engine refuse the media, which must come back as false from resetSource
        // and as one call of onPlayError.
        fake->openResult = !fails;
        int failures = 0;
        player->onPlayError = [&failures] { ++failures; };
        fake->volumes.clear();
        const bool opened = QCoro::waitFor(player->resetSource(QStringLiteral("1"), {source}, {}, {}, {}, {},
                                                               MyAudioQuality_e::Upper, true));
        QCOMPARE(opened, !fails);
        if (fails) {
            QCOMPARE(failures, 1);
            // The first step had already lowered the volume to 0.16. It may come back a little
            // after resetSource has returned, hence the wait.
            QTRY_COMPARE(player->volume01(), 0.8);
            return;
        }
        fake->volumes.clear();
        fake->calls.clear();
        QCoro::waitFor(player->pause(true));
        QCOMPARE(fake->calls, QStringList{QStringLiteral("pause")});
        QVERIFY(!fake->volumes.isEmpty());
        // Leaves out the last entry, which is the return to 0.8 checked below. Everything before
        // it must stay at or under the 0.16 the open had set.
        for (qsizetype i = 0; i + 1 < fake->volumes.size(); ++i)
            QVERIFY2(fake->volumes[i] <= 0.16 + 1e-9, qPrintable(QString::number(fake->volumes[i])));
        QCOMPARE(fake->volumes.last(), 0.8);   // back for the next start
    }

    void pauseStopsStartPoll()
    {
        // An engine that is not ready keeps the poll waiting, so it is still running when the
        // pause comes.
        fake->ready = false;
        player->doPlay();
        QTest::qWait(450);
        QVERIFY(player->isLoading());
        QCoro::waitFor(player->pause(false));
        QVERIFY(!player->hasTimerDoPlay());
        QVERIFY(!player->isLoading());
        fake->ready = true;
        // The engine is ready now, so a poll that had survived the pause would call play within
        // this time.
        QTest::qWait(450);
        QVERIFY(!fake->calls.contains(QStringLiteral("play")));
    }

    void bitrateQuality_data()
    {
        QTest::addColumn<double>("bps");
        QTest::addColumn<int>("code");
        // A kbit is 1024 bits in these rows: 1411 * 1024 = 1444864, 320 * 1024 = 327680 and 128 *
        // 1024 = 131072.
        QTest::addRow("1411 kbit is Hifi") << 1444864.0 << 40;
        QTest::addRow("320 kbit is HQ") << 327680.0 << 20;
        // One bit per second above the previous row: 320 kbit itself still belongs to HQ, and SQ
        // begins right after it.
        QTest::addRow("above 320 is SQ") << 327681.0 << 30;
        QTest::addRow("128 kbit is Standard") << 131072.0 << 10;
    }
    void bitrateQuality()
    {
        QFETCH(double, bps);
        QFETCH(int, code);
        fake->emitBitrate(bps);
        QCOMPARE(player->qualityCode(), code);
        QCOMPARE(player->bitrate().value(), bps);
    }

    void fpsFromLog_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fps");
        QTest::addColumn<int>("avType");
        QTest::addRow("video") << "info" << " (+) Video --vid=1 (*) (h264 160x120 25.000fps)" << 25.0 << int(MyAudioPlayer_c::AVType::Video);
        // The frame rate is read from this line too, but the [P] mark makes the track a still
        // picture, so the song counts as audio only.
        QTest::addRow("cover picture") << "info" << " Video --vid=1 [P] (mjpeg 300x300 0.5fps)" << 0.5 << int(MyAudioPlayer_c::AVType::OnlyAudio);
        // The text alone would match. The level "v" is what keeps it from being read, so both
        // values stay at their start.
        QTest::addRow("other level") << "v" << " Video --vid=1 (h264 25.000fps)" << 0.0 << int(MyAudioPlayer_c::AVType::None);
    }
    void fpsFromLog()
    {
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(double, fps);
        QFETCH(int, avType);
        QString console;
        player->onPlayerLog = [&](const QString &line) { console = line; };
        fake->emitLog(QStringLiteral("cplayer"), level, text);
        QCOMPARE(player->fps(), fps);
        QCOMPARE(player->avTypeInt(), avType);
        // The line is passed on at every level, also where it is not parsed. The texts start with
        // a space of their own, so the result reads "[info]" followed by two spaces.
        QCOMPARE(console, u'[' + level + QStringLiteral("] ") + text);
    }

    void positionThrottle_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("stored");
        QTest::addRow("written once with the last value") << true << true << "1400";
        // A write before the restore would replace the saved position with that of the song just
        // starting.
        QTest::addRow("not before the saved one is restored") << true << false << "";
        QTest::addRow("not remembered") << false << true << "";
    }
    void positionThrottle()
    {
        QFETCH(bool, remember);
        QFETCH(bool, restored);
        QFETCH(QString, stored);
        m_remember = remember;
        m_restored = restored;
        // Three positions in one burst must lead to a single write, holding the last value, 1400,
        // and not the first.
        for (qint64 ms : {1000, 1200, 1400})
            fake->emitPosition(ms);
        // Longer than the player holds a position back, so the one write has happened by now.
        QTest::qWait(1300);
        int count = 0;
        for (const auto &w : writes)
            count += w.first == MyAudioPlayer_c::kIdPosition;
        QCOMPARE(count, stored.isEmpty() ? 0 : 1);
        QCOMPARE(lastWrite(MyAudioPlayer_c::kIdPosition), stored);
    }

    void bufferedFraction_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("buffered");
        QTest::addColumn<double>("fraction");
        QTest::addRow("local file is whole") << true << qint64(0) << qint64(10) << 1.0;
        // A duration of 0 gives 0.0 and is not used as a divisor.
        QTest::addRow("network, no duration") << false << qint64(0) << qint64(10) << 0.0;
        QTest::addRow("network, half") << false << qint64(4000) << qint64(2000) << 0.5;
        // 9000 / 4000 would be 2.25; the fraction stops at 1.0.
        QTest::addRow("network, beyond") << false << qint64(4000) << qint64(9000) << 1.0;
    }
    void bufferedFraction()
    {
        QFETCH(bool, local);
        QFETCH(qint64, duration);
        QFETCH(qint64, buffered);
        QFETCH(double, fraction);
        MyEngineMedia_c media;
        media.address = QStringLiteral("file:///x.wav");
        // The address is a file URL in every row. The flag decides whether the media counts as
        // whole, not the address.
        media.isLocal = local;
        QVERIFY(QCoro::waitFor(player->openMedia(media)));
        fake->emitDuration(duration);
        fake->emitBuffered(buffered);
        QCOMPARE(player->cacheLength(), fraction);
    }

    void audioFilterChain()
    {
        // The named filters are joined; nothing is written when empty unless forced.
        QCoro::waitFor(player->setMKProperty_af(false));
        QVERIFY(fake->calls.isEmpty());
        QCoro::waitFor(player->setMKProperty_af(true));
        // Forced, the empty chain is still sent, which is how filters set earlier can be taken off
        // the engine.
        QCOMPARE(fake->calls, QStringList{QStringLiteral("af ")});
        player->audioFilters.set(QStringLiteral("equalizer"), QStringLiteral("equalizer=f=60.00:g=3.00"));
        // An empty filter must be left out of the joined text, or a stray separator would end up
        // in the chain.
        player->audioFilters.set(QStringLiteral("other"), QString());
        QCoro::waitFor(player->setMKProperty_af(false));
        QCOMPARE(fake->userFilters, QStringLiteral("equalizer=f=60.00:g=3.00"));
    }

    void realText_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("text");
        // A whole number keeps its ".0", which is why the volume rows above expect "1.0" and
        // "0.0".
        QTest::addRow("whole") << 1.0 << "1.0";
        QTest::addRow("fraction") << 0.35 << "0.35";
        QTest::addRow("quarter") << 1.25 << "1.25";
        // The sum is not exactly 0.3 in binary. The text has as many digits as it takes to read
        // back the same double.
        QTest::addRow("tenth sum") << 0.1 + 0.2 << "0.30000000000000004";
    }
    void realText()
    {
        QFETCH(double, v);
        QFETCH(QString, text);
        QCOMPARE(MyAudioPlayer_c::realText(v), text);
    }

    void errorEndsPollAndCallsHook()
    {
        int errors = 0;
        player->onPlayError = [&] { ++errors; };
        player->env.currentSongId = [] { return QStringLiteral("song-1"); };
        // Keeps the poll running, so that it is the error that ends it and not a successful start.
        fake->ready = false;
        player->doPlay();
        fake->emitError(QStringLiteral("boom"));
        // Checked without a wait: the hook must run while the error event is being delivered.
        QCOMPARE(errors, 1);
        QVERIFY(!player->hasTimerDoPlay());
        QVERIFY(!player->isLoading());
    }
};

// Runs the tests under a QCoreApplication, whose event loop the timers and coroutines need; no
// display is required.
QTEST_GUILESS_MAIN(TestPlayerControl)
#include "tst_player_control.moc"
