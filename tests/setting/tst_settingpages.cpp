// The settings pages' logic over the real stores: the index rows, the interface rows and their
// sheets, the scale and margin steps, the theme page and the custom-theme editor.
#include "EditCustomThemeCtrl.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "PermissionSettingCtrl.h"
#include "SettingPageCtrl.h"
#include "SettingTestSupport.h"
#include "ThemeSettingCtrl.h"
#include "UISettingCtrl.h"
#include "WindowPaddingCtrl.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QTest>

// Calls the page controllers directly, without a window, and checks each change twice: in the
// store that holds it and in the database row that keeps it. The stores in `s` are opened once and
// live through the whole run, while a test creates its own controller on them. Values therefore
// carry over from one test to the next: a test either sets what it depends on, puts its changes
// back at the end, or relies on a default that no earlier test has touched. cleanup resets the
// route after each data row.
class TestSettingPages : public QObject {
    Q_OBJECT

    SettingTestStores s;
    // Makes the script objects that editorSaves_data hands over. It is a member because a script
    // value must not outlive its engine, and the data rows are used after the data function has
    // returned.
    QJSEngine m_js;

    // Gives nullopt when there is no row, which the tests tell apart from a row holding an empty
    // or default value.
    static std::optional<QString> row(qint64 id) { return SettingTestStores::row(id); }

private slots:
    void initTestCase() { s.open(); }
    // Without the reset, a data row could start on the route that the one before it opened.
    void cleanup() { MyNavigator_c::instance()->reset(); }

    void indexRowsOpenTheirPages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("route");
        // The two lists belong together by position: index 3 is "音视频播放" and opens
        // "/setting/musicplay". The window test in tst_playsetviews.cpp taps rows 3 and 5 of this
        // same order.
        const QStringList titles{"插件", "界面", "主题", "音视频播放", "歌词", "缓存/下载", "系统权限", "关于"};
        const QStringList routes{"/plugins/manager", "/setting/ui", "/setting/theme", "/setting/musicplay",
                                 "/setting/lyric", "/setting/cacheManager", "/setting/systemPermission", "/setting/about"};
        for (int i = 0; i < titles.size(); ++i)
            QTest::addRow("%s", qPrintable(routes[i])) << i << titles[i] << routes[i];
    }
    void indexRowsOpenTheirPages()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, route);
        SettingPageCtrl page;
        const QVariantList rows = page.rows();
        // Checked before rows is indexed, so a shortened list ends the test here instead of
        // reading past its end.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows[index].toMap().value("title").toString(), title);
        page.open(index);
        // Navigation may finish after open returns, so the route is waited for.
        QTRY_COMPARE(MyRoute_c::currentRoute(), route);
    }

    // Rows 1, 3–8 turn their setting over once per call, and the row keeps the new value.
    void switchRowsTurnTheSettingOver_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("id");
        QTest::addRow("square cover") << "showSquareIcon" << SettingStore::squareIconRow;
        QTest::addRow("cover rotation") << "enable_icon_rotate" << SettingStore::iconRotateRow;
        QTest::addRow("cover wave") << "enable_icon_wave" << SettingStore::iconWaveRow;
        QTest::addRow("covers in song lists") << "isShowIconInSongs" << SettingStore::showIconInSongsRow;
        QTest::addRow("list edge fade") << "isShowListMask" << SettingStore::showListMaskRow;
        QTest::addRow("offline start") << "offlineInitApp" << SettingStore::offlineInitAppRow;
    }
    void switchRowsTurnTheSettingOver()
    {
        QFETCH(QString, field);
        QFETCH(qint64, id);
        UISettingCtrl page;
        // Starts from whatever value is stored, so the test does not depend on the default. The
        // second toggle then brings that value back.
        const bool before = page.isOn(field);
        page.toggle(field);
        QCOMPARE(page.isOn(field), !before);
        // The row holds the words true and false: a setting that began as false must now read
        // "true".
        QCOMPARE(row(id), std::optional<QString>(!before ? "true" : "false"));
        page.toggle(field);
        QCOMPARE(page.isOn(field), before);
        QCOMPARE(row(id), std::optional<QString>(before ? "true" : "false"));
    }

    // The code a choice uses and the text its row stores are not always the same. Five of the rows
    // store one more than the code, such as 2 kept as "3" for the immersion style and 3 kept as
    // "4" for the small lyric, while the grid layout's 20 and the start page's path are stored as
    // they are.
    void choiceRowsCallTheirSetters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("stored");
        QTest::addRow("A immersion style") << "immersionModelType" << QVariant(2) << "横屏时完全隐藏" << SettingStore::immersionTypeRow << "3";
        QTest::addRow("B grid layout") << "listLayoutType" << QVariant(20) << "网格布局" << SettingStore::listLayoutTypeRow << "20";
        QTest::addRow("C local songs") << "startPageName" << QVariant("/songs/local") << "本地歌曲" << SettingStore::startPageRow << "/songs/local";
        QTest::addRow("D play on") << "exitAppBtnClickEventType" << QVariant(2) << "后台播放" << GlobalStore::rowExitAppBtnClickEventType << "3";
        QTest::addRow("E lyric only") << "musicWarpType" << QVariant(2) << "仅词图（分离）" << SettingStore::musicWarpTypeRow << "3";
        QTest::addRow("F portrait only") << "musicWarpMiniLyricShowType" << QVariant(3) << "仅竖屏时显示" << SettingStore::miniLyricRow << "4";
        QTest::addRow("G last song") << "songlistScrollType" << QVariant(2) << "最后播放歌曲" << PlaylistStore::kIdSonglistScrollType << "3";
    }
    void choiceRowsCallTheirSetters()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(qint64, id);
        QFETCH(QString, stored);
        UISettingCtrl page;
        // The chosen value must differ from the current one, or the checks below would pass
        // without any change. The choices are not undone, so later tests set what they need first.
        QVERIFY(page.valueText(field) != shown);
        page.choose(field, value);
        QTRY_COMPARE(page.valueText(field), shown);   // the exit choice is written by a task
        QCOMPARE(page.current(field), value);
        QTRY_COMPARE(row(id), std::optional<QString>(stored));
        // The sheet offers the value with the text the row shows.
        bool offered = false;
        // The option's title may go on after the text the row shows, hence startsWith. One match
        // is enough, and value and title must match on the same option.
        for (const QVariant &option : page.options(field))
            offered |= option.toMap().value("value") == value && option.toMap().value("title").toString().startsWith(shown);
        QVERIFY(offered);
    }

    // Sheet C: the music home page is the default, kept as no stored start page at all.
    void startPageHomeIsNone()
    {
        UISettingCtrl page;
        // Another page is stored first, so that there is a row whose removal can be seen when the
        // home page is chosen.
        page.choose("startPageName", "/musicWarp");
        QCOMPARE(row(SettingStore::startPageRow), std::optional<QString>("/musicWarp"));
        page.choose("startPageName", "/home/music");
        QCOMPARE(s.setting->startPageName(), std::nullopt);
        QCOMPARE(row(SettingStore::startPageRow), std::nullopt);
        QCOMPARE(page.valueText("startPageName"), QString("音乐主页"));
        // The store holds no value, but the page still answers with the home route, so the sheet
        // has an option to mark.
        QCOMPARE(page.current("startPageName").toString(), QString("/home/music"));

        // A stored page that is none of the four reads as the music home page, and the sheet marks
        // no option.
        s.setting->setStartPageName(QString("/nowhere"));
        QCOMPARE(page.valueText("startPageName"), QString("音乐主页"));
        // current() keeps answering "/nowhere" although the row's text falls back to the home
        // page; that is why no option equals it.
        for (const QVariant &option : page.options("startPageName"))
            QVERIFY(option.toMap().value("value") != page.current("startPageName"));
        page.choose("startPageName", "/nowhere");   // not offered: refused
        // The refused choice leaves the stored value untouched, instead of clearing it or falling
        // back to the home page.
        QCOMPARE(s.setting->startPageName(), std::optional<QString>("/nowhere"));
        page.choose("startPageName", "/home/music");
    }

    // Sheet G: any choice, the current one too, forgets every remembered list position.
    void songlistPositionsForgotten()
    {
        UISettingCtrl page;
        // Makes 1 the current choice, so that the second call below picks the value already in
        // force.
        page.choose("songlistScrollType", 1);
        s.playlist->setSonglistScrollPostion({{"101", 12}, {"200", 3}});
        // Shows that the row exists beforehand; without this, its absence at the end would prove
        // nothing.
        QVERIFY(row(PlaylistStore::kIdSonglistScrollPostion));
        page.choose("songlistScrollType", 1);
        QVERIFY(s.playlist->songlistScrollPostion().isEmpty());
        // The row is deleted, not kept with an empty map in it.
        QCOMPARE(row(PlaylistStore::kIdSonglistScrollPostion), std::nullopt);
        QCOMPARE(page.valueText("songlistScrollType"), QString("最后滚动位置"));
    }

    void animationAndCoverClick()
    {
        UISettingCtrl page;
        page.setAnimatedLevel(20);
        QCOMPARE(s.setting->useAnimatedLevelCode(), 20);
        QCOMPARE(row(SettingStore::animatedLevelRow), std::optional<QString>("20"));
        QVERIFY(page.animatedDescription(20).endsWith("\n• 仅使用小部分对性能要求低的动画效果"));
        QVERIFY(page.animatedDescription(-1).endsWith("选择。\n"));   // Undefined: no level line
        page.setAnimatedLevel(7);   // not a level
        // The refused 7 leaves the earlier 20 in place; it is neither rounded to a level nor
        // reset.
        QCOMPARE(s.setting->useAnimatedLevelCode(), 20);
        page.setAnimatedLevel(40);
        page.setAudioClickEvent(2);
        // This setting is stored under its own code, 2 as "2", without the shift that several of
        // the choice rows have.
        QCOMPARE(row(SettingStore::audioClickEventRow), std::optional<QString>("2"));
        QCOMPARE(page.audioClickDescription(s.setting->audioClickEventInt()), QString("点击时播放/暂停；长按时进入播放页面"));
        page.setAudioClickEvent(1);
    }

    void hundredthSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("taps");      // signed: minus taps below 0
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("shown");
        QTest::addRow("40 taps from 0") << 0.0 << 40 << 0.0 << 0.4 << 0.4 << "40 %";
        QTest::addRow("a 41st does nothing") << 0.0 << 41 << 0.0 << 0.4 << 0.4 << "40 %";
        QTest::addRow("minus at 0") << 0.0 << -1 << 0.0 << 0.4 << 0.0 << "0 %";
        // Fifty taps go from 1.0 to 1.5, and the 51st meets the limit. The row below does the same
        // downwards, ending at 0.5.
        QTest::addRow("scale up to 1.5") << 1.0 << 51 << 0.5 << 1.5 << 1.5 << "150 %";
        QTest::addRow("scale down to 0.5") << 1.0 << -51 << 0.5 << 1.5 << 0.5 << "50 %";
        QTest::addRow("eleven hundredths") << 0.0 << 11 << 0.0 << 0.4 << 0.11 << "11 %";
    }
    void hundredthSteps()
    {
        QFETCH(double, from);
        QFETCH(int, taps);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, expected);
        QFETCH(QString, shown);
        double value = from;
        // The sign of taps gives the direction and its size the number of steps. At a limit step
        // returns nothing, and the value stays as it was.
        for (int i = 0; i < std::abs(taps); ++i)
            if (const auto next = MyHundredthStep_c::step(value, taps > 0 ? 1 : -1, min, max))
                value = *next;
        QCOMPARE(value, expected);   // exactly: no drift from adding 0.01 forty times
        QCOMPARE(MyHundredthStep_c::percentText(value), shown);
    }

    // The page's rows over the theme store: margins as a changed copy, the scale, the resets.
    void scaleAndMarginsReachTheStore()
    {
        WindowPaddingCtrl page;
        // One tap more than the way from 0 to the limit of 0.4, so the last one must change
        // nothing.
        for (int i = 0; i < 41; ++i)
            page.paddingStep("top", +1);
        // Changes a second side, to show that a step on one margin carries the others over
        // unchanged.
        page.paddingStep("left", +1);
        QCOMPARE(s.theme->windowPadding().top, 0.4);
        QCOMPARE(s.theme->windowPadding().left, 0.01);
        QCOMPARE(s.theme->windowPadding().bottom, 0.0);
        // The four margins share one row and are written together, with zero as 0.0. The exact
        // text matters here, not just the values.
        QCOMPARE(row(ThemeStore::rowWindowPadding), std::optional<QString>(R"({"top":0.4,"bottom":0.0,"left":0.01,"right":0.0})"));
        // Resets a single side; left must still hold its 0.01 afterwards.
        page.paddingReset("top");
        QCOMPARE(s.theme->windowPadding().top, 0.0);
        QCOMPARE(s.theme->windowPadding().left, 0.01);
        page.paddingStep("bottom", -1);
        QCOMPARE(s.theme->windowPadding().bottom, 0.0);
        page.paddingReset("left");

        // Twenty hundredths on top of 1.0 give 1.2, so the scale must still be at its default when
        // this loop starts.
        for (int i = 0; i < 20; ++i)
            page.scaleStep(+1);
        QCOMPARE(s.theme->windowScan(), 1.2);
        QCOMPARE(page.percentText(s.theme->windowScan()), QString("120 %"));
        page.scaleReset();
        QCOMPARE(s.theme->windowScan(), 1.0);
        // A reset scale keeps its row with the value 1.0, whereas choosing the home page as start
        // page deletes its row.
        QCOMPARE(row(ThemeStore::rowWindowScan)->toDouble(), 1.0);
    }

    // Each use model with the page's theme choices: what becomes active at once.
    void themeChoicesUnderEachModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("active");
        QTest::addRow("light") << 0 << QTime(12, 0) << int(MyThemeIndex_e::NormalLight);
        QTest::addRow("night") << 1 << QTime(12, 0) << int(MyThemeIndex_e::GlassNight);
        // Expects the light theme at 23:00, so this model has to go by the system's answer and not
        // by the clock.
        QTest::addRow("follow the light system") << 2 << QTime(23, 0) << int(MyThemeIndex_e::NormalLight);
        QTest::addRow("follow the time at noon") << 3 << QTime(12, 0) << int(MyThemeIndex_e::NormalLight);
        // The default switch times checked in switchTimes are 7:00 and 18:00: noon falls between
        // them and gives light, while 20:00 is past the second and gives night.
        QTest::addRow("follow the time at night") << 3 << QTime(20, 0) << int(MyThemeIndex_e::GlassNight);
    }
    void themeChoicesUnderEachModel()
    {
        QFETCH(int, model);
        QFETCH(QTime, now);
        QFETCH(int, active);
        // The shared theme store reads its time from here, so it is set before the model is
        // chosen.
        s.now = now;
        ThemeSettingCtrl page;
        page.setUseModel(model);
        // A night theme is refused on the light side. The result tells whether the index was
        // taken, so a caller can notice the refusal.
        QVERIFY(!page.setLightIndex(int(MyThemeIndex_e::tesseloNight)));   // the other side's
        QVERIFY(page.setLightIndex(int(MyThemeIndex_e::NormalLight)));
        QVERIFY(page.setNightIndex(int(MyThemeIndex_e::GlassNight)));
        // Compared at once, without a restart: the model and the two indexes together decide which
        // theme is active.
        QCOMPARE(s.theme->indexInt(), active);
        // Kept for the next start.
        ThemeStore again;
        // A second store over the same database plays the next start. Its clock and system answer
        // must be in place before initDo, because the active theme depends on them.
        again.setClock([now] { return now; });
        again.setSystemDarkSource([] { return false; });
        dbWait(again.initDo());
        QCOMPARE(again.useModelInt(), model);
        QCOMPARE(again.lightIndex(), MyThemeIndex_e::NormalLight);
        QCOMPARE(again.nightIndex(), MyThemeIndex_e::GlassNight);
        QCOMPARE(again.indexInt(), active);
        // Brings back the light model and the first index of each side for the tests that follow.
        page.setUseModel(0);
        page.setLightIndex(0);
        page.setNightIndex(1);
    }

    void switchTimes()
    {
        ThemeSettingCtrl page;
        // The store counts minutes from midnight, so 420 reads as 7:00 and 1080 as 18:00.
        QCOMPARE(page.timeText(s.theme->lightTimeMinutes()), QString("7时,0分"));
        QCOMPARE(page.timeText(s.theme->nightTimeMinutes()), QString("18时,0分"));
        // 545 minutes are 9 hours and 5 minutes; the minutes get no leading zero.
        QCOMPARE(page.timeText(9 * 60 + 5), QString("9时,5分"));
        // The sheet keeps whole hours mod 24 and minutes mod 60 of the picker's seconds.
        QCOMPARE(page.keptMinutes(6 * 3600 + 30 * 60 + 59), 6 * 60 + 30);
        // 25 hours and 61 minutes are 93660 seconds, or 26 hours and 1 minute. The hours wrap to
        // 2, which leaves 121 minutes.
        QCOMPARE(page.keptMinutes(25 * 3600 + 61 * 60), 2 * 60 + 1);
        page.setLightTime(6 * 60 + 30);
        QCOMPARE(row(ThemeStore::rowLightTime), std::optional<QString>("390"));
        page.setLightTime(s.theme->lightTimeMinutes());   // confirming unmoved stores it again
        QCOMPARE(row(ThemeStore::rowLightTime), std::optional<QString>("390"));
        // Back to 7:00, the value this test found at its start.
        page.setLightTime(7 * 60);
    }

    void pictureSlots()
    {
        ThemeSettingCtrl page;
        // The name joins the side, the slot with a capital and the word Background before Img; the
        // plain "img" slot gives "lightBackgroundImg" on the light side.
        QCOMPARE(ThemeSettingCtrl::slotFileName(false, "musicWarpImg"), QString("nightMusicWarpBackgroundImg"));
        QCOMPARE(QFileInfo(page.slotPath(true, "img")).fileName(), QString("lightBackgroundImg"));
        QVERIFY(page.slotPath(true, "img").contains("/lorimel/"));
        QCOMPARE(page.slotText(true, "img"), QString("[无]"));
        // The picture is passed as the text of an image record with its path and a local source,
        // not as a bare path. The test puts no file at that path.
        const QString picture = MySrcImage_c(page.slotPath(true, "img"), MySrcInfo_c{MySrcType_e::Local}).toString();
        page.setPicture(true, "img", picture);
        QCOMPARE(page.slotText(true, "img"), QString("已选择"));
        QVERIFY(row(ThemeStore::rowLightBackgroundImg)->contains("lightBackgroundImg"));
        QVERIFY(!s.theme->backgroundImgUrl().isEmpty());
        page.setPicture(true, "img", {});   // removed: the row goes with the last picture
        QCOMPARE(page.slotText(true, "img"), QString("[无]"));
        QCOMPARE(row(ThemeStore::rowLightBackgroundImg), std::nullopt);
    }

    void looksAndBackground()
    {
        ThemeSettingCtrl page;
        // Read first, so the check works from either default; the second toggle below restores it.
        const bool colored = s.theme->enableListLeadSvgColorFun();
        page.toggleListLeadSvgColor();
        QCOMPARE(s.theme->enableListLeadSvgColorFun(), !colored);
        page.toggleListLeadSvgColor();
        // Expects the default background, so no earlier test may change the type without putting
        // it back.
        QCOMPARE(page.backgroundName(), QString("渐变色"));
        page.setBackgroundType(3);
        QCOMPARE(page.backgroundName(), QString("天气"));
        QCOMPARE(page.backgroundOptions().size(), 4);
        page.setBackgroundType(2);
    }

    // The desktop grants every permission: the first refresh marks rows 1–3; rows 4 and 5 only
    // inform, so their taps refresh nothing.
    void permissionMarks()
    {
        PermissionSettingCtrl page;
        QVERIFY(page.marks().isEmpty());
        // request counts rows from 1, unlike the index SettingPageCtrl::open takes: 4 is the first
        // row that only informs, and 3, used below, is the last that refreshes.
        dbWait(page.request(4));
        QVERIFY(page.marks().isEmpty());
        dbWait(page.refresh());
        QCOMPARE(page.marks(), (QVariantList{true, true, true}));
        // A fresh controller starts with no marks, so the three marks can only come from the tap
        // and not from the refresh above.
        PermissionSettingCtrl tapped;
        dbWait(tapped.request(3));
        QCOMPARE(tapped.marks(), (QVariantList{true, true, true}));
    }

    // Saving in the editor: what is stored, what the editor shows, what is refused.
    void editorSaves_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("mainColor");   // light side's textMainColor after it, "" none
        // A null set stands for a side that has no custom theme yet; isLight says which side the
        // editor changes.
        const QVariantMap light{{"themeCustom", QVariant::fromValue(nullptr)}, {"isLight", true}};
        QTest::addRow("textMainColor alone") << QVariant(light) << R"({"textMainColor":"#66ccff"})" << true << "#ff66ccff";
        // The colours must be texts. One value of the wrong kind refuses the whole save, so
        // nothing is stored.
        QTest::addRow("a number value") << QVariant(light) << R"({"progressColor":123})" << false << "";
        QTest::addRow("not an object") << QVariant(light) << "[1, 2]" << false << "";
        // The leading # may be left out, and a colour given without alpha is stored as opaque:
        // "ff0000" becomes "#ffff0000".
        QTest::addRow("no argument edits the light side") << QVariant() << R"({"textMainColor":"ff0000"})" << true << "#ffff0000";
        // The page hands over the script's own object.
        QTest::addRow("argument as a script object") << QVariant::fromValue(m_js.toScriptValue(QVariantMap{{"themeCustom", QVariant::fromValue(nullptr)}, {"isLight", false}}))
                                                     << R"({"textMainColor":"#00ff00"})" << true << "";
        // The expected colour is empty because it is read from the light side, which a save on the
        // night side must not touch.
        QTest::addRow("night side leaves the light one") << QVariant(QVariantMap{{"themeCustom", QVariant::fromValue(nullptr)}, {"isLight", false}})
                                                          << R"({"textMainColor":"#00ff00"})" << true << "";
    }
    void editorSaves()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, text);
        QFETCH(bool, saved);
        QFETCH(QString, mainColor);
        // Both sides are emptied before each data row. The refused cases rely on this, as they
        // expect neither a set nor a stored row afterwards.
        s.theme->setLightCustomTheme(std::nullopt);
        s.theme->setNightCustomTheme(std::nullopt);
        EditCustomThemeCtrl editor;
        editor.open(argument);
        // With no set to edit, the editor shows the text of an empty one, so the user sees the
        // keys that can be filled in.
        QCOMPARE(editor.themeStr(), MyThemeCustom_c().toViewString());
        // save answers with an error text; an empty answer means that the set was stored.
        const QString error = editor.save(text);
        QCOMPARE(error.isEmpty(), saved);
        const auto &set = s.theme->lightCustomTheme();
        const auto color = set ? set->color(MyThemeCustom_c::textMainColor) : std::nullopt;
        // A missing set or colour becomes an empty text, which is how the data rows write "none".
        QCOMPARE(MyParse_c::parseColor2String(color).value_or(QString()), mainColor);
        if (!saved) {
            QVERIFY(!set && !s.theme->nightCustomTheme());
            QCOMPARE(row(ThemeStore::rowLightCustomTheme), std::nullopt);
            return;
        }
        // The editor shows the stored set: thirteen keys, one per line, unknown keys gone.
        QCOMPARE(editor.themeStr().count(u'\n'), 14);
        QCOMPARE(MyPopup::instance()->text(), QString("保存成功"));
        // Picks the row by the side the editor reports, so the case without an argument also
        // proves that it wrote to the light side's row.
        QVERIFY(row(editor.isLight() ? ThemeStore::rowLightCustomTheme : ThemeStore::rowNightCustomTheme));
        if (!mainColor.isEmpty())
            QVERIFY(editor.themeStr().contains(QString("\"textMainColor\" : \"%1\"").arg(mainColor)));
    }

    void editorRestoresDefault()
    {
        EditCustomThemeCtrl editor;
        // Takes its argument from the theme page's own controller, so the test also covers what
        // that page hands over.
        editor.open(ThemeSettingCtrl().editCustomArg(true));
        // A key that is not known does not refuse the save, unlike a value of the wrong kind; it
        // is dropped, and the rest is stored.
        QVERIFY(editor.save(R"({"textMainColor":"#66ccff","unknown":"x"})").isEmpty());
        QVERIFY(!editor.themeStr().contains("unknown"));
        // The argument is built anew from the stored set, so the colour found below has made the
        // way through the store and back.
        editor.open(ThemeSettingCtrl().editCustomArg(true));
        QVERIFY(editor.themeStr().contains("#ff66ccff"));
        QVERIFY(editor.restoreDefault().isEmpty());
        QCOMPARE(s.theme->lightCustomTheme(), std::optional(MyThemeCustom_c()));   // thirteen nulls, row kept
        // After a restore the row remains and holds the text of an empty set. That differs from
        // clearing the theme with nullopt, after which editorSaves finds no row.
        QCOMPARE(row(ThemeStore::rowLightCustomTheme), std::optional(MyThemeCustom_c().toString()));
        QCOMPARE(editor.themeStr(), MyThemeCustom_c().toViewString());
        // The night side with no set starts from an empty set.
        s.theme->setNightCustomTheme(std::nullopt);
        editor.open(ThemeSettingCtrl().editCustomArg(false));
        QVERIFY(!editor.isLight());
        QCOMPARE(editor.themeStr(), MyThemeCustom_c().toViewString());
    }
};

// No window is opened in these tests, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSettingPages)
#include "tst_settingpages.moc"
