// The audio store over a scripted engine and a real database: every playback setting survives a
// restart, stored values are restored through their ranges, the player's events reach the play
// queue (failure skipping, completed songs), the remembered position, the equaliser and presets.
#include "MyBiliUrl_e.h"
#include "AudioTestSupport.h"
#include "MuiscWarpMiddleware.h"
#include "MyMpvProperty.h"
#include "MyPopup.h"

#include <QSignalSpy>

#include <QTest>

#include <functional>

namespace {

// One setting: how the user changes it, the row that holds it, and how the next start shows it.
struct SettingCase {
    const char *name;
    // Runs in the first run, on a store that has finished starting. Setters that return a task are
    // waited for inside the function; the plain ones return at once.
    std::function<void(AudioStore &)> set;
    qint64 id;
    // The exact text in the row once the next start is done. It can differ from "restored": a seek
    // step of 10 is stored as "10.0" but read back as "10".
    QString storedText;
    // Called on the store of the second run, so a value that lived only in memory cannot pass.
    std::function<QString(AudioStore &)> read;
    QString restored;
    // Compared as a whole entry of the engine's call list, so name and value must both match
    // exactly. When it is empty the engine is not checked.
    QString engineProperty;   // "name=value" the next start gives the engine, or empty
};

// The overloads turn each kind of value into one comparable text. Enums are cast to qint64 at the
// call, because a plain int converts equally well to bool, double and qint64 and the call would be
// ambiguous.
QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
// QString::number() drops a trailing ".0", so a double of 10 gives "10" here although the database
// text is "10.0".
QString text(double d) { return QString::number(d); }
QString text(qint64 n) { return QString::number(n); }

// A task can be moved but not copied, so it is taken by value and handed on with std::move.
// Waiting here lets the setters in the table stay one-line functions that return nothing.
void wait(QCoro::Task<> task) { dbWait(std::move(task)); }

// The table is built on the first call, from a data function, when the application object already
// exists; the Anime4K row asks SrcStore for its folder at that moment. Later calls return the same
// list, so an index into it stays valid for the whole program.
const QList<SettingCase> &settingCases()
{
    using A = AudioStore;
    // Enum settings are stored one above their number: OnlySwitchSong is 2 and its row holds "3".
    // Rows with input outside the allowed set expect the corrected value, as 47000 becoming 48000
    // or "vaapi" becoming "no". The "Anime4K mode" row leaves the Anime4K switch off, which is why
    // it expects an empty "glsl-shaders=" despite a chosen mode.
    static const QList<SettingCase> cases{
        {"speed", [](A &a) { wait(a.player()->setSpeed(1.5)); }, MyAudioPlayer_c::kIdSpeed, "1.5",
         [](A &a) { return text(a.speed()); }, "1.5", {}},
        {"volume", [](A &a) { wait(a.player()->setVolume(0.35)); }, MyAudioPlayer_c::kIdVolume, "0.35",
         [](A &a) { return text(a.player()->volume01()); }, "0.35", {}},
        {"pitch", [](A &a) { wait(a.player()->setPitch(1.25)); }, MyAudioPlayer_c::kIdPitch, "1.25",
         [](A &a) { return text(a.player()->pitch()); }, "1.25", {}},
        {"volume before mute",
         [](A &a) {
             // The order matters: the volume in force when muting is the one remembered. Muting
             // first would end the run at 0.6, not at 0.
             wait(a.player()->setVolume(0.6));
             wait(a.player()->muteVolume());
         },
         MyAudioPlayer_c::kIdVolumeBeforeMute, "0.6",
         [](A &a) {
             // Both values go into one text, since a row has a single expected result. "0 0.6"
             // means the next run is still muted and knows the volume to return to.
             return text(a.player()->volume01()) + u' ' + text(a.player()->volumeBeforeMute());
         },
         "0 0.6", {}},
        {"replay gain", [](A &a) { wait(a.loudnessEnhancer_setEnable(true)); }, A::kIdLoudnessEnhancer, "true",
         [](A &a) { return text(a.enableLoudnessEnhancer()); }, "true", "replaygain=track"},
        {"ignore suspend", [](A &a) { a.setEnableIgnoreSuspend(true); }, A::kIdIgnoreSuspend, "true",
         [](A &a) { return text(a.enableIgnoreSuspend()); }, "true", {}},
        {"ignore duck", [](A &a) { a.setEnableIgnoreDurk(true); }, A::kIdIgnoreDurk, "true",
         [](A &a) { return text(a.enableIgnoreDurk()); }, "true", {}},
        {"pause when unplugged", [](A &a) { a.setEnablePauseWhenUnplugged(false); }, A::kIdPauseWhenUnplugged, "false",
         [](A &a) { return text(a.enablePauseWhenUnplugged()); }, "false", {}},
        {"equaliser", [](A &a) { wait(a.setEnableEqualizer(true)); }, A::kIdEqualizer, "true",
         [](A &a) { return text(a.enableEqualizer()); }, "true", {}},
        {"remember position", [](A &a) { a.setEnableRememberCurrent(true); }, A::kIdRememberCurrent, "true",
         [](A &a) { return text(a.enableRememberCurrent()); }, "true", {}},
        {"exclusive output", [](A &a) { a.setEnableAudioExclusive(true); }, A::kIdAudioExclusive, "true",
         [](A &a) { return text(a.enableAudioExclusive()); }, "true", "audio-exclusive=yes"},
        {"seek step", [](A &a) { a.setForwordRewindStep(10); }, A::kIdForwordRewindStep, "10.0",
         [](A &a) { return text(a.forwordRewindStep()); }, "10", {}},
        {"negative seek step", [](A &a) { a.setForwordRewindStep(-2); }, A::kIdForwordRewindStep, "0.0",
         [](A &a) { return text(a.forwordRewindStep()); }, "0", {}},
        {"volume fade", [](A &a) { a.setVolumeFade(MyVolumeFadeType_e::OnlySwitchSong); }, A::kIdVolumeFade, "3",
         [](A &a) { return text(qint64(a.volumeFadeType())); }, "2", {}},
        {"music videos", [](A &a) { a.setEnableMv(false); }, A::kIdEnableMv, "false",
         [](A &a) { return text(a.enableMv()); }, "false", {}},
        {"full screen", [](A &a) { a.setAutoFullScreen(MyAutoFullScreen_e::Never); }, A::kIdAutoFullScreen, "1",
         [](A &a) { return text(qint64(a.autoFullScreen())); }, "0", {}},
        {"Anime4K", [](A &a) { a.setEnableMVAnime4K(true); }, A::kIdMVAnime4K, "true",
         [](A &a) { return text(a.enableMVAnime4K()); }, "true",
         "glsl-shaders=" + MyMpvProperty_Anime4K_e::toProperty(QStringLiteral("low4"), true, SrcStore::getShaderOptionDirectory())},
        {"Anime4K mode", [](A &a) { wait(a.setMVAnime4KMode(QStringLiteral("high2"))); }, A::kIdMVAnime4KMode, "high2",
         [](A &a) { return a.mvAnime4KMode(); }, "high2", "glsl-shaders="},
        {"Bilibili videos", [](A &a) { a.setEnableAutoBiliMV(true); }, A::kIdAutoBiliMV, "true",
         [](A &a) { return text(a.enableAutoBiliMV()); }, "true", {}},
        {"fetch before playing", [](A &a) { a.setDoPlayAfterLoadComplete(true); }, A::kIdPlayAfterLoadComplete, "true",
         [](A &a) { return text(a.doPlayAfterLoadComplete()); }, "true", {}},
        {"focus behaviour", [](A &a) { a.setAudioGainSendBehavior(MyAudioGainSendBehavior_e::None); },
         A::kIdAudioGainSendBehavior, "1", [](A &a) { return text(qint64(a.audioGainSendBehavior())); }, "0", {}},
        {"focus type", [](A &a) { a.setAudioGainSendType(MyAudioGainSendType_e::Call); }, A::kIdAudioGainSendType, "3",
         [](A &a) { return text(qint64(a.audioGainSendType())); }, "2", {}},
        {"hardware decoding", [](A &a) { a.setMpvProperty_hwdec(QStringLiteral("auto-copy")); }, A::kIdHwdec, "auto-copy",
         [](A &a) { return a.hwdec(); }, "auto-copy", "hwdec=auto-copy"},
        {"unknown hardware decoding", [](A &a) { a.setMpvProperty_hwdec(QStringLiteral("vaapi")); }, A::kIdHwdec, "no",
         [](A &a) { return a.hwdec(); }, "no", "hwdec=no"},
        {"codecs", [](A &a) { a.setMpvProperty_hwdecCodecs(QStringLiteral("all")); }, A::kIdHwdecCodecs, "all",
         [](A &a) { return a.hwdecCodecs(); }, "all", "hwdec-codecs=all"},
        {"unknown codecs", [](A &a) { a.setMpvProperty_hwdecCodecs(QStringLiteral("h264")); }, A::kIdHwdecCodecs,
         "h264,vc1,hevc,vp8,vp9,av1", [](A &a) { return a.hwdecCodecs(); }, "h264,vc1,hevc,vp8,vp9,av1",
         "hwdec-codecs=h264,vc1,hevc,vp8,vp9,av1"},
        {"sample rate", [](A &a) { a.setMpvProperty_audioSamplerate(96000); }, A::kIdAudioSamplerate, "96000",
         [](A &a) { return text(a.audioSamplerate()); }, "96000", "audio-samplerate=96000"},
        {"sample rate between", [](A &a) { a.setMpvProperty_audioSamplerate(47000); }, A::kIdAudioSamplerate, "48000",
         [](A &a) { return text(a.audioSamplerate()); }, "48000", "audio-samplerate=48000"},
        {"pitch correction", [](A &a) { a.setMpvProperty_AudioPitchCorrection(false); }, A::kIdAudioPitchCorrection,
         "false", [](A &a) { return text(a.audioPitchCorrection()); }, "false", {}},
        {"gapless", [](A &a) { a.setMpvProperty_gaplessAudio(QStringLiteral("yes")); }, A::kIdGaplessAudio, "yes",
         [](A &a) { return a.gaplessAudio(); }, "yes", "gapless-audio=yes"},
        {"unknown gapless", [](A &a) { a.setMpvProperty_gaplessAudio(QStringLiteral("always")); }, A::kIdGaplessAudio,
         "weak", [](A &a) { return a.gaplessAudio(); }, "weak", "gapless-audio=weak"},
        {"lyric button", [](A &a) { a.setIsShowLyricBtn(true); }, A::kIdShowLyricBtn, "true",
         [](A &a) { return text(a.isShowLyricBtn()); }, "true", {}},
        {"engine", [](A &a) { a.setUseAudioLib(MyAudioBaseLib_e::BasicEngine); }, A::kIdUseAudioLib, "BasicEngine",
         [](A &) {
             // This setting is checked through static functions and not through the store, whose
             // engine has already been opened by then.
             wait(AudioStore::initAudioUseLib());
             const MyAudioBaseLib_e lib = AudioStore::audioUseLib();
             // The choice is a static member that outlives the run, so it is set back to Libmpv as
             // soon as the loaded value has been copied into "lib".
             MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
             return text(lib == MyAudioBaseLib_e::BasicEngine);
         },
         "true", {}},
    };
    return cases;
}

} // namespace

// Every test starts from the state init() leaves and works on "run", which holds the store, the
// scripted engine, the recording play queue and the database. A test that plants rows does so
// after run.open(), which gives it a database, and before the call that is to read them, usually
// initDo().
class TestAudioStore : public QObject {
    Q_OBJECT

    AudioRun run;

    // Brings the store up as the start-up does after the first frame.
    void start()
    {
        run.open();
        // Waiting matters: initDo() restores the stored settings, and the tests look at the
        // results straight after start().
        wait(run.audio->initDo());
    }
    // The tests read the error count directly after this call, with no polling, so they rely on
    // the store handling the signal before emitError() returns.
    void playerError() { run.engine->emitError(QStringLiteral("cannot open")); }

private slots:
    // QTest calls this before each data row as well as before each plain test, so rows do not see
    // what an earlier row stored.
    void init()
    {
        AudioRun::wipe();
        // The "engine" setting case changes this static, so it is put back before a run is opened.
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        // The popup is shared by the whole process. One left open by an earlier test would break
        // the check for Kind::None in failureSkippingStopsAt9().
        MyPopup::closeEasy();
    }
    // QTest runs this even when a failed check has returned early from the test, so the next one
    // does not meet an open run.
    void cleanup() { run.close(); }

    void settingSurvivesRestart_data()
    {
        QTest::addColumn<int>("row");
        // Only the index goes through the data table; the test fetches the case with its functions
        // from settingCases() again.
        for (int i = 0; i < settingCases().size(); ++i)
            QTest::addRow("%s", settingCases()[i].name) << i;
    }
    // Two runs over the same database: the first changes the setting, the second must show it in
    // the row, in the store and, where the case names a property, in the engine's calls.
    void settingSurvivesRestart()
    {
        QFETCH(int, row);
        const SettingCase &c = settingCases()[row];
        start();
        c.set(*run.audio);
        // Many setters are called without waiting for their write, so the row is not looked at
        // until this run is closed and the next has started.
        run.close();

        start();   // the next run
        // An optional is compared so that a missing row fails too, instead of passing for an empty
        // text.
        QCOMPARE(run.stored(c.id), std::optional<QString>(c.storedText));
        QCOMPARE(c.read(*run.audio), c.restored);
        if (!c.engineProperty.isEmpty())
            QVERIFY2(run.engine->calls.contains(c.engineProperty), qPrintable(run.engine->calls.join(u'\n')));
        // Restoring writes the same text back.
        QCOMPARE(run.stored(c.id), std::optional<QString>(c.storedText));
    }

    // What start-up makes of stored texts: out-of-range values take the nearest allowed value,
    // unreadable ones keep the default and stay stored untouched.
    void restoresStoredText_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<QString>("storedAfter");
        // The stored number is one above the enum's: "3" is read as 2 and stays "3" in the row.
        QTest::addRow("fade 3") << qint64(AudioStore::kIdVolumeFade) << "3" << "fade" << "2" << "3";
        // An out-of-range number is corrected in the row as well. "0" lies below the first stored
        // value, so the enum becomes 0 and the row "1"; "5" in the next case becomes 3 and "4".
        QTest::addRow("fade 0 -> first") << qint64(AudioStore::kIdVolumeFade) << "0" << "fade" << "0" << "1";
        QTest::addRow("fade 5 -> last") << qint64(AudioStore::kIdVolumeFade) << "5" << "fade" << "3" << "4";
        QTest::addRow("fade x keeps the default") << qint64(AudioStore::kIdVolumeFade) << "x" << "fade" << "1" << "x";
        QTest::addRow("full screen 9") << qint64(AudioStore::kIdAutoFullScreen) << "9" << "full" << "3" << "4";
        // Two forms of the same limit: text() prints the double as "3", while the database writes
        // it as "3.0".
        QTest::addRow("speed 5 -> 3") << qint64(MyAudioPlayer_c::kIdSpeed) << "5" << "speed" << "3" << "3.0";
        QTest::addRow("speed 0.1 -> 0.25") << qint64(MyAudioPlayer_c::kIdSpeed) << "0.1" << "speed" << "0.25" << "0.25";
        // "nan" does parse as a double, yet it is treated like unreadable text: the speed keeps
        // its default of 1 and the row is left alone.
        QTest::addRow("speed nan") << qint64(MyAudioPlayer_c::kIdSpeed) << "nan" << "speed" << "1" << "nan";
        QTest::addRow("volume 1.7 -> 1") << qint64(MyAudioPlayer_c::kIdVolume) << "1.7" << "volume" << "1" << "1.0";
        QTest::addRow("volume -0.2 -> 0") << qint64(MyAudioPlayer_c::kIdVolume) << "-0.2" << "volume" << "0" << "0.0";
        QTest::addRow("pitch 0.2 -> 0.5") << qint64(MyAudioPlayer_c::kIdPitch) << "0.2" << "pitch" << "0.5" << "0.5";
        // 22050 lies exactly halfway between 0 and 44100, both of which these rows show as
        // results, and it goes up to 44100.
        QTest::addRow("sample rate 22050") << qint64(AudioStore::kIdAudioSamplerate) << "22050" << "rate" << "44100" << "44100";
        QTest::addRow("sample rate -1") << qint64(AudioStore::kIdAudioSamplerate) << "-1" << "rate" << "0" << "0";
        QTest::addRow("seek step -2") << qint64(AudioStore::kIdForwordRewindStep) << "-2" << "step" << "0" << "0.0";
        // An unknown text becomes "no", which is not what a missing row gives: firstStart()
        // expects "auto-safe" there.
        QTest::addRow("hwdec other") << qint64(AudioStore::kIdHwdec) << "cuda" << "hwdec" << "no" << "no";
        // A stored "false" is still passed on, so the engine gets "no". With no row at all the
        // property is not touched, as firstStart() shows.
        QTest::addRow("replay gain false") << qint64(AudioStore::kIdLoudnessEnhancer) << "false" << "replaygain" << "no" << "false";
    }
    void restoresStoredText()
    {
        QFETCH(qint64, id);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QString, restored);
        QFETCH(QString, storedAfter);
        run.open();
        // The row must be in place before initDo(), which is the step that reads it. start() would
        // do both at once and leave no room for it.
        run.store(id, value);
        wait(run.audio->initDo());
        AudioStore &a = *run.audio;
        // Maps the "field" column to the value to read. The functions refer to the live store and
        // run after the restore. A name used in the data but absent here would give an empty
        // std::function, and calling that throws std::bad_function_call.
        const QHash<QString, std::function<QString()>> fields{
            {QStringLiteral("fade"), [&] { return text(qint64(a.volumeFadeType())); }},
            {QStringLiteral("full"), [&] { return text(qint64(a.autoFullScreen())); }},
            {QStringLiteral("speed"), [&] { return text(a.speed()); }},
            {QStringLiteral("volume"), [&] { return text(a.player()->volume01()); }},
            {QStringLiteral("pitch"), [&] { return text(a.player()->pitch()); }},
            {QStringLiteral("rate"), [&] { return text(a.audioSamplerate()); }},
            {QStringLiteral("step"), [&] { return text(a.forwordRewindStep()); }},
            {QStringLiteral("hwdec"), [&] { return a.hwdec(); }},
            {QStringLiteral("replaygain"), [&] { return run.engine->properties.value(QStringLiteral("replaygain")); }},
        };
        QCOMPARE(fields.value(field)(), restored);
        // Tells apart the two outcomes: a corrected value is written back, while an unreadable one
        // stays as the user's row had it.
        QCOMPARE(run.stored(id), std::optional<QString>(storedAfter));
    }

    // The now-playing guard decides on full-screen video by the user's stored choice, and follows
    // a change of it: which window shape opens the video while immersion mode is on.
    void fullScreenGuardFollowsTheSetting_data()
    {
        using W = MuiscWarpMiddleware_c;
        QTest::addColumn<QString>("stored");   // row 1130018; empty: no row
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("portrait");
        QTest::addRow("no row: landscape") << "" << int(W::OnlyHFullScreen) << true << false;
        // The first column holds the stored number and the second the guard's own code for it. The
        // last two say whether a landscape and a portrait window open the video.
        QTest::addRow("1 never") << "1" << int(W::Never) << false << false;
        QTest::addRow("2 any immersion") << "2" << int(W::AwalyWhenFullScreen) << true << true;
        QTest::addRow("3 landscape") << "3" << int(W::OnlyHFullScreen) << true << false;
        QTest::addRow("4 portrait") << "4" << int(W::OnlyVFullScreen) << false << true;
    }
    void fullScreenGuardFollowsTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, code);
        QFETCH(bool, landscape);
        QFETCH(bool, portrait);
        using W = MuiscWarpMiddleware_c;
        run.open();
        // With an empty text no row is written at all, so the first data row tests the default and
        // not an empty stored value.
        if (!stored.isEmpty())
            run.store(AudioStore::kIdAutoFullScreen, stored);
        wait(run.audio->initDo());
        // The value is taken through the hook the guard itself uses, which also proves that the
        // store has connected it.
        const int read = W::hooks().autoFullScreen();
        QCOMPARE(read, code);
        // The two calls differ in their second and third arguments: true and 0 for the landscape
        // window, false and 2 for the portrait one. With stored "3" the first must give true and
        // the second false.
        QCOMPARE(W::shouldOpenFullScreenVideo(MyIconShowType_e::Video, true, 0, read, true), landscape);
        QCOMPARE(W::shouldOpenFullScreenVideo(MyIconShowType_e::Video, false, 2, read, true), portrait);

        // Changed within the same run, with no restart: the hook has to return the store's current
        // value and not one copied at start-up.
        run.audio->setAutoFullScreen(MyAutoFullScreen_e::Never);
        QCOMPARE(W::hooks().autoFullScreen(), int(W::Never));
    }

    // A first start sets "hwdec" to "auto-safe" and stores it; nothing else touches the engine.
    void firstStart()
    {
        start();
        // The whole hash is compared, so one more property written during a first start makes this
        // fail.
        QCOMPARE(run.engine->properties, (QHash<QString, QString>{{QStringLiteral("hwdec"), QStringLiteral("auto-safe")}}));
        QCOMPARE(run.stored(AudioStore::kIdHwdec), std::optional<QString>(QStringLiteral("auto-safe")));
        // Defaults are not stored in general: the fade type has a value below, but its row must
        // still be missing.
        QCOMPARE(run.stored(AudioStore::kIdVolumeFade), std::nullopt);
        QVERIFY(run.audio->hasDo());
        QCOMPARE(run.audio->volumeFadeType(), MyVolumeFadeType_e::Awaly);
        QCOMPARE(run.audio->mvAnime4KMode(), QStringLiteral("low4"));
    }

    // The engine is given the stored mode's shaders, each a file in the folder SrcStore prepared.
    void shadersFollowTheStoredMode()
    {
        // The files have to exist before the store starts, because the paths given to the engine
        // are checked against the folder afterwards.
        QVERIFY(placeShaderFiles());
        run.open();
        run.store(AudioStore::kIdMVAnime4K, QStringLiteral("true"));
        run.store(AudioStore::kIdMVAnime4KMode, QStringLiteral("high2"));
        wait(run.audio->initDo());
        // The list may arrive after initDo() has returned, so it is polled for.
        QTRY_VERIFY(run.engine->properties.contains(QStringLiteral("glsl-shaders")));
        const QString shaders = run.engine->properties.value(QStringLiteral("glsl-shaders"));
        // The list written to the engine is joined by ";". The test over the real libmpv splits at
        // "," because it reads the property back.
        QCOMPARE(missingShaderFiles(shaders, u';'), QStringList());
        // The mode's own list is joined by ":" and the property by ";", so each is split at its
        // own separator before the counts are compared.
        QCOMPARE(shaders.split(u';').size(), MyMpvProperty_Anime4K_e::toContent(QStringLiteral("high2")).split(u':').size());
        // The default mode is "low4", so a path under "/low/" would mean the shaders were chosen
        // before the stored mode was read.
        QVERIFY2(shaders.contains(QLatin1String("/high/")) && !shaders.contains(QLatin1String("/low/")), qPrintable(shaders));
        QCOMPARE(run.stored(AudioStore::kIdMVAnime4K), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(run.stored(AudioStore::kIdMVAnime4KMode), std::optional<QString>(QStringLiteral("high2")));
        // Mode "no" empties the list although the Anime4K switch is still on.
        wait(run.audio->setMVAnime4KMode(QStringLiteral("no")));
        QCOMPARE(run.engine->properties.value(QStringLiteral("glsl-shaders")), QString());
        run.audio->setEnableMVAnime4K(false);
        // With the switch off, choosing a mode that has shaders must leave the property empty.
        wait(run.audio->setMVAnime4KMode(QStringLiteral("low1")));
        QCOMPARE(run.engine->properties.value(QStringLiteral("glsl-shaders")), QString());
    }

    // Eight failed songs in a row are skipped; the ninth stops with a toast. A song that reaches
    // playing starts the count again.
    void failureSkippingStopsAt9()
    {
        start();
        // The song's sid shows up in the recorded "count 7" calls. No playing event comes between
        // the errors below, so the count of failures runs on unbroken.
        run.playlist->setCurrent(PlaylistEntity_c{.pid = 201}, SongEntity_c{.sid = 7});
        for (int i = 1; i <= 8; ++i)
            playerError();
        QCOMPARE(run.playlist->calls.count(QStringLiteral("next 1 1")), 8);
        QCOMPARE(run.playlist->calls.count(QStringLiteral("count 7 failed 1 succeeded -")), 8);
        QCOMPARE(MyPopup::instance()->kind(), MyPopup::Kind::None);

        playerError();
        // The ninth failure is counted and reported for the song, but asks for no next one: "next
        // 1 1" stays at 8 while "count 7" goes to 9.
        QCOMPARE(run.audio->playErrorNum, 9);
        QCOMPARE(run.playlist->calls.count(QStringLiteral("next 1 1")), 8);
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("播放歌曲失败"));
        QCOMPARE(run.playlist->calls.count(QStringLiteral("count 7 failed 1 succeeded -")), 9);

        // Playing sets the count from 9 to 0, so the error that follows is the first of a new
        // series and skips again, which makes the ninth "next 1 1".
        run.engine->emitPlaying(true);
        QCOMPARE(run.audio->playErrorNum, 0);
        playerError();
        QCOMPARE(run.playlist->calls.count(QStringLiteral("next 1 1")), 9);
    }

    // With skipping off, the first failure already shows the toast and the play queue is not asked
    // to move.
    void failureWithoutSkipping()
    {
        start();
        run.playlist->setSkipOnFailure(false);
        playerError();
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("播放歌曲失败"));
        // Closed so that the text checked next can only come from the second failure.
        MyPopup::closeEasy();
        playerError();
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("播放歌曲失败"));
        // The failures are still counted although none of them leads to a skip.
        QCOMPARE(run.audio->playErrorNum, 2);
        QVERIFY(!run.playlist->calls.join(u' ').contains(QLatin1String("next")));
    }

    // A completed song: one success, the listen with the played source, then the play queue's
    // callback (the next song, not a user action).
    void completedSong_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("listen");
        QTest::addRow("second source") << 1 << "listen 201 [/music/b.flac]";
        // An index of 5 in a list of two has no source: the listen is still recorded, with an
        // empty one.
        QTest::addRow("index outside the list") << 5 << "listen 201 []";
    }
    void completedSong()
    {
        QFETCH(int, index);
        QFETCH(QString, listen);
        start();
        run.playlist->setCurrent(PlaylistEntity_c{.pid = 201}, SongEntity_c{.sid = 7});
        // List and index are set directly, without opening anything, since the listen takes its
        // source from these two fields. Index 1 gives "/music/b.flac".
        run.audio->player()->audioList = {SongAudioSrc_c::fromString(QStringLiteral("/music/a.mp3")),
                                          SongAudioSrc_c::fromString(QStringLiteral("/music/b.flac"))};
        run.audio->player()->audioIndex = index;
        run.engine->emitCompleted();
        // The complete list is compared, so the order of the three calls counts and an extra call
        // fails. It is polled because the steps need not be finished when emitCompleted() returns.
        QTRY_COMPARE(run.playlist->calls,
                     (QStringList{QStringLiteral("count 7 failed - succeeded 1"), listen, QStringLiteral("next 0 0")}));
        // After the play queue closed, a completed song moves nowhere.
        run.playlist->onClose();
        // Cleared so that the size below counts the second completion alone: the count and the
        // listen, with no move to a next song.
        run.playlist->calls.clear();
        run.engine->emitCompleted();
        QTRY_COMPARE(run.playlist->calls.size(), 2);
        QVERIFY(!run.playlist->calls.last().startsWith(QLatin1String("next")));
    }

    void initCurrent_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("seeks");
        QTest::addRow("remembered") << true << "42000" << true;
        // "4.2e4" equals 42000 as a floating-point number, but the position is read as a whole
        // number, so this text does not count as one.
        QTest::addRow("not a number") << true << "4.2e4" << false;
        QTest::addRow("switched off") << false << "42000" << false;
    }
    void initCurrent()
    {
        QFETCH(bool, remember);
        QFETCH(QString, position);
        QFETCH(bool, seeks);
        run.open();
        run.store(AudioStore::kIdRememberCurrent, text(remember));
        run.store(MyAudioPlayer_c::kIdPosition, position);
        wait(run.audio->initDo());
        // initDo() reads the settings but leaves the position alone; restoring it is a separate
        // step.
        QVERIFY(!run.audio->has_initCurrent);
        // Stopped: only the restore seeks whatever the state.
        wait(run.audio->initCurrent());
        // The flag is set in all three data rows: it says that the restore has been gone through,
        // not that a seek took place.
        QVERIFY(run.audio->has_initCurrent);
        QCOMPARE(run.engine->calls.contains(QStringLiteral("seek 42000")), seeks);
    }

    // The first playing of a run restores the position when start-up has not, once.
    void firstPlayingRestoresPosition()
    {
        run.open();
        run.store(AudioStore::kIdRememberCurrent, QStringLiteral("true"));
        run.store(MyAudioPlayer_c::kIdPosition, QStringLiteral("1500"));
        wait(run.audio->initDo());
        run.engine->emitPlaying(true);
        // The restore is started by the playing event and finishes later, so its flag is polled
        // before the seeks are counted.
        QTRY_VERIFY(run.audio->has_initCurrent);
        QVERIFY(!run.audio->isFirstPlay);
        QCOMPARE(run.engine->calls.count(QStringLiteral("seek 1500")), 1);
        run.engine->emitPlaying(false);
        run.engine->emitPlaying(true);
        // A second seek would come late and there is no state to poll for its absence, so it is
        // given 50 ms to appear.
        QTest::qWait(50);
        QCOMPARE(run.engine->calls.count(QStringLiteral("seek 1500")), 1);
    }

    // The equaliser's filter: the stored bands when on, nothing when off; after the first
    // playing it is applied 500 ms later without writing an empty chain.
    void equaliserFilter()
    {
        run.open();
        const QList<MyEQConfigItem_c> bands{MyEQConfigItem_c{.centerFrequency = 60, .gain = 3},
                                            MyEQConfigItem_c{.centerFrequency = 1000, .gain = -2.5}};
        // The bands are saved before initDo() and the switch is planted as a row, so this run
        // starts like one after an earlier session with the equaliser on.
        wait(run.audio->saveEQlist(bands));
        run.store(AudioStore::kIdEqualizer, QStringLiteral("true"));
        wait(run.audio->initDo());
        QVERIFY(run.audio->enableEqualizer());
        QCOMPARE(run.engine->userFilters, QString());   // not before the first playing
        run.engine->emitPlaying(true);
        // 300 ms is inside the 500 ms delay, so the filter must still be empty here; the polling
        // below then waits for it to arrive.
        QTest::qWait(300);
        QCOMPARE(run.engine->userFilters, QString());
        // Each band becomes one filter, with frequency and gain written to two decimals, and the
        // filters are joined by commas in the order of the list.
        const QString filter = QStringLiteral("equalizer=f=60.00:g=3.00,equalizer=f=1000.00:g=-2.50");
        QTRY_COMPARE(run.engine->userFilters, filter);

        wait(run.audio->setEnableEqualizer(false));
        QCOMPARE(run.engine->userFilters, QString());
        QCOMPARE(run.stored(AudioStore::kIdEqualizer), std::optional<QString>(QStringLiteral("false")));
        // Off, with nothing else in the chain and doSetWhenEmpty false: "af" is not written.
        run.engine->calls.clear();
        wait(run.audio->initEQ(false));
        for (const QString &call : std::as_const(run.engine->calls))
            QVERIFY2(!call.startsWith(QLatin1String("af ")), qPrintable(call));
        // Switching on again needs no new bands: the filter is built from the stored ones and,
        // with playing already begun, is there at once.
        wait(run.audio->setEnableEqualizer(true));
        QCOMPARE(run.engine->userFilters, filter);
    }

    // A band row that is not a list leaves the engine's filter as it is and is logged; a band
    // that cannot be read is skipped.
    void equaliserBadRow()
    {
        run.open();
        wait(run.audio->initDo());
        wait(run.audio->setEnableEqualizer(true));
        // Gives the engine a filter that is not empty; otherwise "left as it is" could not be told
        // from "cleared".
        wait(run.audio->setEQlist({MyEQConfigItem_c{.centerFrequency = 100, .gain = 1}}));
        const QString before = run.engine->userFilters;
        QVERIFY(!before.isEmpty());
        LogCapture log(MyLogLevel::Severe);
        // The text breaks off in the middle, so the row as a whole cannot be parsed and there is
        // no list to apply.
        run.store(AudioStore::kIdEQlist, QStringLiteral("[{\"centerFrequency\":"));
        wait(run.audio->initEQ());
        QCOMPARE(run.engine->userFilters, before);
        QVERIFY(log.contains(QStringLiteral("json 解析错误")));
        // Here the row is a proper list, but its second entry has a text for the gain and no
        // frequency. The filter is built from the first entry alone.
        run.store(AudioStore::kIdEQlist, QStringLiteral("[{\"centerFrequency\":250.0,\"gain\":4.0},{\"gain\":\"x\"}]"));
        wait(run.audio->initEQ());
        QCOMPARE(run.engine->userFilters, QStringLiteral("equalizer=f=250.00:g=4.00"));
    }

    // Presets: one that cannot be read is skipped, and saving keeps it in the row.
    void presetsKeepWhatCannotBeRead()
    {
        run.open();
        // A missing row gives nullopt, which a caller can tell from a stored list without presets.
        QCOMPARE(dbWait(run.audio->loadPagelist()), std::nullopt);
        MyEQConfigPage_c mine = MyEQConfigPage_c::defaultPage();
        mine.name = QStringLiteral("mine");
        // One changed gain makes this preset differ from the default page, so the comparison below
        // cannot pass on defaults.
        mine.list[0].gain = 6;
        // Valid JSON that still cannot be read as a preset. The row is put together as text so
        // that this entry stands in it character by character.
        const QString broken = QStringLiteral("{\"name\":\"future\",\"list\":[]}");
        run.store(AudioStore::kIdEQPagelist, u'[' + dumpJson(mine.toJson()) + u',' + broken + u']');

        LogCapture log(MyLogLevel::Severe);
        const auto pages = dbWait(run.audio->loadPagelist());
        QCOMPARE(pages, std::optional<QList<MyEQConfigPage_c>>({mine}));
        QVERIFY(log.contains(QStringLiteral("json 解析错误")));

        wait(run.audio->savePagelist({mine, MyEQConfigPage_c::defaultPage()}));
        const QString saved = run.stored(AudioStore::kIdEQPagelist).value_or(QString());
        // The unreadable preset was not in the list passed to savePagelist(), yet it has to follow
        // the saved ones with its text unchanged.
        QVERIFY2(saved.endsWith(u',' + broken + u']'), qPrintable(saved));
        // The row now holds three entries, of which two can be read.
        QCOMPARE(dbWait(run.audio->loadPagelist())->size(), 2);

        wait(run.audio->saveEQPageIndex(1));
        // The argument works as the number of presets. The stored index 1 fits when there are 2,
        // but not when there is 1, and then 0 is returned.
        QCOMPARE(dbWait(run.audio->loadEQPageIndex(2)), 1);
        QCOMPARE(dbWait(run.audio->loadEQPageIndex(1)), 0);
    }

    // What the store hands the player: the settings it reads, the song-hash lookup, the header
    // sets of the media hosts.
    void playerEnvironment()
    {
        start();
        // The functions in "env" are asked again after each setter, so they must read the store's
        // current values and not copies taken when the player was made.
        MyAudioPlayerEnv_c &env = run.audio->player()->env;
        // mvEnabled() needs two switches: it turns true once the Bilibili videos are on, and false
        // again when music videos are switched off.
        QVERIFY(!env.mvEnabled());
        run.audio->setEnableAutoBiliMV(true);
        QVERIFY(env.mvEnabled());
        run.audio->setEnableMv(false);
        QVERIFY(!env.mvEnabled());
        run.audio->setDoPlayAfterLoadComplete(true);
        QVERIFY(env.doPlayAfterLoadComplete());
        run.audio->setVolumeFade(MyVolumeFadeType_e::OnlyPlayPause);
        QCOMPARE(env.volumeFadeType(), MyVolumeFadeType_e::OnlyPlayPause);
        run.audio->setAudioGainSendBehavior(MyAudioGainSendBehavior_e::Send);
        QCOMPARE(env.audioGainSendBehavior(), MyAudioGainSendBehavior_e::Send);
        QVERIFY(!env.rememberPosition() && !env.positionRestored());
        // Switching this on during a run also makes positionRestored() true, although this test
        // does not call initCurrent().
        run.audio->setEnableRememberCurrent(true);
        QVERIFY(env.rememberPosition() && env.positionRestored());

        dbWait(run.db->songHash->sets(SongHashEntityDB::fromCreate(QStringLiteral("aa"), QStringLiteral("bb"), QStringLiteral("/music/x.flac"))));
        QCOMPARE(dbWait(env.findPathsByHash(QStringLiteral("aa"), QStringLiteral("bb"))), QStringList{QStringLiteral("/music/x.flac")});
        // Both hashes have to match: "aa" with "cc" finds nothing, although a row with "aa"
        // exists.
        QCOMPARE(dbWait(env.findPathsByHash(QStringLiteral("aa"), QStringLiteral("cc"))), QStringList());

        const QHash<QString, QString> bili = env.biliSrcHeaders(QStringLiteral("https://upos.example.com/a.m4s?sig=1"));
        // The host is cut out of the address, without scheme, path or query.
        QCOMPARE(bili.value(QStringLiteral("Host")), QStringLiteral("upos.example.com"));
        QCOMPARE(bili.value(QStringLiteral("Referer")), MyBiliUrl_e::www() + u'/');
        QVERIFY(env.mySrcHeaders && env.myCosHeaders);
    }

    // The media kind is followed with a 200 ms debounce: the last kind of a burst counts, and a
    // video shows only with music videos on.
    void coverFollowsMediaKind()
    {
        start();
        // Created after start(), so updates sent while starting are not counted.
        QSignalSpy updates(run.audio.get(), &MyStore::updated);
        // The kind is taken from the engine's log line: a frame rate above zero counts as a video,
        // and 0.000fps, as in a still cover, as a photo.
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"), QStringLiteral("Video --vid=1 (h264 25.000fps)"));
        QTRY_COMPARE(run.audio->iconShowType(), MyIconShowType_e::Video);
        QCOMPARE(updates.size(), 1);
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"), QStringLiteral("Video --vid=1 (h264 0.000fps)"));
        // This line follows the photo line well within 200 ms and replaces it. The kind ends as
        // the video it already was, so no second update may be sent.
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"), QStringLiteral("Video --vid=1 (h264 30.000fps)"));
        // A fixed wait beyond the 200 ms debounce, because the expected outcome is that nothing
        // changes and polling would succeed at once.
        QTest::qWait(350);
        QCOMPARE(run.audio->iconShowType(), MyIconShowType_e::Video);
        QCOMPARE(updates.size(), 1);
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"), QStringLiteral("Video --vid=1 (h264 0.000fps)"));
        QTRY_COMPARE(run.audio->iconShowType(), MyIconShowType_e::Photo);
        run.audio->setEnableMv(false);
        // The same line that led to Video at the start of the test must now leave Photo in place,
        // since music videos are off.
        run.engine->emitLog(QStringLiteral("cplayer"), QStringLiteral("info"), QStringLiteral("Video --vid=1 (h264 25.000fps)"));
        QTest::qWait(350);
        QCOMPARE(run.audio->iconShowType(), MyIconShowType_e::Photo);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The include after it is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAudioStore)
#include "tst_audiostore.moc"
