// The store side of the playback settings page: the choice sheets with their default marks, the
// exclusive output's confirmation, the engine choice for the next start, and every change made
// through the page surviving a restart.
#include "MusicPlaySettingCtrl.h"
#include "PageTestSupport.h"

#include <functional>

using Choice = MusicPlaySettingCtrl::Choice;

namespace {

// Gives the entry names in the sheet's own order, so comparing the result also checks the order. A
// map without "items" yields an empty list.
QStringList names(const QVariantMap &sheet)
{
    QStringList out;
    for (const QVariant &item : sheet.value(QStringLiteral("items")).toList())
        out << item.toMap().value(QStringLiteral("name")).toString();
    return out;
}

// Returns the name of the first entry flagged as current, or an empty string when none is flagged,
// so a sheet without a current entry fails the callers' checks.
QString currentName(const QVariantMap &sheet)
{
    for (const QVariant &item : sheet.value(QStringLiteral("items")).toList())
        if (item.toMap().value(QStringLiteral("isCurrent")).toBool())
            return item.toMap().value(QStringLiteral("name")).toString();
    return {};
}

} // namespace

// Each test, and each data row of sheets(), gets its own wiped and newly opened run, so defaults
// can be checked and no stored choice reaches the next one. The engine choice is static and lives
// outside the run, which is why it is set and restored separately.
class TestPlaySettingPage : public QObject {
    Q_OBJECT

    PageRun run;

private slots:
    void initTestCase() { MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv; }
    void init()
    {
        // Wiping comes before opening, so that the stores start from their defaults instead of
        // what the previous test left behind.
        PageRun::wipe();
        run.open();
    }
    void cleanup()
    {
        run.close();
        // After the restart in changesSurviveARestart() the static holds BasicEngine. Without this
        // reset the next test would start with that engine, and secondEngineNeedsARestart()
        // expects Libmpv.
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
    }

    // Each sheet lists its values in order; only the default's name carries "（默认）".
    void sheets_data()
    {
        // The enum travels through the data table as a plain int and is cast back to Choice in
        // sheets().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("random mode") << int(Choice::RandomMode) << "随机播放模式" << QStringList{"真随机（默认）", "伪随机"};
        QTest::addRow("volume fade") << int(Choice::VolumeFade) << "音量淡入淡出"
                                     << QStringList{"从不", "总是（默认）", "仅播放/暂停时", "仅切换歌曲时"};
        QTest::addRow("Anime4K mode") << int(Choice::Anime4KMode) << "[Anime4K] 实时画质提升模式"
                                      << QStringList{"低-A", "低-B", "低-C", "低-A+A（默认）", "低-B+B", "低-C+A",
                                                     "高-A", "高-B", "高-C", "高-A+A", "高-B+B", "高-C+A"};
        QTest::addRow("full screen") << int(Choice::AutoFullScreen) << "自动进入全屏视频MV"
                                     << QStringList{"从不", "沉浸模式时", "横屏沉浸模式时（默认）", "竖屏沉浸模式时"};
        QTest::addRow("hwdec") << int(Choice::Hwdec) << "解码-硬件加速"
                               << QStringList{"关闭", "自动（尽力尝试）", "自动（更安全）（默认）", "自动（注重质量）"};
        QTest::addRow("hwdec codecs") << int(Choice::HwdecCodecs) << "解码-启用硬件加速的格式" << QStringList{"默认（默认）", "全部"};
        QTest::addRow("sample rate") << int(Choice::AudioSamplerate) << "选择输出采样率"
                                     << QStringList{"不启用（默认）", "44100", "48000", "88200", "96000", "176400", "192000"};
        QTest::addRow("gapless") << int(Choice::GaplessAudio) << "无缝切换播放" << QStringList{"尝试（默认）", "开启", "关闭"};
    }
    void sheets()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        MusicPlaySettingCtrl page;
        const QVariantMap sheet = page.choices(Choice(kind));
        QCOMPARE(sheet.value(QStringLiteral("title")).toString(), title);
        // The local column variable hides the helper of the same name, hence the leading colons.
        // The lists are compared whole, so a default mark on a second entry or a missing one fails
        // here.
        QCOMPARE(::names(sheet), names);
        // At first the default is the current value.
        QVERIFY(currentName(sheet).endsWith(MusicPlaySettingCtrl::defaultMark));
    }

    void hwdecSheetDescribesEachEntry()
    {
        MusicPlaySettingCtrl page;
        const QVariantList items = page.choices(Choice::Hwdec).value(QStringLiteral("items")).toList();
        QCOMPARE(items.at(0).toMap().value(QStringLiteral("depict")).toString(), QStringLiteral("只使用软件解码，稳定，但消耗性能！"));
        // A choice is made by its stored value, not by the name shown: "auto-copy" is the entry
        // listed as "自动（注重质量）". That name has no default mark, because the default stays with the
        // third entry.
        page.choose(Choice::Hwdec, QStringLiteral("auto-copy"));
        QCOMPARE(currentName(page.choices(Choice::Hwdec)), QStringLiteral("自动（注重质量）"));
        QCOMPARE(page.hwdecName(), QStringLiteral("自动（注重质量）"));
    }

    // Turning exclusive output on asks first: cancelled, nothing changes (row 1130010 included);
    // confirmed, it is stored and given to the engine.
    void exclusiveOutputConfirmation()
    {
        MusicPlaySettingCtrl page;
        run.engine->calls.clear();
        // True means that the question must be asked first; the call itself changes nothing, as
        // the checks up to confirmAudioExclusive() show.
        QVERIFY(page.requestAudioExclusive(true));   // the page shows its dialog; cancel does nothing more
        PageRun::settle();
        QVERIFY(!run.audio->enableAudioExclusive());
        // No row at all is expected here, which differs from a stored "false": switching off later
        // in this test does leave a row with "false".
        QCOMPARE(run.stored(AudioStore::kIdAudioExclusive), std::nullopt);
        QVERIFY(!run.engine->properties.contains(QStringLiteral("audio-exclusive")));
        page.confirmAudioExclusive();
        PageRun::settle();
        QVERIFY(run.audio->enableAudioExclusive());
        QCOMPARE(run.stored(AudioStore::kIdAudioExclusive), QStringLiteral("true"));
        QCOMPARE(run.engine->properties.value(QStringLiteral("audio-exclusive")), QStringLiteral("yes"));
        QVERIFY(!page.requestAudioExclusive(false));   // off needs no question
        PageRun::settle();
        QCOMPARE(run.stored(AudioStore::kIdAudioExclusive), QStringLiteral("false"));
        QCOMPARE(run.engine->properties.value(QStringLiteral("audio-exclusive")), QStringLiteral("no"));
    }

    // The second engine is chosen for the next start: the notice shows, the running player stays.
    void secondEngineNeedsARestart()
    {
        MusicPlaySettingCtrl page;
        // Kept to compare the pointer later: the same player object must still be in use after
        // another engine has been chosen.
        MyAudioPlayer_c *player = run.audio->player();
        QCOMPARE(page.secondEngineName(), QStringLiteral("Qt Multimedia"));
        QVERIFY(!page.needsRestart());
        page.setUseAudioLib(int(MyAudioBaseLib_e::BasicEngine));
        QVERIFY(page.needsRestart());
        QCOMPARE(page.useAudioLib(), int(MyAudioBaseLib_e::BasicEngine));
        QVERIFY(page.engineDepict().startsWith(QStringLiteral("• 兼容性较好")));
        QCOMPARE(run.audio->player(), player);
        // The page already reports BasicEngine while the static still names the engine in use.
        // Choosing Libmpv again below makes the two agree, and the notice goes without a restart.
        QCOMPARE(AudioStore::audioUseLib(), MyAudioBaseLib_e::Libmpv);
        PageRun::settle();
        // The row holds the engine's name as text, although the page passes it as an int.
        QCOMPARE(run.stored(AudioStore::kIdUseAudioLib), QStringLiteral("BasicEngine"));
        page.setUseAudioLib(int(MyAudioBaseLib_e::Libmpv));
        QVERIFY(!page.needsRestart());
    }

    void qualityBlock()
    {
        MusicPlaySettingCtrl page;
        QCOMPARE(page.qualityOptions().size(), 6);
        QCOMPARE(page.useAudioQuality(), MyAudioQuality_c::toCode(MyAudioQuality_e::Upper));
        QCOMPARE(page.qualityDepict(), QStringLiteral("在可选音质中选择最高的，触发悔恨之泪"));
        page.setUseAudioQuality(MyAudioQuality_c::toCode(MyAudioQuality_e::Lower));
        QCOMPARE(page.qualityDepict(), QStringLiteral("在可选音质中选择最低的，节省流量"));
        // The Lower chosen just before must remain, so the ignored value neither clears the choice
        // nor brings back the default Upper.
        page.setUseAudioQuality(0);   // undefined is no button: ignored
        QCOMPARE(page.useAudioQuality(), MyAudioQuality_c::toCode(MyAudioQuality_e::Lower));
    }

    // Every change made through the page is there again after a restart.
    void changesSurviveARestart()
    {
        // One setting's round trip: make applies the change, read returns the present value as
        // text, and expected is that text after the restart. Using text lets ints, bools and names
        // share one list.
        struct Change {
            const char *what;
            std::function<void(MusicPlaySettingCtrl &)> make;
            std::function<QString(MusicPlaySettingCtrl &)> read;
            QString expected;
        };
        // Settings whose value is not read through the page are read from their store, which is
        // looked up at each call, so the same reader works on both sides of the restart. The
        // engine's text joins its code and the restart flag: it is "1 1" right after the change
        // and "1 0" once the restart has put engine 1 in use.
        const QList<Change> changes{
            {"quality", [](auto &p) { p.setUseAudioQuality(30); }, [](auto &p) { return QString::number(p.useAudioQuality()); }, "30"},
            {"random mode", [](auto &p) { p.choose(Choice::RandomMode, false); }, [](auto &p) { return p.randomModeName(); }, "伪随机"},
            {"volume fade", [](auto &p) { p.choose(Choice::VolumeFade, int(MyVolumeFadeType_e::OnlySwitchSong)); },
             [](auto &p) { return p.volumeFadeName(); }, "仅切换歌曲时"},
            {"Anime4K mode", [](auto &p) { p.choose(Choice::Anime4KMode, QStringLiteral("high2")); },
             [](auto &p) { return p.anime4KModeName(); }, "高-B"},
            {"full screen", [](auto &p) { p.choose(Choice::AutoFullScreen, int(MyAutoFullScreen_e::Never)); },
             [](auto &p) { return p.autoFullScreenName(); }, "从不"},
            {"hwdec", [](auto &p) { p.choose(Choice::Hwdec, QStringLiteral("no")); }, [](auto &p) { return p.hwdecName(); }, "关闭"},
            {"hwdec codecs", [](auto &p) { p.choose(Choice::HwdecCodecs, QStringLiteral("all")); },
             [](auto &p) { return p.hwdecCodecsName(); }, "全部"},
            {"sample rate", [](auto &p) { p.choose(Choice::AudioSamplerate, 48000); },
             [](auto &p) { return p.audioSamplerateName(); }, "48000"},
            {"gapless", [](auto &p) { p.choose(Choice::GaplessAudio, QStringLiteral("no")); },
             [](auto &p) { return p.gaplessAudioName(); }, "关闭"},
            {"skip on failure", [](auto &p) { p.toggleDoAutoNextWhenPlayFaild(); },
             [](auto &) { return QVariant(GlobalStore::playlist_s()->doAutoNextWhenPlayFaild()).toString(); }, "false"},
            {"WebDAV listing", [](auto &p) { p.toggleLoadFilelistWhenFirstPlay(); },
             [](auto &) { return QVariant(GlobalStore::webdav_s()->loadFilelistWhenFirstPlay()).toString(); }, "true"},
            {"replay gain", [](auto &p) { dbWait(p.setLoudnessEnhancer(true)); },
             [](auto &) { return QVariant(AudioStore::to()->enableLoudnessEnhancer()).toString(); }, "true"},
            {"exclusive output", [](auto &p) { p.confirmAudioExclusive(); },
             [](auto &) { return QVariant(AudioStore::to()->enableAudioExclusive()).toString(); }, "true"},
            {"engine", [](auto &p) { p.setUseAudioLib(int(MyAudioBaseLib_e::BasicEngine)); },
             [](auto &p) { return QStringLiteral("%1 %2").arg(p.useAudioLib()).arg(p.needsRestart()); }, "1 0"},
        };
        {
            // The block ends this page's life before restart(), so no controller from the first
            // run is still there when the run is replaced.
            MusicPlaySettingCtrl page;
            for (const Change &c : changes) {
                const QString before = c.read(page);
                // A value that already equals the expected one would pass after the restart even
                // if nothing had been saved, so each change must start from a different value.
                QVERIFY2(before != c.expected, c.what);
                c.make(page);
            }
        }
        // The restarted run can only show what was stored, so the changes get time to be written
        // first.
        PageRun::settle(200);
        run.restart();
        // A new controller does the reading, so a value merely remembered by the first page cannot
        // pass.
        MusicPlaySettingCtrl page;
        for (const Change &c : changes)
            QVERIFY2(c.read(page) == c.expected, qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.what), c.read(page))));
        // Looks at the stored row itself, as the loop above sees this setting only through its
        // store.
        QCOMPARE(run.stored(WebdavStore::rowLoadFilelistWhenFirstPlay), QStringLiteral("true"));
    }
};

// The guiless main creates only a core application, so these controller tests need no display.
QTEST_GUILESS_MAIN(TestPlaySettingPage)
#include "tst_playsettingpage.moc"
