// The now-playing more panel over the real player facade, audio store and database with a
// scripted engine: the facts, the clamps of volume, speed, pitch and step, seeking by the step
// (forward never moves backwards), and the track and device rows. Last, the facts on the real
// engine (a PulseAudio null sink) across a song change of the play queue.
#include "MoreBtnWarpCtrl.h"
#include "QueueTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Two kinds of checks share this class. The static text and target functions of the controller are
// compared with hand-made maps and numbers. The other tests drive one controller in two
// directions: values set on it are read back from the player, the store or the database, and
// signals emitted on the engine are read back from its texts. `run`, `engine` and `ctrl` live
// across the slots, so each test sets the values it depends on. The test on the real engine stays
// last, because it reopens `run` and replaces the controller.
class TestNowPlayingMore : public QObject {
    Q_OBJECT

    QueueRun run;
    // Owned by `run`, not by this class. It is read once after start() and not renewed when the
    // last test reopens the run.
    QueueEngine *engine = nullptr;
    // A pointer, because the controller may exist only between the start and the close of a run,
    // and the last test has to rebuild it.
    std::unique_ptr<MoreBtnWarpCtrl> ctrl;

    // Only the format varies. A null format leaves the key in the map with an empty text, which is
    // what the row "no format" relies on.
    static QVariantMap params(const QString &format)
    {
        return {{QStringLiteral("format"), format},
                {QStringLiteral("samplerate"), 44100},
                {QStringLiteral("channels"), QStringLiteral("stereo")},
                {QStringLiteral("channel-count"), 2},
                {QStringLiteral("hr-channels"), QStringLiteral("stereo")}};
    }
    static QVariantMap track(int id, const QString &type, const QString &title, const QString &lang, bool selected)
    {
        QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("selected"), selected}};
        // isNull(), not isEmpty(): a null title leaves the key out, as for a file without a title,
        // while an empty but non-null text would still be inserted.
        if (!title.isNull())
            m.insert(QStringLiteral("title"), title);
        if (!lang.isNull())
            m.insert(QStringLiteral("lang"), lang);
        return m;
    }

private slots:
    void initTestCase()
    {
        QueueRun::wipe();
        run.start();
        engine = run.engine;
        ctrl = std::make_unique<MoreBtnWarpCtrl>();
    }
    void cleanupTestCase()
    {
        // The controller goes first, while the player and stores it works on are still open.
        ctrl.reset();
        run.close();
    }

    void facts_data()
    {
        // `params` and `bitrate` are QVariant columns so that a row can pass an invalid value for
        // "not reported", which no number could express. An output rate of 0 adds no arrow to the
        // first line.
        QTest::addColumn<QVariant>("params");
        QTest::addColumn<qint64>("outputRate");
        QTest::addColumn<QVariant>("bitrate");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        // The three spaces that part channels and bitrate stay at the end of the second line when
        // the bitrate is unknown.
        QTest::addRow("flac, rate kept, bitrate unknown")
            << QVariant(params(QStringLiteral("flac"))) << qint64(0) << QVariant() << QStringLiteral("FLAC   44100")
            << QStringLiteral("2:STEREO/STEREO   ");
        // The bitrate is divided by 1024, not by 1000: 327680 / 1024 = 320.0.
        QTest::addRow("output rate and bitrate")
            << QVariant(params(QStringLiteral("floatp"))) << qint64(96000) << QVariant(327680.0)
            << QStringLiteral("FLOATP   44100 -> 96000") << QStringLiteral("2:STEREO/STEREO   320.0 Kbps");
        // The format decides for both lines: sample rate, channels and bitrate are all present
        // here, yet nothing is shown.
        QTest::addRow("no format: nothing") << QVariant(params(QString())) << qint64(96000) << QVariant(1000.0) << QString()
                                            << QString();
        QTest::addRow("no parameters") << QVariant() << qint64(0) << QVariant() << QString() << QString();
    }
    void facts()
    {
        QFETCH(QVariant, params);
        QFETCH(qint64, outputRate);
        QFETCH(QVariant, bitrate);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        const std::optional<double> bps = bitrate.isValid() ? std::optional<double>(bitrate.toDouble()) : std::nullopt;
        QCOMPARE(MoreBtnWarpCtrl::factsFormatOf(params, outputRate), line1);
        QCOMPARE(MoreBtnWarpCtrl::factsChannelsOf(params, bps), line2);
    }

    // The panel follows what the engine reports.
    void factsFollowTheEngine()
    {
        // The checks below do not wait, so a signal of the engine has to reach `changed` and the
        // texts within the emit itself.
        QSignalSpy changed(ctrl.get(), &MoreBtnWarpCtrl::changed);
        emit engine->audioParamsChanged(params(QStringLiteral("mp3")));
        engine->emitBitrate(131072);
        // One change for the parameters and one for the bitrate; more are allowed.
        QVERIFY(changed.count() >= 2);
        QVERIFY(ctrl->hasFacts());
        QCOMPARE(ctrl->factsFormat(), QStringLiteral("MP3   44100"));
        QCOMPARE(ctrl->factsChannels(), QStringLiteral("2:STEREO/STEREO   128.0 Kbps"));
        // Invalid parameters alone take the facts away, although the bitrate of 131072 was not
        // withdrawn.
        emit engine->audioParamsChanged(QVariant());
        QVERIFY(!ctrl->hasFacts());
    }

    void clamps_data()
    {
        // Each row sets `start` and shifts by `delta`. Volume stays within 0 to 1, speed within
        // 0.25 to 3, pitch at 0.5 or above and step at 0 or above. The text shows volume as a
        // whole percentage, speed and pitch with two decimals and step with one.
        QTest::addColumn<QString>("what");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("text");
        // 0.95 + 0.1 would be 1.05; it is held at 1.0 and shown as 100.
        QTest::addRow("volume 0.95 + 0.1") << "volume" << 0.95 << 0.1 << 1.0 << "100";
        QTest::addRow("volume 0.03 - 0.1") << "volume" << 0.03 << -0.1 << 0.0 << "0";
        QTest::addRow("speed 0.3 - 0.25") << "speed" << 0.3 << -0.25 << 0.25 << "0.25";
        QTest::addRow("speed 2.9 + 0.25") << "speed" << 2.9 << 0.25 << 3.0 << "3.00";
        QTest::addRow("pitch 0.52 - 0.05") << "pitch" << 0.52 << -0.05 << 0.5 << "0.50";
        QTest::addRow("pitch 2 + 0.05, no upper limit") << "pitch" << 2.0 << 0.05 << 2.05 << "2.05";
        QTest::addRow("step 0.05 - 0.1") << "step" << 0.05 << -0.1 << 0.0 << "0.0";
        QTest::addRow("step 5 + 0.1") << "step" << 5.0 << 0.1 << 5.1 << "5.1";
        // Inside the range, so this is the plain difference without a clamp.
        QTest::addRow("step 5 - 1") << "step" << 5.0 << -1.0 << 4.0 << "4.0";
    }
    void clamps()
    {
        QFETCH(QString, what);
        QFETCH(double, start);
        QFETCH(double, delta);
        QFETCH(double, expected);
        QFETCH(QString, text);
        MyAudioPlayer_c *player = run.player();
        if (what == QLatin1String("volume")) {
            // No wait between the two calls: the shift has to build on the value just set, even if
            // the player has not taken it yet. Only the end value is polled.
            ctrl->setVolume(start);
            ctrl->shiftVolume(delta);
            // QCOMPARE allows doubles a tiny relative difference, but against 0.0 only an exact
            // zero passes, so 0.03 - 0.1 must be clamped to zero itself.
            QTRY_COMPARE(player->volume01(), expected);
            QCOMPARE(ctrl->volumeText(), text);
        } else if (what == QLatin1String("speed")) {
            ctrl->setSpeed(start);
            ctrl->shiftSpeed(delta);
            QTRY_COMPARE(player->speed(), expected);
            QCOMPARE(ctrl->speedText(), text);
        } else if (what == QLatin1String("pitch")) {
            ctrl->setPitch(start);
            ctrl->shiftPitch(delta);
            // Pitch is compared with an absolute tolerance of 1e-9.
            QTRY_VERIFY(qAbs(player->pitch() - expected) < 1e-9);
            QCOMPARE(ctrl->pitchText(), text);
        } else {
            ctrl->setStep(start);
            ctrl->shiftStep(delta);
            // The step belongs to the audio store rather than the player and is read at once,
            // without polling.
            QCOMPARE(run.audio->forwordRewindStep(), expected);
            QCOMPARE(ctrl->stepText(), text);
        }
    }

    void stepResetsToFive()
    {
        // A value other than the default goes first, so that the reset is a real change. An
        // invalid variant means reset.
        ctrl->setStep(1.5);
        QCOMPARE(ctrl->step(), 1.5);
        ctrl->setStep(QVariant());
        QCOMPARE(ctrl->step(), 5.0);
        // The stored row is read just once below, so pending writes have to be finished before it.
        QueueRun::settle();
        QCOMPARE(run.stored(AudioStore::kIdForwordRewindStep), std::optional<QString>(QStringLiteral("5.0")));
    }

    void muteAndResume()
    {
        MyAudioPlayer_c *player = run.player();
        ctrl->setVolume(0.6);
        // The known volume has to arrive before the mute, since it is the one the second toggle
        // must bring back.
        QTRY_COMPARE(player->volume01(), 0.6);
        ctrl->toggleMute();
        QTRY_COMPARE(player->volume01(), 0.0);
        ctrl->toggleMute();
        QTRY_COMPARE(player->volume01(), 0.6);
    }

    void seekTargets_data()
    {
        // Forward is the position plus the step, held at 5 s before the end in these rows but
        // never below the current position. Back is the position minus the step, held at 0.
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("step");
        QTest::addColumn<qint64>("forward");
        QTest::addColumn<qint64>("back");
        QTest::addRow("middle") << qint64(10000) << qint64(200000) << 5.0 << qint64(15000) << qint64(5000);
        // 192000 + 5000 = 197000 lies beyond 200000 - 5000, so the target is 195000.
        QTest::addRow("lands 5 s before the end") << qint64(192000) << qint64(200000) << 5.0 << qint64(195000) << qint64(187000);
        // The limit of 195000 is already behind 197000; using it would jump back 2 s, so the
        // position stays.
        QTest::addRow("3 s before the end stays") << qint64(197000) << qint64(200000) << 5.0 << qint64(197000) << qint64(192000);
        QTest::addRow("back at 2 s goes to 0") << qint64(2000) << qint64(200000) << 5.0 << qint64(7000) << qint64(0);
        // 0.0015 s is 1.5 ms and becomes 1 by cutting; rounding would give 2.
        QTest::addRow("step cut to whole ms") << qint64(0) << qint64(200000) << 0.0015 << qint64(1) << qint64(0);
        // With a length of 0 no forward target lies ahead. Back needs no length: 4000 - 5000 ends
        // at 0.
        QTest::addRow("unknown length: forward stays") << qint64(4000) << qint64(0) << 5.0 << qint64(4000) << qint64(0);
    }
    void seekTargets()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, duration);
        QFETCH(double, step);
        QFETCH(qint64, forward);
        QFETCH(qint64, back);
        QCOMPARE(MoreBtnWarpCtrl::forwardTargetMs(current, duration, step), forward);
        QCOMPARE(MoreBtnWarpCtrl::backTargetMs(current, step), back);
    }

    // Through the player: near the end the forward button does not jump back.
    void forwardNearTheEndThroughThePlayer()
    {
        ctrl->setStep(5.0);
        engine->emitDuration(200000);
        engine->emitPlaying(true);
        engine->emitPosition(197000);
        // The button starts from the player's position, so the press has to wait until the player
        // has taken over the one just emitted.
        QTRY_COMPARE(run.player()->currentMs(), qint64(197000));
        engine->calls.clear();
        ctrl->seekForward();
        // Staying in place is still sent to the engine as a seek. The list of calls was cleared
        // before, so the match comes from this press.
        QTRY_VERIFY(engine->calls.contains(QStringLiteral("seek 197000")));
        engine->calls.clear();
        // The first seek aimed at 197000 itself, so going back starts from there: 197000 - 5000 =
        // 192000.
        ctrl->seekBack();
        QTRY_VERIFY(engine->calls.contains(QStringLiteral("seek 192000")));
    }

    void trackText_data()
    {
        QTest::addColumn<QVariant>("tracks");
        QTest::addColumn<QString>("text");
        const QVariantMap video = track(1, QStringLiteral("video"), QStringLiteral("v"), QString(), true);
        // The selected video track shares id 1 with the audio track and comes first, so only the
        // type tells them apart. The 2 after the slash counts the audio tracks, not all three
        // entries.
        QTest::addRow("long title cut to four")
            << QVariant(QVariantList{video, track(1, QStringLiteral("audio"), QStringLiteral("一二三四五六"), QStringLiteral("chi"), true),
                                     track(2, QStringLiteral("audio"), QString(), QString(), false)})
            << QStringLiteral("分轨 1.一二三四/2");
        // The id is cut to four characters as well: 12345 becomes 1234. A missing title reads [无].
        QTest::addRow("untitled") << QVariant(QVariantList{track(12345, QStringLiteral("audio"), QString(), QString(), true)})
                                  << QStringLiteral("分轨 1234.[无]/1");
        // The selected video does not count, so no audio track is current and the text is empty.
        QTest::addRow("no audio track selected")
            << QVariant(QVariantList{video, track(1, QStringLiteral("audio"), QStringLiteral("a"), QString(), false)}) << QString();
        QTest::addRow("no list") << QVariant() << QString();
    }
    void trackText()
    {
        QFETCH(QVariant, tracks);
        QFETCH(QString, text);
        QCOMPARE(MoreBtnWarpCtrl::trackTextOf(tracks), text);
    }

    void trackRows()
    {
        const QVariantList rows = MoreBtnWarpCtrl::trackRowsOf(QVariantList{
            track(1, QStringLiteral("audio"), QStringLiteral("Main"), QStringLiteral("jpn"), false),
            track(1, QStringLiteral("video"), QStringLiteral("v"), QString(), true),
            track(2, QStringLiteral("audio"), QString(), QString(), true)});
        // Checked before the rows are read, since at() must not be called beyond the end of the
        // list.
        QCOMPARE(rows.size(), 2);
        const QVariantMap first = rows.at(0).toMap(), second = rows.at(1).toMap();
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("1: Main"));
        QCOMPARE(first.value(QStringLiteral("infoCross")).toString(), QStringLiteral("jpn"));
        QVERIFY(!first.value(QStringLiteral("current")).toBool());
        QCOMPARE(second.value(QStringLiteral("title")).toString(), QStringLiteral("2: [无]"));
        // A missing language gets the same placeholder as a missing title.
        QCOMPARE(second.value(QStringLiteral("infoCross")).toString(), QStringLiteral("[无]"));
        QVERIFY(second.value(QStringLiteral("current")).toBool());
    }

    void deviceText_data()
    {
        QTest::addColumn<QVariant>("device");
        QTest::addColumn<QString>("text");
        // The first six characters of "pulse/alsa_output.pci" are "pulse/".
        QTest::addRow("long name cut to six") << QVariant(QStringLiteral("pulse/alsa_output.pci")) << QStringLiteral("输出设备 pulse/");
        QTest::addRow("short name") << QVariant(QStringLiteral("auto")) << QStringLiteral("输出设备 auto");
        QTest::addRow("absent") << QVariant() << QString();
    }
    void deviceText()
    {
        QFETCH(QVariant, device);
        QFETCH(QString, text);
        QCOMPARE(MoreBtnWarpCtrl::deviceTextOf(device), text);
    }

    void deviceRowsFollowTheEngine()
    {
        const QVariantList devices{QVariantMap{{QStringLiteral("name"), QStringLiteral("auto")},
                                               {QStringLiteral("description"), QStringLiteral("Autoselect device")}},
                                   QVariantMap{{QStringLiteral("name"), QStringLiteral("pulse/null")},
                                               {QStringLiteral("description"), QStringLiteral("Null Output")}}};
        emit engine->audioDevicesChanged(devices);
        emit engine->audioDeviceChanged(QStringLiteral("pulse/null"));
        QCOMPARE(ctrl->deviceName(), QStringLiteral("pulse/null"));
        QCOMPARE(ctrl->deviceText(), QStringLiteral("输出设备 pulse/"));
        const QVariantList rows = ctrl->deviceRows();
        QCOMPARE(rows.size(), 2);
        // The row carries the engine's device name as its value, while the readable description
        // goes into infoCross.
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("pulse/null"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("infoCross")).toString(), QStringLiteral("Null Output"));
    }

    // The facts as libmpv reports them, for the song the queue opened and for the next one: a
    // file change passes on "unavailable" parameters, and libmpv did not report them again.
    void factsFollowEverySongOnTheEngine()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        const QString mono = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/mono.wav");
        const QString stereo = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/stereo.wav");
        // The two files differ only in their channel count, so the channel line tells whose facts
        // are shown. execute() gives a negative number if ffmpeg cannot be started, which fails
        // the comparison too.
        for (const auto &[file, channels] : {std::pair{mono, "1"}, std::pair{stereo, "2"}})
            QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                       {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=frequency=440:sample_rate=44100:duration=20", "-ac", channels, file}),
                     0);
        // The old controller is dropped before the run is reopened, and the new one is made only
        // after the queue has been initialised.
        ctrl.reset();
        run.open(true);
        GlobalStore::appArg.clear();
        dbWait(run.queue->initDo());
        ctrl = std::make_unique<MoreBtnWarpCtrl>();
        // A lambda, so each message shows the state when it is built. The arg() with two texts
        // fills %3 and %4 in one pass, so a percent sign in the first is not taken for a
        // placeholder.
        const auto where = [this] {
            return QStringLiteral("song %1, at %2 ms, facts \"%3\" \"%4\"")
                .arg(run.current())
                .arg(run.player()->currentMs())
                .arg(ctrl->factsFormat(), ctrl->factsChannels());
        };
        QVERIFY(dbWait(run.queue->playShareList({mono, stereo})));
        // Only the start of the channel line is compared, because the bitrate after the three
        // spaces is not fixed.
        QTRY_VERIFY2_WITH_TIMEOUT(ctrl->factsFormat() == QLatin1String("S16   44100")
                                      && ctrl->factsChannels().startsWith(QLatin1String("1:MONO/MONO   ")),
                                  qPrintable(where()), 10000);
        // The song has to be really playing before it is changed.
        QTRY_VERIFY_WITH_TIMEOUT(run.player()->currentMs() > 300, 10000);
        dbWait(run.queue->nextClick(true));
        QCOMPARE(run.current(), QStringLiteral("stereo"));
        // The format is the same for both songs, so only the channel line proves that the facts
        // were renewed.
        QTRY_VERIFY2_WITH_TIMEOUT(ctrl->factsFormat() == QLatin1String("S16   44100")
                                      && ctrl->factsChannels().startsWith(QLatin1String("2:STEREO/STEREO   ")),
                                  qPrintable(where()), 10000);
    }
};

// Runs the private slots in the order in which they are declared. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestNowPlayingMore)
#include "tst_nowplayingmore.moc"
