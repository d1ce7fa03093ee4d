// The equaliser page heard for real: a 1 kHz tone through libmpv on a PulseAudio null sink, with
// every change made through the page's own calls.
#include "MediaFixtures.h"
#include "MusicEQSettingCtrl.h"
#include "MyMpvEngine.h"
#include "MySoundRecorder.h"
#include "PageTestSupport.h"


#include <cmath>

class TestEqPageSound : public QObject {
    Q_OBJECT

    PageRun run;
    QString m_tone;
    double m_flatRms = 0;
    static constexpr double speed = 1.25;

    MyMpvEngine_c *mpv() const { return qobject_cast<MyMpvEngine_c *>(run.audio->player()->engine()); }

    // Plays the 4 s tone once through the store's player and measures what the sink played;
    // false when it did not play to its end.
    bool playTone(MyHeard &heard)
    {
        MyAudioPlayer_c *player = run.audio->player();
        int completes = 0;
        const QMetaObject::Connection c = connect(player, &MyAudioPlayer_c::stateChanged, this, [&] {
            if (player->state() == MyAudioState_e::Completed)
                ++completes;
        });
        MySoundRecorder rec(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/rec.raw"));
        QTest::qWait(200);
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(m_tone).toString();
        media.isLocal = true;
        if (!dbWait(player->openMedia(media)))
            return false;
        player->doPlay();
        const bool completed = QTest::qWaitFor([&] { return completes > 0; }, 15000);
        QTest::qWait(300);
        disconnect(c);
        heard = rec.stop();
        return completed;
    }
    static double decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-9)); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        const QString fx = makeMediaFixtures();
        QVERIFY(!fx.isEmpty());
        m_tone = fx + QStringLiteral("/tone1k.wav");
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        PageRun::wipe();
        run.open(false);
        run.audio->setVolumeFade(MyVolumeFadeType_e::Never);
        // A speed chosen before the page is used; it must stay through every change of the page.
        dbWait(run.audio->player()->setSpeed(speed));
        MyHeard flat;
        QVERIFY(playTone(flat));
        m_flatRms = flat.rms;
        QVERIFY2(m_flatRms > 0.02, qPrintable(QString::number(m_flatRms)));
    }
    void cleanupTestCase() { run.close(); }

    void pageChangesAreHeard()
    {
        MusicEQSettingCtrl page;
        dbWait(page.load());
        dbWait(page.setEnableEqualizer(true));
        QCOMPARE(page.shownBands().at(3).centerFrequency, 1000.0);

        // The slider sets the 1 kHz band to -20 dB: the tone drops by at least 10 dB.
        dbWait(page.setGain(3, -20));
        MyHeard heard;
        QVERIFY(playTone(heard));
        QVERIFY2(decibels(heard.rms / m_flatRms) <= -10, qPrintable(QString::number(decibels(heard.rms / m_flatRms))));

        // Switched off on the page: the level is back.
        dbWait(page.setEnableEqualizer(false));
        QVERIFY(playTone(heard));
        QVERIFY2(std::abs(decibels(heard.rms / m_flatRms)) < 1.5, qPrintable(QString::number(decibels(heard.rms / m_flatRms))));

        // On again, and a flat preset chosen in the selector: heard at once.
        dbWait(page.setEnableEqualizer(true));
        page.openPresetSelector();
        QVERIFY(page.addPreset(QStringLiteral("flat")));
        dbWait(page.savePresetEdit());
        page.selectPreset(1);
        dbWait(page.presetSelectorClosed());
        QVERIFY(playTone(heard));
        QVERIFY2(std::abs(decibels(heard.rms / m_flatRms)) < 1.5, qPrintable(QString::number(decibels(heard.rms / m_flatRms))));
        // … and the cut preset chosen again.
        page.openPresetSelector();
        page.selectPreset(0);
        dbWait(page.presetSelectorClosed());
        QVERIFY(playTone(heard));
        QVERIFY2(decibels(heard.rms / m_flatRms) <= -10, qPrintable(QString::number(decibels(heard.rms / m_flatRms))));

        // The speed set before stayed, in the player and in libmpv, and the tone played faster.
        QCOMPARE(run.audio->player()->speed(), speed);
        // (libmpv's "speed" carries the pitch; the tempo filter beside the equaliser the speed.)
        const QString af = mpv()->propertyString(QStringLiteral("af"));
        QVERIFY2(af.contains(QLatin1String("equalizer")) && af.contains(QLatin1String("scaletempo")), qPrintable(af));
        QVERIFY2(heard.seconds < 4.0 / speed + 0.4, qPrintable(QString::number(heard.seconds)));
    }
};

QTEST_GUILESS_MAIN(TestEqPageSound)
#include "tst_eqpage_sound.moc"
