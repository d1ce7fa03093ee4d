/*
 * Runs the theme and setting stores over a real database, with the desktop's colour-scheme and
 * screen-saver services played by two objects in this process. The set-up publishes those
 * services, then registers the database and the setting store, in that order, because the later
 * parts reach the database through the global registry. Restore tests write a raw row, let a new
 * store load it, and check both the value in memory and the text left in the row. Other tests
 * drive a store through its setters, a replaced clock or D-Bus signals. Rows are cleared before
 * each test and data row, but the registered setting store lives on, so a test that changes it
 * puts it back.
 */
#include "../database/DbTestSupport.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyColorScheme.h"
#include "MyPopup.h"
#include "MyKeepAwake.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"
#include "ThemeStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

// The desktop portal's Settings and the screen saver, served from this process on the test's own
// session bus.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // What Read answers. In these tests 1 gives the dark side and 0 the light one.
    uint scheme = 1;
public slots:
    // The reply is a variant holding a second variant that holds the number, so a reader has to
    // unwrap twice. The SettingChanged signals sent further down wrap the value once. Namespace
    // and key are ignored: any question gets the scheme.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        Q_UNUSED(nameSpace);
        Q_UNUSED(key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

// Stands in for the screen saver and records which locks are out, so the tests can count calls by
// looking at the list.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // One entry per Inhibit not yet released.
    QList<uint> held;
public slots:
    // The cookie is the same for each call. A second Inhibit would therefore show as {42, 42},
    // which is how the tests notice that a lock was taken twice.
    uint Inhibit(const QString &app, const QString &reason)
    {
        Q_UNUSED(app);
        Q_UNUSED(reason);
        held.append(42);
        return 42;
    }
    void UnInhibit(uint cookie) { held.removeAll(cookie); }
};

class TestThemeStore : public QObject {
    Q_OBJECT

    bool m_bus = false;
    // A member, so that the object outlives the individual tests: it stays registered on the bus
    // for the whole run.
    FakePortal m_portal;
    FakeScreenSaver m_saver;
    // The registered instance, shared by the tests that use it. Tests of loading and of setters
    // build their own SettingStore instead.
    SettingStore *m_setting = nullptr;
    std::unique_ptr<LogCapture> m_log;   // from the start: the fallback is logged once per run

    static SingletionDBManager &rows() { return *GlobalStore::database_s()->singletion; }
    // Asks for a single id and takes the first answer; an absent row gives an empty optional,
    // which is distinct from a row with empty text.
    static std::optional<QString> row(qint64 id) { return dbWait(rows().getValues(QList<qint64>{id})).value(0); }
    static void clearRows() { dbWait(GlobalStore::database_s()->clearDataBase()); }

    // Builds a store as at program start. The clock and the system's dark flag are replaced before
    // initDo, because loading already picks the active theme from them. The defaults, noon and a
    // light system, give the light side when the store follows either one.
    static std::unique_ptr<ThemeStore> restored(QTime now = QTime(12, 0), bool systemDark = false)
    {
        auto store = std::make_unique<ThemeStore>();
        // Captured by value: the lambda outlives this function's parameters.
        store->setClock([now] { return now; });
        store->setSystemDarkSource([systemDark] { return systemDark; });
        dbWait(store->initDo());
        return store;
    }

    // Turns different getters into text, so one table of strings can cover values of many types.
    // An unknown name gives "?", which no row expects, so a misspelt name fails. Reals go through
    // QString::number, hence "1" for a scale of 1.0 and "0.1" for a margin.
    static QString field(ThemeStore &s, const QString &name)
    {
        if (name == u"useModel") return QString::number(s.useModelInt());
        if (name == u"index") return QString::number(s.indexInt());
        if (name == u"lightIndex") return QString::number(s.lightIndexInt());
        if (name == u"nightIndex") return QString::number(s.nightIndexInt());
        if (name == u"lightTime") return QString::number(s.lightTimeMinutes());
        if (name == u"left") return QString::number(s.windowPadding().left);
        if (name == u"windowScan") return QString::number(s.windowScan());
        if (name == u"dimming") return s.enableNightImageForegroundColor() ? QStringLiteral("true") : QStringLiteral("false");
        // No custom theme at all and a theme without a main colour both read as "none".
        if (name == u"customMain") return MyParse_c::parseColor2String(s.lightCustomTheme() ? s.lightCustomTheme()->color(MyThemeCustom_c::textMainColor) : std::nullopt).value_or(QStringLiteral("none"));
        if (name == u"statusFont") return QString::number(s.lyricStatuBarStyle().fontSize);
        // The enumerator's value, which is one less than the stored code: row text "3" shows here
        // as "2".
        if (name == u"overlay") return QString::number(int(s.lyricOverlayType()));
        return QStringLiteral("?");
    }

private slots:
    void initTestCase()
    {
        // Must come before anything that can log, since a later test searches this capture for a
        // message from anywhere in the run.
        m_log = std::make_unique<LogCapture>(MyLogLevel::Info);
        // With the variable set, the fakes stay unpublished and the tests take their branches for
        // a desktop without these services.
        m_bus = !qEnvironmentVariableIsSet("TESSELO_NO_BUS");
        if (m_bus) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            // A skip in initTestCase skips the whole class.
            if (!bus.isConnected())
                QSKIP("no session bus");
            // The object goes up before the name below, so a caller that sees the service appear
            // also finds the object behind it.
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
        auto *database = MyStoreRegistry::put(new DataBaseStore());
        // Waited for here, because every test starts by clearing the database.
        dbWait(database->initDataBase());
        m_setting = MyStoreRegistry::put(new SettingStore());
    }
    // Runs before each data row too, so a row's leftovers can't reach the next one.
    void init() { clearRows(); }

    // The last column is what the row must hold after loading: "=" for the text unchanged, a text
    // for a rewrite, and "" where restoreRows has its own check. Several stored codes are one
    // above the enumerator shown by field(): use model "2" is value 1, light theme "7" is value 6.
    void restoreRows_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rewritten");   // "=" keeps the stored text
        // Id 0 means that no row is written, as on a first start.
        QTest::addRow("no use model: follow the system") << 0LL << "" << "useModel" << "2" << "";
        // An unknown model is replaced in the row as well: 9 becomes "3", follow the system.
        QTest::addRow("unknown use model") << 1210000LL << "9" << "useModel" << "2" << "3";
        QTest::addRow("night model") << 1210000LL << "2" << "index" << "1" << "2";
        // A code not accepted for the light side leaves the default theme active and the stored
        // text alone.
        QTest::addRow("light theme code 6") << 1210001LL << "6" << "lightIndex" << "0" << "=";
        QTest::addRow("light theme of the night side ignored") << 1210001LL << "1" << "lightIndex" << "0" << "=";
        QTest::addRow("light theme 7") << 1210001LL << "7" << "lightIndex" << "6" << "=";
        QTest::addRow("night theme 8") << 1210002LL << "8" << "nightIndex" << "7" << "=";
        // Minutes since midnight: 20 * 60 = 1200.
        QTest::addRow("light time 20:00") << 1210014LL << "1200" << "lightTime" << "1200" << "=";
        // "7:00" is no number, so the default of 420 minutes, 07:00, holds.
        QTest::addRow("light time not a number") << 1210014LL << "7:00" << "lightTime" << "420" << "=";
        // The integers are accepted, and the row is then normalised to reals.
        QTest::addRow("margins with integers") << 1210019LL << R"({"top":0,"bottom":0,"left":0.1,"right":0.1})" << "left" << "0.1"
                                               << R"({"top":0.0,"bottom":0.0,"left":0.1,"right":0.1})";
        QTest::addRow("scale not a number") << 1210020LL << "abc" << "windowScan" << "1" << "=";
        QTest::addRow("scale 1.5") << 1210020LL << "1.5" << "windowScan" << "1.5" << "=";
        QTest::addRow("no dimming") << 1210016LL << "false" << "dimming" << "false" << "false";
        QTest::addRow("custom colours") << 1210023LL << R"({"textMainColor":"#11223344"})" << "customMain" << "#11223344" << "";
        // Unreadable custom colours stay in the row as they are, whereas the unreadable status-bar
        // style in the next row is overwritten with the default's text.
        QTest::addRow("unreadable custom colours") << 1210023LL << "{" << "customMain" << "none" << "=";
        QTest::addRow("unreadable status-bar style") << 1210011LL << "{" << "statusFont" << "36" << MyLyricStatuBarStyle_c().toString();
        QTest::addRow("overlay kind 3") << 1210010LL << "3" << "overlay" << "2" << "3";
        // Out of range, so the default kind 0 is used and the text is kept.
        QTest::addRow("overlay kind 4") << 1210010LL << "4" << "overlay" << "0" << "=";
    }
    void restoreRows()
    {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, rewritten);
        if (id != 0)
            dbWait(rows().setValue(id, text));
        auto store = restored();
        QCOMPARE(field(*store, name), value);
        // Loading writes the chosen default on its own: the row that was absent now says "3".
        if (id == 0) {
            QCOMPARE(row(ThemeStore::rowUseModel), std::optional<QString>(QStringLiteral("3")));
        } else if (!rewritten.isEmpty()) {
            QCOMPARE(row(id), std::optional<QString>(rewritten == u"=" ? text : rewritten));
        } else if (name == u"customMain") {
            // The short stored object was rewritten with its full key list, so its start is enough
            // to recognise it.
            QVERIFY(row(id)->startsWith(QStringLiteral("{\"btnContentColor\":null")));
        }
    }

    // The light span includes its first minute and excludes its last: with 07:00 and 18:00, 07:00
    // is day and 18:00 is night. When light starts later than night the span runs over midnight,
    // so with 20:00 and 08:00 both 21:00 and 07:59 are day. With equal times, that minute is
    // night.
    void clockRule_data()
    {
        QTest::addColumn<QTime>("light");
        QTest::addColumn<QTime>("night");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("isNight");
        QTest::addRow("06:59") << QTime(7, 0) << QTime(18, 0) << QTime(6, 59) << true;
        QTest::addRow("07:00") << QTime(7, 0) << QTime(18, 0) << QTime(7, 0) << false;
        QTest::addRow("17:59") << QTime(7, 0) << QTime(18, 0) << QTime(17, 59) << false;
        QTest::addRow("18:00") << QTime(7, 0) << QTime(18, 0) << QTime(18, 0) << true;
        QTest::addRow("reversed 21:00") << QTime(20, 0) << QTime(8, 0) << QTime(21, 0) << false;
        QTest::addRow("reversed 07:59") << QTime(20, 0) << QTime(8, 0) << QTime(7, 59) << false;
        QTest::addRow("reversed 08:00") << QTime(20, 0) << QTime(8, 0) << QTime(8, 0) << true;
        QTest::addRow("reversed 19:59") << QTime(20, 0) << QTime(8, 0) << QTime(19, 59) << true;
        QTest::addRow("same time") << QTime(9, 0) << QTime(9, 0) << QTime(9, 0) << true;
    }
    void clockRule()
    {
        QFETCH(QTime, light);
        QFETCH(QTime, night);
        QFETCH(QTime, now);
        QFETCH(bool, isNight);
        // The rule is static and takes the time as an argument, so it needs neither a store nor a
        // clock.
        QCOMPARE(ThemeStoreBase::isNightAt({light.hour(), light.minute()}, {night.hour(), night.minute()}, now), isNight);
    }

    // The clock model keeps a manual switch until the clock model or a theme is chosen again.
    void clockFollowerAndManualSwitch()
    {
        // Declared before the store and captured by reference: assigning it moves the store's
        // clock, and it outlives the store that reads it.
        QTime now(12, 0);
        ThemeStore store;
        store.setClock([&now] { return now; });
        // The model applies at once. At noon, with the default hours, that is the light theme,
        // before any tick.
        store.setUseModel(MyThemeUseModel_e::followTime);
        QVERIFY(store.followTimerActive());
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);
        now = QTime(19, 0);
        // The tick is called by hand, so the test doesn't wait for the real timer.
        store.followTimerTick();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        store.toggleNight();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);
        // At 19:00 the clock alone would choose night again; the manual switch has to win over it.
        store.followTimerTick();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);   // the user's choice stays
        QVERIFY(store.setNightIndex(MyThemeIndex_e::GlassNight));
        QCOMPARE(store.index(), MyThemeIndex_e::GlassNight);     // choosing a theme clears it
        // The stored code for GlassNight. The row is read right after the setter, without an
        // explicit wait for the write.
        QCOMPARE(row(ThemeStore::rowNightIndex), std::optional<QString>(QStringLiteral("8")));
        store.setUseModel(MyThemeUseModel_e::Light);
        QVERIFY(!store.followTimerActive());
        // The wrong side is refused and nothing is written.
        QVERIFY(!store.setLightIndex(MyThemeIndex_e::tesseloNight));
        QCOMPARE(store.lightIndex(), MyThemeIndex_e::tesseloLight);
        // init() emptied the table, so an absent row proves that the refused theme was not stored.
        QVERIFY(!row(ThemeStore::rowLightIndex));
    }

    // A theme applies at once: a new record, the toast style, a rebuild notification.
    void applyingATheme()
    {
        ThemeStore store;
        QSignalSpy changed(&store, &ThemeStore::mythemeChanged);
        // Kept to compare identity, not content: applying the same theme again must still produce
        // another record.
        const MyTheme_c before = store.mytheme();
        store.setIndex(MyThemeIndex_e::tesseloLight);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!store.mytheme().isSameRecord(before));   // rebuilt even when already active
        store.setIndex(MyThemeIndex_e::NormalNight);
        QCOMPARE(MyPopup::instance()->style(), MyPopup::Style::Dark);
        QCOMPARE(store.backgroundColor(), QColor(Qt::black));
        // Dimming only while a night theme is active and it is on.
        QVERIFY(store.imageForegroundColor());
        store.setEnableNightImageForegroundColor(false, false);
        QVERIFY(!store.imageForegroundColor());
        store.setEnableNightImageForegroundColor(true, false);
        // The switch is on again here, so it is the light theme that removes the dimming.
        store.setIndex(MyThemeIndex_e::NormalLight);
        QVERIFY(!store.imageForegroundColor());
        // Margins take their share of the window.
        store.setWindowSize(QSizeF(1000, 500));
        // The last two values are the horizontal sides: the width becomes 1000 * (1 - 0.1 - 0.1) =
        // 800. The height stays 500, which makes it the shorter line.
        store.setWindowPadding(MyPadding_c{0, 0, 0.1, 0.1}, false);
        QCOMPARE(store.viewWidth(), 800.0);
        QCOMPARE(store.viewMinLine(), 500.0);
    }

    void followingTheSystem()
    {
        MyColorScheme *scheme = MyColorScheme::instance();
        // Set before refresh(), which asks the portal for it.
        m_portal.scheme = 1;
        // The scheme object is shared by the process, so it is refreshed explicitly instead of
        // relying on what an earlier test left in it.
        const bool dark = dbWait(scheme->refresh());
        if (!m_bus) {
            // No portal: the palette decides, and the fallback is logged.
            QVERIFY(!scheme->fromPortal());
            QVERIFY(m_log->contains(QStringLiteral("no colour scheme from the desktop portal")));
            return;
        }
        QVERIFY(scheme->fromPortal());
        QVERIFY(dark);
        ThemeStore store;
        // This store has no replaced dark source, so it takes the side from the shared scheme just
        // refreshed.
        store.setUseModel(MyThemeUseModel_e::followSystem);
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        // Every report applies the theme again, even an unchanged one; a light one switches.
        QSignalSpy changed(&store, &ThemeStore::mythemeChanged);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The arguments are namespace, key and value, the value as an unsigned number in one
        // variant.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(1)));
        QDBusConnection::sessionBus().send(signal);
        QVERIFY(changed.wait(5000));
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(0)));
        QDBusConnection::sessionBus().send(signal);
        // The signal comes back through the bus and the event loop, so the result is polled for.
        QTRY_COMPARE_WITH_TIMEOUT(store.index(), MyThemeIndex_e::tesseloLight, 5000);
        // Another model stops following.
        store.setUseModel(MyThemeUseModel_e::Night);
        changed.clear();
        // Sends the light report a second time; a store that still followed would switch to the
        // light theme.
        QDBusConnection::sessionBus().send(signal);
        // There is no event to wait for when nothing should happen, so the report gets a fixed
        // time to arrive.
        QTest::qWait(300);
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
    }

    void keepScreenOn()
    {
        dbWait(m_setting->setWakelock(true));
        // Without the service no lock can be had: the setting falls back to off, and the row says
        // so too, although true was asked for.
        if (!m_bus) {
            QVERIFY(!m_setting->isWakelock());
            QCOMPARE(row(SettingStore::wakelockRow), std::optional<QString>(QStringLiteral("false")));
            return;
        }
        QVERIFY(m_setting->isWakelock());
        QCOMPARE(m_saver.held, QList<uint>{42});
        QCOMPARE(row(SettingStore::wakelockRow), std::optional<QString>(QStringLiteral("true")));
        dbWait(m_setting->setWakelock(false));
        QVERIFY(!m_setting->isWakelock());
        QVERIFY(m_saver.held.isEmpty());

        // A video view and the setting share the program's one lock: one Inhibit, released when
        // the last of them lets go.
        MyKeepAwake *lock = MyKeepAwake::instance();
        {
            // Lives in this block so that its destruction, not a call, gives up the hold.
            QObject video;
            lock->hold(&video, true);
            // Taking the lock is asynchronous, so the cookie is polled for. Until it is there, the
            // setting below would not be joining a lock already held.
            QTRY_COMPARE(lock->cookie(), 42u);
            dbWait(m_setting->setWakelock(true));
            QVERIFY(m_setting->isWakelock());
            // Still one entry: the setting joined the lock and made no second Inhibit.
            QCOMPARE(m_saver.held, QList<uint>{42});
            dbWait(m_setting->setWakelock(false));
            QVERIFY(!m_setting->isWakelock());   // the video still holds, but not for the setting
            QCOMPARE(m_saver.held, QList<uint>{42});
        }   // a destroyed view lets go
        QTRY_VERIFY(m_saver.held.isEmpty());
        // Cookie 0 stands for no lock held.
        QTRY_COMPARE(lock->cookie(), 0u);
    }

    void weatherFollowsTheSide()
    {
        // The weather type is chosen from the theme's side under this background type, so it is
        // set before the store exists.
        m_setting->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::WeatherAuto);
        ThemeStore store;
        // A fixed seed makes the picks repeat from run to run.
        QRandomGenerator random(7);
        store.setRandom(&random);
        // Twenty rounds, light on even and night on odd, because a single random pick could land
        // on the right side by chance.
        for (int i = 0; i < 20; ++i) {
            store.setIndex(i % 2 ? MyThemeIndex_e::SimplicityNight : MyThemeIndex_e::GlassLight);
            QTRY_VERIFY(store.weatherType().has_value());
            // Relies on the order of the enum: the night kinds begin at heavyRainy, so inserting a
            // value in the wrong half would break this test.
            const bool nightKind = int(*store.weatherType()) >= int(MyWeatherType_e::heavyRainy);
            QCOMPARE(nightKind, i % 2 == 1);
        }
        // The setting store is shared with the tests that follow.
        m_setting->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::GradientColor);
    }

    // Unusable texts are treated in two ways: some rows are left as stored while a default is used
    // in memory (animation 25, tab 5), others are rewritten (click 7 to "1", offline x to
    // "false").
    void settingRows_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rewritten");
        QTest::addRow("animation 25 ignored") << 1200006LL << "25" << "25";
        QTest::addRow("animation 20") << 1200006LL << "20" << "20";
        QTest::addRow("click 7") << 1200014LL << "7" << "1";
        QTest::addRow("click 2") << 1200014LL << "2" << "2";
        // The stored 4 is rewritten as 3, and both stand for WeatherAuto in memory.
        QTest::addRow("background 4") << 12000025LL << "4" << "3";
        QTest::addRow("background 9") << 12000025LL << "9" << "9";
        QTest::addRow("layout 10") << 1300003LL << "10" << "10";
        QTest::addRow("immersion type 4") << 12000023LL << "4" << "4";
        QTest::addRow("offline x") << 12000027LL << "x" << "false";
        QTest::addRow("tab 5 ignored") << 1300000LL << "5" << "5";
    }
    void settingRows()
    {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QFETCH(QString, rewritten);
        dbWait(rows().setValue(id, text));
        // A store of its own, so loading odd values doesn't disturb the registered one.
        SettingStore store;
        dbWait(store.initDo());
        QCOMPARE(row(id), std::optional<QString>(rewritten));
        // Code 20 is Low; the unknown 25 leaves Height in force.
        if (id == 1200006)
            QCOMPARE(store.useAnimatedLevel(), text == u"20" ? MyAnimatedLevel_e::Low : MyAnimatedLevel_e::Height);
        if (id == 12000025 && text == u"4")
            QCOMPARE(store.musicWarpBackgroundType(), MusicWarpBackgroundType_e::WeatherAuto);
        if (id == 1300000)
            QCOMPARE(store.musicWarpTabIndex(), 0);
        // Loading writes the version row whichever row was under test.
        QCOMPARE(row(SettingStore::lastVersionRow), std::optional<QString>(QStringLiteral("800")));
    }

    void settingSetters()
    {
        SettingStore store;
        const bool wave = store.enableIconWave();
        // Called without an argument it flips the value, so the test compares with the state
        // before and not with a fixed one.
        store.setEnable_icon_wave();
        QCOMPARE(store.enableIconWave(), !wave);
        QCOMPARE(row(SettingStore::iconWaveRow), std::optional<QString>(!wave ? QStringLiteral("true") : QStringLiteral("false")));
        store.setStartPageName(QStringLiteral("/musicWarp"));
        QCOMPARE(row(SettingStore::startPageRow), std::optional<QString>(QStringLiteral("/musicWarp")));
        store.setStartPageName(std::nullopt);
        // Clearing the start page removes the row instead of storing an empty text.
        QVERIFY(!row(SettingStore::startPageRow));
        QVERIFY(dbWait(store.requestPermission(MySystemPermission_e::SystemStorage)));
    }

    // A level animates when the configured code is at least the one asked for: 40 covers 20, while
    // 10 and -1 do not. Undefined asking for Undefined compares -1 with -1 and so passes.
    void animationLevels_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("animates");
        QTest::addRow("Low asks Low") << 20 << 20 << true;
        QTest::addRow("Height asks Low") << 40 << 20 << true;
        QTest::addRow("Disable asks Low") << 10 << 20 << false;
        QTest::addRow("Undefined asks Low") << -1 << 20 << false;
        QTest::addRow("Undefined asks Undefined") << -1 << -1 << true;
    }
    void animationLevels()
    {
        QFETCH(int, configured);
        QFETCH(int, asked);
        QFETCH(bool, animates);
        SettingStore store;
        // fromCode gives an optional that is dereferenced unchecked, so the table may hold valid
        // codes only.
        store.setUseAnimatedLevel(*MyAnimatedLevel_c::fromCode(configured), false);
        QCOMPARE(store.isUseAnimated(*MyAnimatedLevel_c::fromCode(asked)), animates);
    }
};

QTEST_GUILESS_MAIN(TestThemeStore)
#include "tst_themestore.moc"
