// The full-screen video page's logic over the player facade with a scripted engine: the overlay's
// timers on an injected clock (and once on the real one), held by a press, the long press at three
// times the speed, the tap without the fade and the frame steps. The long press held in the page
// itself is tst_musicwarpviews'.
#include "FullScreenVideo.h"
#include "QueueTestSupport.h"
#include "VideoSpeedPress.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(QList<qint64>)

class TestFullScreenVideo : public QObject {
    Q_OBJECT

    QueueRun run;
    QueueEngine *engine = nullptr;
    qint64 now = 0;

    FullScreenVideo *video() { return FullScreenVideo::instance(); }
    void at(qint64 ms)
    {
        now = ms;
        video()->expire();
    }

private slots:
    void initTestCase()
    {
        QueueRun::wipe();
        run.start();
        engine = run.engine;
    }
    void cleanupTestCase() { run.close(); }
    void init()
    {
        now = 0;
        video()->clock = [this] { return now; };
        video()->reset();
    }

    void aMoveShowsThreeSeconds()
    {
        QVERIFY(video()->isHiddenMax());
        video()->setIsHideMax(false);
        QVERIFY(!video()->isHiddenMax());
        at(2999);
        QVERIFY(!video()->isHiddenMax());
        at(3000);
        QVERIFY(video()->isHiddenMax());
    }

    void movesWithinTheGuardDoNotExtend()
    {
        QSignalSpy changes(video(), &FullScreenVideo::isHiddenMaxChanged);
        video()->setIsHideMax(false);
        for (qint64 t = 50; t < 500; t += 50) {
            at(t);
            video()->setIsHideMax(false);
        }
        at(3000);
        QVERIFY(video()->isHiddenMax());
        QCOMPARE(changes.count(), 2);   // shown once, hidden once

        // A move after the guard restarts the 3 s.
        at(3100);
        video()->setIsHideMax(false);
        at(3600);
        video()->setIsHideMax(false);
        at(6099);
        QVERIFY(!video()->isHiddenMax());
        at(6600);
        QVERIFY(video()->isHiddenMax());
    }

    void leavingHidesAtOnce()
    {
        video()->setIsHideMax(false);
        at(100);
        video()->setIsHideMax(true);
        QVERIFY(video()->isHiddenMax());
        // Back in within 500 ms of the last honoured show: still hidden.
        at(300);
        video()->setIsHideMax(false);
        QVERIFY(video()->isHiddenMax());
        at(500);
        video()->setIsHideMax(false);
        QVERIFY(!video()->isHiddenMax());
    }

    // While a press on the overlay is held nothing hides it, not the 3 s nor the pointer leaving;
    // the release shows it 3 s more.
    void aHeldPressKeepsTheOverlay()
    {
        video()->setIsHideMax(false);
        video()->setHeld(true);
        at(10000);
        QVERIFY(!video()->isHiddenMax());
        video()->setIsHideMax(true);
        QVERIFY(!video()->isHiddenMax());
        at(10100);
        video()->setHeld(false);
        at(13099);
        QVERIFY(!video()->isHiddenMax());
        at(13100);
        QVERIFY(video()->isHiddenMax());
    }

    void theRealClockHides()
    {
        video()->clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
        video()->reset();
        video()->setIsHideMax(false);
        QVERIFY(!video()->isHiddenMax());
        QTRY_VERIFY_WITH_TIMEOUT(video()->isHiddenMax(), 10000);
        QVERIFY(!video()->hidePending() && !video()->guardPending());
    }

    void longPress_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<double>("during");
        QTest::addRow("1.0, ended") << 1.0 << "end" << 3.0;
        QTest::addRow("1.0, cancelled") << 1.0 << "cancel" << 3.0;
        QTest::addRow("1.5, ended: the player's limit") << 1.5 << "end" << 3.0;
        QTest::addRow("1.5, cancelled") << 1.5 << "cancel" << 3.0;
        QTest::addRow("0.5, the page closes") << 0.5 << "close" << 1.5;
    }
    void longPress()
    {
        QFETCH(double, speed);
        QFETCH(QString, ending);
        QFETCH(double, during);
        MyAudioPlayer_c *player = run.audio->player();
        dbWait(player->setSpeed(speed));
        auto press = std::make_unique<VideoSpeedPress>();
        press->setPlayer(player);
        press->start();
        QTRY_COMPARE(player->speed(), during);
        press->start();   // a second start while pressing changes nothing
        QCOMPARE(press->rememberedSpeed(), speed);
        if (ending == QStringLiteral("end"))
            press->end();
        else if (ending == QStringLiteral("cancel"))
            press->cancel();
        else
            press.reset();
        QTRY_COMPARE(player->speed(), speed);
        if (press) {
            press->end();   // a release after the end restores nothing more
            QCOMPARE(player->speed(), speed);
        }
    }

    void tapPlaysOrPausesWithoutTheFade()
    {
        MyAudioPlayer_c *player = run.audio->player();
        dbWait(run.queue->play_ssong(testList(3), testSong(0), false));
        QTRY_COMPARE(player->state(), MyAudioState_e::Play);
        QTRY_VERIFY(!player->hasTimerDoPlay() && !player->isLoading());
        // From now on every pause and resume fades, unless told not to.
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Awaly; };
        engine->volumes.clear();
        engine->calls.clear();
        video()->tapPlayOrPause();
        QTRY_VERIFY(engine->calls.contains(QStringLiteral("pause")));
        QTRY_VERIFY(player->state() != MyAudioState_e::Play);
        QVERIFY2(engine->volumes.isEmpty(), qPrintable(engine->calls.join(u',')));   // no fade steps
        video()->tapPlayOrPause();
        QTRY_COMPARE(player->state(), MyAudioState_e::Play);
        QVERIFY(engine->volumes.isEmpty());
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
    }

    void frameStepsShowTheOverlay()
    {
        engine->commands.clear();
        video()->frameStep(false);
        QVERIFY(!video()->isHiddenMax());
        video()->setIsHideMax(true);
        at(600);   // past the guard: the next step shows the overlay again
        video()->frameStep(true);
        QVERIFY(!video()->isHiddenMax());
        QCOMPARE(engine->commands, (QStringList{"frame-step", "frame-back-step"}));
        // The keypad keys go the same way.
        engine->commands.clear();
        video()->keyPressed(Qt::Key_Plus, Qt::KeypadModifier, false);
        video()->keyReleased(Qt::Key_Plus, Qt::KeypadModifier, false);
        video()->keyPressed(Qt::Key_Minus, Qt::KeypadModifier, false);
        video()->keyReleased(Qt::Key_Minus, Qt::KeypadModifier, false);
        video()->keyPressed(Qt::Key_Plus, Qt::NoModifier, false);
        QCOMPARE(engine->commands, (QStringList{"frame-step", "frame-back-step"}));
        video()->clearKeys();
    }

    void seekKeysFollowTheStep_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addRow("5 s") << 5.0 << QList<qint64>{15000, 5000};
        QTest::addRow("2.5 s") << 2.5 << QList<qint64>{12500, 7500};
    }
    void seekKeysFollowTheStep()
    {
        QFETCH(double, step);
        QFETCH(QList<qint64>, positions);
        MyAudioPlayer_c *player = run.audio->player();
        if (player->state() != MyAudioState_e::Play) {
            dbWait(run.queue->play_ssong(testList(3), testSong(0), false));
            QTRY_COMPARE(player->state(), MyAudioState_e::Play);
        }
        run.audio->setForwordRewindStep(step);
        engine->emitDuration(60000);
        engine->emitPosition(10000);
        QTRY_COMPARE(player->currentMs(), 10000);
        engine->calls.clear();
        video()->keyPressed(Qt::Key_Right, 0, false);
        video()->keyReleased(Qt::Key_Right, 0, false);
        video()->keyPressed(Qt::Key_Left, 0, false);
        video()->keyReleased(Qt::Key_Left, 0, false);
        QTRY_COMPARE(engine->calls.filter(QStringLiteral("seek")),
                     (QStringList{QStringLiteral("seek %1").arg(positions.at(0)), QStringLiteral("seek %1").arg(positions.at(1))}));
    }
};

QTEST_GUILESS_MAIN(TestFullScreenVideo)
#include "tst_fullscreenvideo.moc"
