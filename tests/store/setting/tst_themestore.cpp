/*
 * Checks how theme and program settings are restored from single-value database rows and written
 * back, and how the active theme reacts to the clock, the desktop's colour scheme and the cover of
 * the current song. initTestCase() makes one database and one registered settings store for the
 * whole run; init() clears the rows before each test, and most tests then build a store of their
 * own. With TESSELO_NO_BUS set, the D-Bus fakes are not registered, and the tests that need them
 * check the fallback instead. Cover loading is held back by CoverGates, so a test decides in which
 * order covers arrive.
 */
#include "DbTestSupport.h"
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
#include <QCoroSignal>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

// The desktop portal's Settings and the screen saver, served from this process on the test's own
// session bus.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The portal's value for color-scheme: 1 asks for dark, 0 states no preference and ends up
    // light here. It is looked at only when Read is called; changing it sends no signal, so a test
    // that wants one builds the message itself.
    uint scheme = 1;
public slots:
    // The value is wrapped in a second variant, as the portal's Read does, so the reader has to
    // unwrap it twice. Neither argument is looked at, so any key gets the same answer.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        Q_UNUSED(nameSpace);
        Q_UNUSED(key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Holds one entry for each Inhibit that has not been released. A second call while the first
    // is active would show as two entries, which is how the tests notice a lock taken twice.
    QList<uint> held;
public slots:
    uint Inhibit(const QString &app, const QString &reason)
    {
        Q_UNUSED(app);
        Q_UNUSED(reason);
        held.append(42);
        return 42;
    }
    // Every Inhibit hands out the same cookie, so one release drops all entries with it. A cookie
    // that is not held changes nothing.
    void UnInhibit(uint cookie) { held.removeAll(cookie); }
};

// Covers that arrive when the test says so: each cover's value names a colour, and the cover is a
// picture of that colour once its gate opens.
class CoverGates : public QObject {
    Q_OBJECT
public:
    // One shared object, made on first use, because load() is handed over as a plain static
    // function and has no object of its own to find the gates through.
    static CoverGates &instance()
    {
        static CoverGates gates;
        return gates;
    }
    // The cover is taken by value, so it lives in the coroutine's frame while the coroutine is
    // suspended and does not depend on the caller's argument.
    static QCoro::Task<QImage> load(MySrcImage_c cover)
    {
        const QString name = cover.src;
        // opened() does not say which gate it was, so each release wakes every waiting cover, and
        // each looks for its own name again before going on. A name released earlier passes
        // without waiting.
        while (!instance().open.contains(name))
            co_await qCoro(&instance(), &CoverGates::opened);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(QColor(name));
        co_return image;
    }
    void release(const QString &name)
    {
        // The name goes in before the signal, because a woken coroutine checks the set at once.
        // The other way round it would not find its name and would wait for a signal that may
        // never come.
        open.insert(name);
        emit opened();
    }
    // Names are never taken out, so a gate stays open for the rest of the run. A step that needs a
    // cover to be late has to use a colour that was not released before.
    QSet<QString> open;
signals:
    void opened();
};

class TestThemeStore : public QObject {
    Q_OBJECT

    bool m_bus = false;
    // Both fakes are members, so they live as long as the test object and the bus never calls an
    // object that is gone.
    FakePortal m_portal;
    FakeScreenSaver m_saver;
    // The registered settings store, shared by the tests that need it. Its values in memory
    // survive from one test to the next, unlike the rows.
    SettingStore *m_setting = nullptr;
    std::unique_ptr<LogCapture> m_log;   // from the start: the fallback is logged once per run

    // Goes through GlobalStore, so it works only once initTestCase() has registered the database.
    static SingletionDBManager &rows() { return *GlobalStore::database_s()->singletion; }
    // nullopt means there is no such row, which differs from a row with empty text. Several tests
    // depend on that difference.
    static std::optional<QString> row(qint64 id) { return dbWait(rows().getValues(QList<qint64>{id})).value(0); }
    static void clearRows() { dbWait(GlobalStore::database_s()->clearDataBase()); }

    static std::unique_ptr<ThemeStore> restored(QTime now = QTime(12, 0), bool systemDark = false)
    {
        auto store = std::make_unique<ThemeStore>();
        // The clock and the dark-mode source are set before initDo(), because restoring already
        // chooses the active theme. The defaults, noon and a light desktop, keep the result
        // independent of the machine. Both lambdas capture by value, as the parameters are gone
        // when the store is used later.
        store->setClock([now] { return now; });
        store->setSystemDarkSource([systemDark] { return systemDark; });
        dbWait(store->initDo());
        return store;
    }

    static QString field(ThemeStore &s, const QString &name)
    {
        // Turns fields of different types into text, so that one table can cover them all. An
        // unknown name gives "?", which no row expects, so a mistyped name fails instead of
        // passing unseen.
        if (name == u"useModel") return QString::number(s.useModelInt());
        if (name == u"index") return QString::number(s.indexInt());
        if (name == u"lightIndex") return QString::number(s.lightIndexInt());
        if (name == u"nightIndex") return QString::number(s.nightIndexInt());
        if (name == u"lightTime") return QString::number(s.lightTimeMinutes());
        if (name == u"left") return QString::number(s.windowPadding().left);
        if (name == u"windowScan") return QString::number(s.windowScan());
        if (name == u"dimming") return s.enableNightImageForegroundColor() ? QStringLiteral("true") : QStringLiteral("false");
        // "none" covers two cases: there is no custom theme at all, or there is one that leaves
        // this colour unset.
        if (name == u"customMain") return MyParse_c::parseColor2String(s.lightCustomTheme() ? s.lightCustomTheme()->color(MyThemeCustom_c::textMainColor) : std::nullopt).value_or(QStringLiteral("none"));
        if (name == u"statusFont") return QString::number(s.lyricStatuBarStyle().fontSize);
        if (name == u"overlay") return QString::number(int(s.lyricOverlayType()));
        if (name == u"nightTime") return QString::number(s.nightTimeMinutes());
        if (name == u"listLead") return s.enableListLeadSvgColorFun() ? QStringLiteral("true") : QStringLiteral("false");
        if (name == u"desktopFont") return QString::number(s.lyricDesktopStyle().fontSize);
        if (name == u"barrageFont") return QString::number(s.lyricBarrageStyle().fontSize);
        if (name == u"scrollFont") return QString::number(s.lyricScrollStyle().fontSize);
        if (name == u"lightImg") return s.lightBackgroundImg().img ? s.lightBackgroundImg().img->src : QStringLiteral("none");
        if (name == u"nightWarpImg") return s.nightBackgroundImg().musicWarpImg ? s.nightBackgroundImg().musicWarpImg->src : QStringLiteral("none");
        if (name == u"customNightMain") return MyParse_c::parseColor2String(s.nightCustomTheme() ? s.nightCustomTheme()->color(MyThemeCustom_c::textMainColor) : std::nullopt).value_or(QStringLiteral("none"));
        return QStringLiteral("?");
    }

private slots:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>(MyLogLevel::Info);
        // The variable counts as soon as it is set, even to an empty text.
        m_bus = !qEnvironmentVariableIsSet("TESSELO_NO_BUS");
        if (m_bus) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            // A skip here skips every test of the class, not just this function.
            if (!bus.isConnected())
                QSKIP("no session bus");
            // Each object is registered before its service name, so whoever sees the name appear
            // can already call it. Claiming a name fails if something else on the bus owns it, so
            // the test needs a bus without a running portal or screen saver.
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
        // The database is registered and ready before the settings store is created, and both stay
        // registered for the whole run.
        auto *database = MyStoreRegistry::put(new DataBaseStore());
        dbWait(database->initDataBase());
        m_setting = MyStoreRegistry::put(new SettingStore());
    }
    // Only the rows are cleared. What m_setting holds in memory carries over, which is why
    // keepScreenOn() and weatherFollowsTheSide() set their values again before they end.
    void init() { clearRows(); }

    void restoreRows_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rewritten");   // "=" keeps the stored text
        QTest::addColumn<QString>("logged");      // a severe entry the text must cause, or empty
        // The id 0 stands for "store nothing". The field is a position in the enumeration while
        // the row holds a code that is one higher, so following the system is position 2 and is
        // written as 3.
        QTest::addRow("no use model: follow the system") << 0LL << "" << "useModel" << "2" << "" << "";
        // An unknown code falls back to following the system, and the fallback is written over the
        // stored 9.
        QTest::addRow("unknown use model") << 1210000LL << "9" << "useModel" << "2" << "3" << "";
        QTest::addRow("night model") << 1210000LL << "2" << "index" << "1" << "2" << "";
        // A code that is refused for this side leaves the default theme at position 0 and the row
        // as it was, unlike the use model, which is corrected in the database.
        QTest::addRow("light theme code 6") << 1210001LL << "6" << "lightIndex" << "0" << "=" << "";
        QTest::addRow("light theme of the night side ignored") << 1210001LL << "1" << "lightIndex" << "0" << "=" << "";
        // Theme codes are also one above the position, so 7 restores position 6 and, for the night
        // side, 8 restores position 7.
        QTest::addRow("light theme 7") << 1210001LL << "7" << "lightIndex" << "6" << "=" << "";
        QTest::addRow("night theme 8") << 1210002LL << "8" << "nightIndex" << "7" << "=" << "";
        // Times are minutes after midnight: 20 * 60 = 1200.
        QTest::addRow("light time 20:00") << 1210014LL << "1200" << "lightTime" << "1200" << "=" << "";
        // A clock text is not a number, so the default 420 applies, which is 7 * 60 or 07:00. The
        // row keeps its text.
        QTest::addRow("light time not a number") << 1210014LL << "7:00" << "lightTime" << "420" << "=" << "";
        // Integers are accepted when read but written back as floating-point numbers, so the 0 in
        // the row turns into 0.0.
        QTest::addRow("margins with integers") << 1210019LL << R"({"top":0,"bottom":0,"left":0.1,"right":0.1})" << "left" << "0.1"
                                               << R"({"top":0.0,"bottom":0.0,"left":0.1,"right":0.1})" << "";
        QTest::addRow("scale not a number") << 1210020LL << "abc" << "windowScan" << "1" << "=" << "";
        QTest::addRow("scale 1.5") << 1210020LL << "1.5" << "windowScan" << "1.5" << "=" << "";
        QTest::addRow("no dimming") << 1210016LL << "false" << "dimming" << "false" << "false" << "";
        // The empty "rewritten" column leaves the row to the prefix check at the end of
        // restoreRows(), as the full text with all its keys would be too long to list here.
        QTest::addRow("custom colours") << 1210023LL << R"({"textMainColor":"#11223344"})" << "customMain" << "#11223344" << "" << "";
        QTest::addRow("unreadable custom colours") << 1210023LL << "{" << "customMain" << "none" << "=" << "json 解析错误";
        // A style that can't be read is replaced by the default one in the row as well. Custom
        // colours and pictures that can't be read stay in the database untouched.
        QTest::addRow("unreadable status-bar style") << 1210011LL << "{" << "statusFont" << "36" << MyLyricStatuBarStyle_c().toString() << "json 解析错误";
        QTest::addRow("overlay kind 3") << 1210010LL << "3" << "overlay" << "2" << "3" << "";
        QTest::addRow("light theme 9") << 1210001LL << "9" << "lightIndex" << "0" << "=" << "";
        QTest::addRow("night time 06:30") << 1210015LL << "390" << "nightTime" << "390" << "=" << "";
        QTest::addRow("no coloured list icons") << 1210017LL << "false" << "listLead" << "false" << "false" << "";
        QTest::addRow("unreadable desktop style") << 1210012LL << "[1]" << "desktopFont" << "51" << MyLyricDesktopStyle_c().toString()
                                                  << "json 解析错误";
        // The expected text is made by the style class itself: the stored JSON has one key, and
        // the row ends up with the complete style.
        QTest::addRow("barrage style") << 1210013LL << R"({"fontSize":40.0})" << "barrageFont" << "40"
                                       << MyLyricBarrageStyle_c::fromJsonStr(QStringLiteral(R"({"fontSize":40.0})")).toString() << "";
        QTest::addRow("scroll style read, not written") << 1210018LL << R"({"fontSize":70.0})" << "scrollFont" << "70" << "=" << "";
        QTest::addRow("light pictures") << 1210021LL << R"({"img":"/home/u/a.png","musicWarpImg":null})" << "lightImg" << "/home/u/a.png" << "=" << "";
        // The picture reader logs this text without a space and the style and colour readers log
        // theirs with one, so the two expected messages differ.
        QTest::addRow("unreadable pictures") << 1210022LL << R"({"img":3})" << "nightWarpImg" << "none" << "=" << "json解析错误";
        QTest::addRow("night custom colours") << 1210024LL << R"({"textMainColor":"#ff102030","extra":1})" << "customNightMain" << "#ff102030" << "" << "";
        // Code 4 is outside the known overlay kinds. The field falls back to position 0 while the
        // row keeps the 4, so this fallback is not written back.
        QTest::addRow("overlay kind 4") << 1210010LL << "4" << "overlay" << "0" << "=" << "";
    }
    void restoreRows()
    {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, rewritten);
        QFETCH(QString, logged);
        if (id != 0)
            dbWait(rows().setValue(id, text));
        // The capture starts after the row is stored, so only messages from restoring it are
        // counted.
        LogCapture log(MyLogLevel::Severe);
        auto store = restored();
        QCOMPARE(field(*store, name), value);
        // An empty "logged" column makes no claim about the log; it does not mean that nothing was
        // logged.
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
        if (id == 0) {
            // Starting without a row is not passive: the chosen default is written, so the next
            // start finds code 3.
            QCOMPARE(row(ThemeStore::rowUseModel), std::optional<QString>(QStringLiteral("3")));
        } else if (!rewritten.isEmpty()) {
            QCOMPARE(row(id), std::optional<QString>(rewritten == u"=" ? text : rewritten));
        } else if (name == u"customMain" || name == u"customNightMain") {
            // Rewritten in full: every key, unknown keys dropped.
            QVERIFY(row(id)->startsWith(QStringLiteral("{\"btnContentColor\":null")));
            QVERIFY(!row(id)->contains(QStringLiteral("extra")));
        }
    }

    void clockRule_data()
    {
        QTest::addColumn<QTime>("light");
        QTest::addColumn<QTime>("night");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("isNight");
        // The light side begins at its own minute and ends just before the night minute: 07:00 is
        // light, 17:59 still is, and 18:00 is night.
        QTest::addRow("06:59") << QTime(7, 0) << QTime(18, 0) << QTime(6, 59) << true;
        QTest::addRow("07:00") << QTime(7, 0) << QTime(18, 0) << QTime(7, 0) << false;
        QTest::addRow("17:59") << QTime(7, 0) << QTime(18, 0) << QTime(17, 59) << false;
        QTest::addRow("18:00") << QTime(7, 0) << QTime(18, 0) << QTime(18, 0) << true;
        // With light at 20:00 and night at 08:00 the light side runs across midnight. 21:00 and
        // 07:59 are light, while 08:00 and 19:59 are night.
        QTest::addRow("reversed 21:00") << QTime(20, 0) << QTime(8, 0) << QTime(21, 0) << false;
        QTest::addRow("reversed 07:59") << QTime(20, 0) << QTime(8, 0) << QTime(7, 59) << false;
        QTest::addRow("reversed 08:00") << QTime(20, 0) << QTime(8, 0) << QTime(8, 0) << true;
        QTest::addRow("reversed 19:59") << QTime(20, 0) << QTime(8, 0) << QTime(19, 59) << true;
        // With both times equal the night side wins at that minute.
        QTest::addRow("same time") << QTime(9, 0) << QTime(9, 0) << QTime(9, 0) << true;
    }
    void clockRule()
    {
        QFETCH(QTime, light);
        QFETCH(QTime, night);
        QFETCH(QTime, now);
        QFETCH(bool, isNight);
        QCOMPARE(ThemeStoreBase::isNightAt({light.hour(), light.minute()}, {night.hour(), night.minute()}, now), isNight);
    }

    // The clock model keeps a manual switch until the clock model or a theme is chosen again.
    void clockFollowerAndManualSwitch()
    {
        QTime now(12, 0);
        ThemeStore store;
        // The lambda holds now by reference, so assigning it later moves the store's clock. The
        // store is used without initDo() and so works with its default times.
        store.setClock([&now] { return now; });
        store.setUseModel(MyThemeUseModel_e::followTime);
        QVERIFY(store.followTimerActive());
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);
        now = QTime(19, 0);
        // The tick is called by hand, so the test does not have to wait for the real timer.
        store.followTimerTick();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        // It is still 19:00, so by the clock alone the next tick would bring the night theme back.
        // The store has to remember that the user switched by hand.
        store.toggleNight();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);
        store.followTimerTick();
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloLight);   // the user's choice stays
        QVERIFY(store.setNightIndex(MyThemeIndex_e::GlassNight));
        // Choosing a theme gives control back to the clock. At 19:00 that means the night side,
        // now with the newly chosen theme.
        QCOMPARE(store.index(), MyThemeIndex_e::GlassNight);     // choosing a theme clears it
        QCOMPARE(row(ThemeStore::rowNightIndex), std::optional<QString>(QStringLiteral("8")));
        store.setUseModel(MyThemeUseModel_e::Light);
        QVERIFY(!store.followTimerActive());
        // The wrong side is refused and nothing is written.
        QVERIFY(!store.setLightIndex(MyThemeIndex_e::tesseloNight));
        QCOMPARE(store.lightIndex(), MyThemeIndex_e::tesseloLight);
        QVERIFY(!row(ThemeStore::rowLightIndex));
    }

    // A theme applies at once: a new record, the toast style, a rebuild notification.
    void applyingATheme()
    {
        ThemeStore store;
        QSignalSpy changed(&store, &ThemeStore::mythemeChanged);
        // A copy taken before the change, which keeps the old record for comparison.
        // isSameRecord() compares identity, not content, so it shows a rebuild even where both
        // themes look alike.
        const MyTheme_c before = store.mytheme();
        store.setIndex(MyThemeIndex_e::tesseloLight);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!store.mytheme().isSameRecord(before));   // rebuilt even when already active
        store.setIndex(MyThemeIndex_e::NormalNight);
        // The toast style is global and not part of the store, so it has to be switched along with
        // the theme.
        QCOMPARE(MyPopup::instance()->style(), MyPopup::Style::Dark);
        QCOMPARE(store.backgroundColor(), QColor(Qt::black));
        // Dimming only while a night theme is active and it is on.
        QVERIFY(store.imageForegroundColor());
        // The active theme is a night one here, so only the switch itself can take the dimming
        // away. Further down the switch is on again and a light theme has the same effect.
        store.setEnableNightImageForegroundColor(false, false);
        QVERIFY(!store.imageForegroundColor());
        store.setEnableNightImageForegroundColor(true, false);
        store.setIndex(MyThemeIndex_e::NormalLight);
        QVERIFY(!store.imageForegroundColor());
        // Margins take their share of the window.
        store.setWindowSize(QSizeF(1000, 500));
        store.setWindowPadding(MyPadding_c{0, 0, 0.1, 0.1}, false);
        // The left and right margins take a tenth of the width each: 1000 * (1 - 0.1 - 0.1) = 800.
        // The shorter side is then the height, 500, which has no margins.
        QCOMPARE(store.viewWidth(), 800.0);
        QCOMPARE(store.viewMinLine(), 500.0);
    }

    void followingTheSystem()
    {
        MyColorScheme *scheme = MyColorScheme::instance();
        m_portal.scheme = 1;
        // The result is true for dark. Awaiting the refresh ensures that the portal's answer, or
        // the fallback, is in place before the branches below look at it.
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
        store.setUseModel(MyThemeUseModel_e::followSystem);
        // The refresh already reported dark, so the night theme applies as soon as the model is
        // chosen, without a further signal.
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        // Every report applies the theme again, even an unchanged one; a light one switches.
        QSignalSpy changed(&store, &ThemeStore::mythemeChanged);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The signal carries the namespace, the key and the new value. The value is wrapped in one
        // variant here, not in two as in the reply of Read.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(1)));
        QDBusConnection::sessionBus().send(signal);
        // The index was already the night theme, so only the change notification proves that the
        // unchanged report was handled.
        QVERIFY(changed.wait(5000));
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
        signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(0)));
        QDBusConnection::sessionBus().send(signal);
        // The message travels over the bus, so the switch is waited for and not checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(store.index(), MyThemeIndex_e::tesseloLight, 5000);
        // Another model stops following.
        store.setUseModel(MyThemeUseModel_e::Night);
        changed.clear();
        // The last report, the one for light, is sent again. It would move a following store to
        // the light theme, so staying at night after the wait shows that the store no longer
        // listens.
        QDBusConnection::sessionBus().send(signal);
        QTest::qWait(300);
        QCOMPARE(store.index(), MyThemeIndex_e::tesseloNight);
    }

    void keepScreenOn()
    {
        dbWait(m_setting->setWakelock(true));
        if (!m_bus) {
            // Without a screen saver to call, the lock can't be taken. The setting must not claim
            // otherwise, so both the field and the row end up false although true was asked for.
            QVERIFY(!m_setting->isWakelock());
            QCOMPARE(row(SettingStore::wakelockRow), std::optional<QString>(QStringLiteral("false")));
            return;
        }
        QVERIFY(m_setting->isWakelock());
        // Exactly one entry, so switching the setting on asked the screen saver once.
        QCOMPARE(m_saver.held, QList<uint>{42});
        QCOMPARE(row(SettingStore::wakelockRow), std::optional<QString>(QStringLiteral("true")));
        dbWait(m_setting->setWakelock(false));
        QVERIFY(!m_setting->isWakelock());
        QVERIFY(m_saver.held.isEmpty());

        // A video view and the setting share the program's one lock: one Inhibit, released when
        // the last of them lets go.
        MyKeepAwake *lock = MyKeepAwake::instance();
        {
            // The inner block sets the lifetime of the video object. Nothing calls hold(&video,
            // false), so the release after the block can only come from its destruction.
            QObject video;
            lock->hold(&video, true);
            // hold() can't be awaited, so the cookie is waited for. Without this, the setting
            // below could ask before the lock is known to be held.
            QTRY_COMPARE(lock->cookie(), 42u);
            dbWait(m_setting->setWakelock(true));
            QVERIFY(m_setting->isWakelock());
            QCOMPARE(m_saver.held, QList<uint>{42});
            dbWait(m_setting->setWakelock(false));
            QVERIFY(!m_setting->isWakelock());   // the video still holds, but not for the setting
            // The setting has let go, but the entry has to stay as long as the video object needs
            // it.
            QCOMPARE(m_saver.held, QList<uint>{42});
        }   // a destroyed view lets go
        QTRY_VERIFY(m_saver.held.isEmpty());
        // A cookie of 0 means that no lock is held, so a later hold() has to ask the screen saver
        // again.
        QTRY_COMPARE(lock->cookie(), 0u);
    }

    void weatherFollowsTheSide()
    {
        m_setting->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::WeatherAuto);
        ThemeStore store;
        // The fixed seed makes the picks the same in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        store.setRandom(&random);
        for (int i = 0; i < 20; ++i) {
            // Even rounds are light and odd rounds night, ten of each. Every round crosses to the
            // other side, so a weather kept from the round before would be of the wrong kind.
            store.setIndex(i % 2 ? MyThemeIndex_e::SimplicityNight : MyThemeIndex_e::GlassLight);
            QTRY_VERIFY(store.weatherType().has_value());
            // The enumeration lists the day kinds first and the night kinds from heavyRainy on, so
            // a comparison by position tells them apart. Reordering it would break this check.
            const bool nightKind = int(*store.weatherType()) >= int(MyWeatherType_e::heavyRainy);
            QCOMPARE(nightKind, i % 2 == 1);
        }
        m_setting->setMusicWarpBackgroundType(MusicWarpBackgroundType_e::GradientColor);
    }

    // Each refresh supersedes the ones before it: a cover of an earlier song that arrives late
    // changes nothing. A song without a cover keeps the colours; a cover that does not come in time
    // is logged and keeps them too.
    void coverColoursOfTheLatestSong()
    {
        CoverGates &gates = CoverGates::instance();
        // The loader belongs to the class, not to this store, so it is taken out again at the end
        // for the stores made later.
        ThemeStore::setCoverLoader(&CoverGates::load);
        ThemeStore store;
        QSignalSpy changed(&store, &ThemeStore::iconColorChanged);
        bool firstDone = false, secondDone = false;
        // Kept alive while their refreshes run: the coroutines read their captures through them.
        const auto refreshFirst = [&]() -> QCoro::Task<> {
            QCoro::Task<> refresh = store.refreshPaletteFor(MySrcImage_c(QStringLiteral("#d02030")));
            co_await std::move(refresh);
            firstDone = true;
        };
        const auto refreshSecond = [&]() -> QCoro::Task<> {
            QCoro::Task<> refresh = store.refreshPaletteFor(MySrcImage_c(QStringLiteral("#2040d0")));
            co_await std::move(refresh);
            secondDone = true;
        };
        // A task starts running when it is called and stops at its closed gate. The red song is
        // therefore asked for before the blue one, and the second refresh supersedes the first
        // while both wait.
        QCoro::Task<> first = refreshFirst();
        QCoro::Task<> second = refreshSecond();
        // The later song's cover arrives first, so a result exists that the late cover of the
        // earlier song could overwrite.
        gates.release(QStringLiteral("#2040d0"));
        QTRY_VERIFY_WITH_TIMEOUT(secondDone, 10000);
        QCOMPARE(changed.count(), 1);
        // An empty result becomes an invalid colour whose blue part is 0, so the check below fails
        // with a message instead of reading an empty optional.
        const QColor blue = store.iconColors().dominant.value_or(QColor());
        // The dominant colour is computed from the picture, so the test allows a range and no
        // exact value. The blue cover has blue 208 and red 32; the red one has blue 48 and red 208
        // and would fail both limits.
        QVERIFY2(blue.blue() > 150 && blue.red() < 80, qPrintable(blue.name()));
        gates.release(QStringLiteral("#d02030"));
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 10000);
        // The first refresh does finish, so its caller is not left waiting, but it neither changes
        // the colours nor notifies.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.iconColors().dominant, std::optional<QColor>(blue));

        dbWait(store.refreshPaletteFor(std::nullopt));
        QCOMPARE(store.iconColors().dominant, std::optional<QColor>(blue));

        // The limit is shared by the whole class, so the old value is kept and put back right
        // after the one call that needs a short wait.
        const auto timeout = ThemeStore::coverTimeout;
        ThemeStore::coverTimeout = std::chrono::milliseconds(200);
        // The gate of this colour is still closed, so nothing but the timeout can end the call.
        dbWait(store.refreshPaletteFor(MySrcImage_c(QStringLiteral("#10e010"))));
        ThemeStore::coverTimeout = timeout;
        QVERIFY(m_log->contains(QStringLiteral("图片颜色分析-图片加载超时")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.iconColors().dominant, std::optional<QColor>(blue));
        gates.release(QStringLiteral("#10e010"));   // the late cover finds nobody waiting
        QTest::qWait(100);
        QCOMPARE(changed.count(), 1);
        ThemeStore::setCoverLoader({});
    }

    // The field a settings row restores, as text.
    static QString settingField(const SettingStore &s, qint64 id)
    {
        const auto yes = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
        switch (id) {
        case SettingStore::firstStartRow: return yes(s.firstStart());
        case SettingStore::lastVersionRow: return QString::number(s.lastStartAppVersion());
        case SettingStore::ignoreVersionRow: return QString::number(s.ignoreVersion());
        case SettingStore::ignoreNoticeIdRow: return QString::number(s.ignoreNoticeId());
        case SettingStore::animatedLevelRow: return QString::number(s.useAnimatedLevelCode());
        case SettingStore::iconWaveRow: return yes(s.enableIconWave());
        case SettingStore::autoStartPlayRow: return yes(s.autoStartPlay());
        case SettingStore::autoIntoMusicWarpRow: return yes(s.autoIntoMusicWarp());
        case SettingStore::immersionRow: return yes(s.immersionModel());
        case SettingStore::audioClickEventRow: return QString::number(s.audioClickEventInt());
        case SettingStore::musicWarpTabRow: return QString::number(s.musicWarpTabIndex());
        case SettingStore::startPageRow: return s.startPageNameText();
        case SettingStore::iconRotateRow: return yes(s.enableIconRotate());
        case SettingStore::showIconInSongsRow: return yes(s.isShowIconInSongs());
        case SettingStore::showListMaskRow: return yes(s.isShowListMask());
        case SettingStore::squareIconRow: return yes(s.showSquareIcon());
        case SettingStore::musicWarpTypeRow: return QString::number(s.musicWarpTypeInt());
        case SettingStore::listLayoutTypeRow: return QString::number(s.listLayoutTypeInt());
        case SettingStore::immersionTypeRow: return QString::number(s.immersionModelTypeInt());
        case SettingStore::miniLyricRow: return QString::number(s.musicWarpMiniLyricShowTypeInt());
        case SettingStore::musicWarpBackgroundRow: return QString::number(s.musicWarpBackgroundTypeInt());
        case SettingStore::offlineInitAppRow: return yes(s.offlineInitApp());
        }
        // An id that is not listed above gives "?", which no data row expects, so a forgotten case
        // shows up as a failure.
        return QStringLiteral("?");
    }

    // Every row the settings store restores: the stored text gives the field (positions of the
    // enumerations, codes of the coded ones) and leaves the row as written ("=" the same text).
    // A null text is no row; a null rewritten text, no row afterwards.
    void settingRows_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rewritten");
        // QString() and "" are different things in this table: the first stores no row, the second
        // a row with empty text. Here the missing row means a first start; in the next entry an
        // existing row, even an empty one, means it is not.
        QTest::addRow("first start: no row, none written before the agreement") << 1200000LL << QString() << "true" << QString();
        QTest::addRow("not the first start") << 1200000LL << "" << "false" << "=";
        // The field gives the version of the previous start while the row moves on to the running
        // version 800. After restoring, only the field still knows the 700.
        QTest::addRow("last version 700") << 1200005LL << "700" << "700" << "800";
        QTest::addRow("last version x") << 1200005LL << "x" << "800" << "800";
        QTest::addRow("skipped version") << 1200002LL << "750" << "750" << "=";
        QTest::addRow("skipped version x") << 1200002LL << "x" << "800" << "=";
        QTest::addRow("skipped notice") << 1200003LL << "12" << "12" << "=";
        // A notice id that can't be read becomes -1, whereas a version that can't be read becomes
        // the running 800.
        QTest::addRow("skipped notice empty") << 1200003LL << "" << "-1" << "=";
        // 25 is none of the level codes, so level 40 applies, but the row keeps the 25.
        QTest::addRow("animation 25 ignored") << 1200006LL << "25" << "40" << "25";
        QTest::addRow("animation 20") << 1200006LL << "20" << "20" << "20";
        QTest::addRow("wave") << 1200009LL << "true" << "true" << "true";
        // Only the exact lower-case text counts as true.
        QTest::addRow("wave TRUE ignored") << 1200009LL << "TRUE" << "false" << "=";
        QTest::addRow("auto start") << 1200010LL << "true" << "true" << "true";
        QTest::addRow("into now playing") << 1200012LL << "true" << "true" << "true";
        QTest::addRow("immersion, not rewritten") << 1200013LL << "true" << "true" << "=";
        // A click code out of range gives 1 and is corrected in the row too. The tab position 5
        // further down gives 0 and leaves its row alone.
        QTest::addRow("click 7") << 1200014LL << "7" << "1" << "1";
        QTest::addRow("click 2") << 1200014LL << "2" << "2" << "2";
        QTest::addRow("tab 3") << 1300000LL << "3" << "3" << "=";
        QTest::addRow("tab 5 ignored") << 1300000LL << "5" << "0" << "=";
        QTest::addRow("start page") << 1200015LL << "/musicWarp" << "/musicWarp" << "=";
        QTest::addRow("start page empty") << 1200015LL << "" << "" << "=";
        QTest::addRow("no rotation") << 12000017LL << "false" << "false" << "false";
        QTest::addRow("no covers in songs") << 12000020LL << "false" << "false" << "false";
        QTest::addRow("list mask") << 12000021LL << "true" << "true" << "true";
        QTest::addRow("square cover") << 12000022LL << "true" << "true" << "true";
        // The row holds a code one above the position, so 3 restores position 2. The list layout
        // two entries below is compared by its code, so there 10 stays 10.
        QTest::addRow("now playing layout 3") << 1300002LL << "3" << "2" << "3";
        QTest::addRow("now playing layout 5 ignored") << 1300002LL << "5" << "0" << "=";
        QTest::addRow("layout 10") << 1300003LL << "10" << "10" << "10";
        QTest::addRow("layout 2 ignored") << 1300003LL << "2" << "1" << "=";
        QTest::addRow("immersion type 4") << 12000023LL << "4" << "3" << "4";
        QTest::addRow("mini lyric 2") << 12000024LL << "2" << "1" << "2";
        // Of the three background entries this is the one whose text changes: 4 gives the field 3
        // and is written back as 3. With 9 the field falls back to 2 while the row keeps the 9.
        QTest::addRow("background 4") << 12000025LL << "4" << "3" << "3";
        QTest::addRow("background 5") << 12000025LL << "5" << "5" << "5";
        QTest::addRow("background 9") << 12000025LL << "9" << "2" << "9";
        QTest::addRow("offline") << 12000027LL << "true" << "true" << "true";
        QTest::addRow("offline x") << 12000027LL << "x" << "false" << "false";
    }
    void settingRows()
    {
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, rewritten);
        // isNull() and not isEmpty(), since an empty text is a row of its own and has to be
        // stored.
        if (!text.isNull())
            dbWait(rows().setValue(id, text));
        SettingStore store;
        dbWait(store.initDo());
        QCOMPARE(settingField(store, id), value);
        if (rewritten.isNull())
            QVERIFY(!row(id));
        else
            QCOMPARE(row(id), std::optional<QString>(rewritten == u"=" ? text : rewritten));
        // Holds for every entry, also those that never store a version: each start records the
        // running one.
        QCOMPARE(row(SettingStore::lastVersionRow), std::optional<QString>(QStringLiteral("800")));
    }

    void settingSetters()
    {
        SettingStore store;
        // The setter takes no value and flips the current one, so the test reads it first and
        // depends on no default.
        const bool wave = store.enableIconWave();
        store.setEnable_icon_wave();
        QCOMPARE(store.enableIconWave(), !wave);
        QCOMPARE(row(SettingStore::iconWaveRow), std::optional<QString>(!wave ? QStringLiteral("true") : QStringLiteral("false")));
        store.setStartPageName(QStringLiteral("/musicWarp"));
        QCOMPARE(row(SettingStore::startPageRow), std::optional<QString>(QStringLiteral("/musicWarp")));
        // No start page means no row: the setter deletes it instead of storing an empty text.
        store.setStartPageName(std::nullopt);
        QVERIFY(!row(SettingStore::startPageRow));
        QVERIFY(dbWait(store.requestPermission(MySystemPermission_e::SystemStorage)));
    }

    void animationLevels_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("animates");
        QTest::addRow("Low asks Low") << 20 << 20 << true;
        QTest::addRow("Height asks Low") << 40 << 20 << true;
        QTest::addRow("Disable asks Low") << 10 << 20 << false;
        // Undefined has the code -1, below every other level, so it animates nothing that asks for
        // a real level. The codes compare as numbers: 40 >= 20 animates, 10 >= 20 does not, and -1
        // >= -1 does.
        QTest::addRow("Undefined asks Low") << -1 << 20 << false;
        QTest::addRow("Undefined asks Undefined") << -1 << -1 << true;
    }
    void animationLevels()
    {
        QFETCH(int, configured);
        QFETCH(int, asked);
        QFETCH(bool, animates);
        SettingStore store;
        // fromCode() is dereferenced unchecked, so the table may only hold codes of existing
        // levels.
        store.setUseAnimatedLevel(*MyAnimatedLevel_c::fromCode(configured), false);
        QCOMPARE(store.isUseAnimated(*MyAnimatedLevel_c::fromCode(asked)), animates);
    }
};

// The class runs on a QCoreApplication without a GUI. Its event loop carries the D-Bus replies,
// the timers and the waiting coroutines.
QTEST_GUILESS_MAIN(TestThemeStore)
#include "tst_themestore.moc"
