// The audio store over the real libmpv engine, heard on a PulseAudio null sink: the equaliser
// shapes a 1 kHz test tone, and every engine option reaches libmpv as the value it reads back.
#include "MediaFixtures.h"
#include "AudioTestSupport.h"
#include "MyMpvEngine.h"
#include "MyMpvProperty.h"
#include "MySoundRecorder.h"

#include <QTest>
#include <QUrl>

#include <functional>

class TestAudioSound : public QObject {
    Q_OBJECT

    AudioRun run;
    QString m_tone;
    double m_flatRms = 0;

    MyMpvEngine_c *mpv() const { return qobject_cast<MyMpvEngine_c *>(run.audio->player()->engine()); }

    // Plays the 4 s tone once through the store's player and measures what the sink played.
    void playTone(MyHeard &heard)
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
        QVERIFY(dbWait(player->openMedia(media)));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 10000);
        QTest::qWait(300);
        disconnect(c);
        heard = rec.stop();
    }
    void startStore()
    {
        run.open(false);
        dbWait(run.audio->initDo());
        run.audio->setVolumeFade(MyVolumeFadeType_e::Never);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        const QString fx = makeMediaFixtures();
        QVERIFY(!fx.isEmpty());
        m_tone = fx + QStringLiteral("/tone1k.wav");
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        AudioRun::wipe();
        startStore();
        MyHeard flat;
        playTone(flat);
        m_flatRms = flat.rms;
        QVERIFY2(m_flatRms > 0.02, qPrintable(QString::number(m_flatRms)));
        run.close();
    }
    void cleanup() { run.close(); }

    // The bands stored for the start of a run, applied by the equaliser switch: a cut at the
    // tone's frequency is heard, a cut far from it hardly.
    void equaliserShapesTheTone_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("minRatio");
        QTest::addColumn<double>("maxRatio");
        QTest::addRow("cut 20 dB at 1 kHz") << 1000.0 << -20.0 << 0.0 << 0.2;
        QTest::addRow("boost 6 dB at 1 kHz") << 1000.0 << 6.0 << 1.7 << 2.3;
        QTest::addRow("cut 20 dB at 8 kHz") << 8000.0 << -20.0 << 0.85 << 1.15;
    }
    void equaliserShapesTheTone()
    {
        QFETCH(double, frequency);
        QFETCH(double, gain);
        QFETCH(double, minRatio);
        QFETCH(double, maxRatio);
        AudioRun::wipe();
        startStore();
        QList<MyEQConfigItem_c> bands = MyEQConfigPage_c::defaultPage().list;
        MyEQConfigItem_c::importText(QStringLiteral("%1/%2").arg(frequency).arg(gain), bands);
        dbWait(run.audio->saveEQlist(bands));
        dbWait(run.audio->setEnableEqualizer(true));
        const QString af = mpv()->propertyString(QStringLiteral("af"));
        QVERIFY2(af.contains(QLatin1String("equalizer")), qPrintable(af));

        MyHeard heard;
        playTone(heard);
        const double ratio = heard.rms / m_flatRms;
        QVERIFY2(ratio >= minRatio && ratio <= maxRatio, qPrintable(QString::number(ratio)));

        // Switched off, the tone is as it was.
        dbWait(run.audio->setEnableEqualizer(false));
        playTone(heard);
        const double off = heard.rms / m_flatRms;
        QVERIFY2(off > 0.85 && off < 1.15, qPrintable(QString::number(off)));
    }

    // Each engine option, set through its setter, is what libmpv then reports.
    void optionsReachLibmpv_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addRow("hwdec") << 0 << "hwdec" << "auto-copy";
        QTest::addRow("hwdec-codecs") << 1 << "hwdec-codecs" << "all";
        QTest::addRow("audio-samplerate") << 2 << "audio-samplerate" << "48000";
        QTest::addRow("gapless-audio") << 3 << "gapless-audio" << "yes";
        QTest::addRow("replaygain") << 4 << "replaygain" << "track";
        QTest::addRow("audio-exclusive") << 5 << "audio-exclusive" << "yes";
    }
    void optionsReachLibmpv()
    {
        QFETCH(int, row);
        QFETCH(QString, property);
        QFETCH(QString, value);
        startStore();
        AudioStore &a = *run.audio;
        const std::function<void()> set[] = {
            [&] { a.setMpvProperty_hwdec(value); },
            [&] { a.setMpvProperty_hwdecCodecs(value); },
            [&] { a.setMpvProperty_audioSamplerate(value.toLongLong()); },
            [&] { a.setMpvProperty_gaplessAudio(value); },
            [&] { dbWait(a.loudnessEnhancer_setEnable(true)); },
            [&] { a.setEnableAudioExclusive(true); },
        };
        QVERIFY(mpv()->propertyString(property) != value);
        set[row]();
        QTRY_COMPARE(mpv()->propertyString(property), value);
    }

    // The shader list reaches libmpv as separate paths (libmpv reads a list back joined by ","),
    // each a file in the folder SrcStore prepared.
    void shadersReachLibmpv()
    {
        QVERIFY(placeShaderFiles());
        startStore();
        run.audio->setEnableMVAnime4K(true);
        dbWait(run.audio->setMVAnime4KMode(QStringLiteral("high4")));
        QTRY_VERIFY(!mpv()->propertyString(QStringLiteral("glsl-shaders")).isEmpty());
        const QString shaders = mpv()->propertyString(QStringLiteral("glsl-shaders"));
        QCOMPARE(missingShaderFiles(shaders, u','), QStringList());
        QCOMPARE(shaders.split(u',').size(), MyMpvProperty_Anime4K_e::toContent(QStringLiteral("high4")).split(u':').size());
        run.audio->setEnableMVAnime4K(false);
        QTRY_COMPARE(mpv()->propertyString(QStringLiteral("glsl-shaders")), QString());
    }
};

QTEST_GUILESS_MAIN(TestAudioSound)
#include "tst_audio_sound.moc"
