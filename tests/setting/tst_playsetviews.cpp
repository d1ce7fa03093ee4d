// The playback, equaliser, cache, log and download pages in the application frame, in a real
// window over the real stores and database: each page comes to rest in a narrow and a wide window;
// the taps the controllers cannot see (beside a switch, a dialog cancelled, a sheet refusing, the
// kit's add path from the empty state) do what the page promises; the download page follows a
// running queue. With TESSELO_SHOTS set to a folder, the pages leave screenshots there in a light
// and a night theme.
#include "DownloadSrcController.h"
#include "GlobalStore.h"
#include "LocalLibraryViews.h"
#include "MsgStore.h"
#include "MyAudioViews.h"
#include "MyFrameViewTest.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "OverlayStore.h"
#include "PageTestSupport.h"
#include "PluginsStore.h"
#include "RouteTestUtil.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QCoroSignal>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Drives the pages by simulated taps and reads the outcome from three places: the stores, the rows
// in the database and the properties of the QML items. The plugin imports link the static QML
// modules in, so that the imports of the inline window document resolve. initTestCase opens the
// stores, registers them for QML and then loads one window, which the tests share; cleanup brings
// the route, the size and the toast back after a test. A test opens a route, finds items by object
// name, taps them and waits for the result, because transitions and writes finish later. Settings
// changed on the way stay in the shared stores unless the test puts them back.
Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_SettingPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)

namespace {

// Holds a fake transfer of the download queue until it is released.
class Gate : public QObject {
    Q_OBJECT
public:
    // A signal is not remembered: this wakes the transfers waiting at this moment, and one that
    // begins to wait later needs another release.
    void release() { emit released(); }
signals:
    void released();
};

// Builds a song with a single local source. The path is never read in these tests, since
// downloadRunningQueue puts a fake in place of the transfer.
SongEntity_c song(const QString &name, const QString &artist, const QString &path)
{
    SongAudioSrc_c src(path);
    src.info.type = MySrcType_e::Local;
    return SongEntity_c{.name = name, .artist = artist, .type = 200, .audio = {src}};
}

} // namespace

class TestPlaySetViews : public QObject {
    Q_OBJECT

    PageRun run;
    std::unique_ptr<ThemeStore> m_theme;
    std::unique_ptr<OverlayStore> m_overlay;
    std::unique_ptr<MsgStore> m_msg;
    std::unique_ptr<PluginsStore> m_plugins;
    std::unique_ptr<UserStore> m_user;
    // Declared after the stores, so it is destroyed before them; the loaded items read the stores
    // through their bindings.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object, so the pointer is dead once m_engine is reset.
    QQuickWindow *m_view = nullptr;
    // One gate for all fake transfers. It has to outlive any coroutine that waits on it.
    Gate m_gate;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    QQuickItem *root() { return m_view->findChild<QQuickItem *>(QStringLiteral("appFrame")); }
    // The tests read a null result as "not shown". With a null `in` the search covers the whole
    // frame, also when `in` came from an inner find that gave nothing.
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr) { return myview::findVisible(in ? in : root(), name); }
    // fx picks the horizontal point of the tap as a share of the width: 0.5 is the middle, while
    // 0.2 or 0.3 lands on the left part of a row, away from its switch.
    void clickAt(QQuickItem *item, qreal fx = 0.5) { myview::tap(m_view, item, fx); }
    void scrollTo(QQuickItem *item) { myview::scrollInto(item); }
    // Counts from 0, whereas the comments on the tests count rows from 1: "row 12" is i = 11.
    // Gives null when the list itself is not shown.
    QQuickItem *row(const QString &list, int i)
    {
        QQuickItem *in = find(list);
        return in ? find(QStringLiteral("row%1").arg(i), in) : nullptr;
    }
    // False while the route stack is moving between pages. A tap or a new route during that time
    // could meet the old page or an item still on its way.
    bool settled()
    {
        QObject *stack = root()->findChild<QObject *>(QStringLiteral("routeStack"));
        return !stack->property("busy").toBool();
    }
    void open(const QString &route, const QString &page)
    {
        startRoute(route);
        // Both conditions are needed: right after startRoute the stack may not have begun to move
        // and still counts as settled, and during the transition the new page can be found before
        // it has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && find(page), 10000);
        QTest::qWait(300);
    }
    void resize(int w, int h) { myview::resize(m_view, w, h); }
    void settle() { myview::settle(m_view); }
    void shot(const QString &name) { myview::shot(m_view, m_theme.get(), name); }
    template <typename T>
    T *expose(T *store, const char *name)
    {
        // The stores belong to unique_ptrs, so the QML engine must be kept from ever deleting them
        // itself.
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
        return store;
    }
    bool dialogShown() { return find(QStringLiteral("alertDialog")) != nullptr; }

    // Types into the open input page and confirms.
    void typeAndConfirm(const QString &text)
    {
        // The page is looked up afresh on each call, so a second call works on a page that stayed
        // open after a refusal.
        QTRY_VERIFY(find(QStringLiteral("textInputPage")));
        // The page shares a record object with whoever opened it. Setting the text there stands in
        // for key presses.
        const QVariant arg = find(QStringLiteral("textInputPage"))->property("pageArg");
        QObject *record = arg.value<QObject *>();
        // The argument arrives either as a plain object pointer or wrapped in a script value. The
        // first conversion gives null for the wrapped form, which is then unwrapped here.
        if (!record)
            record = arg.value<QJSValue>().toQObject();
        QVERIFY(record);
        record->setProperty("text", text);
        QTRY_VERIFY(settled());   // the page has come in
        QTest::qWait(300);
        clickAt(find(QStringLiteral("textInputConfirm")));
    }
    // The item the list store made in QML shows at row i.
    static QVariantMap storeAt(QObject *store, int i)
    {
        QVariant at;
        // The argument and return types must match the QML function. If the call finds no such
        // method, `at` stays invalid and the result is an empty map, so a comparison with an
        // expected value fails.
        QMetaObject::invokeMethod(store, "at", Q_RETURN_ARG(QVariant, at), Q_ARG(int, i));
        return at.toMap();
    }

private slots:
    void initTestCase()
    {
        // QML warnings begin with the URL of their document, so this pattern picks them out from
        // warnings of other origin.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        // The tests compare labels and toasts with their Chinese texts, so the language must not
        // follow the machine.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        // Set before the stores open. The tests look for playLibmpvList, and secondEngineNotice
        // expects libmpv to be both chosen and running at its start.
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        PageRun::wipe();
        MyLogger::initDo();
        run.open();
        run.global->baseInitDo(true);
        m_theme = std::make_unique<ThemeStore>();
        MyStoreRegistry::put<ThemeStore>(m_theme.get());
        // Answers "not dark" whatever the desktop says, and is in place before initDo reads the
        // stored theme.
        m_theme->setSystemDarkSource([] { return false; });
        dbWait(m_theme->initDo());
        m_overlay = std::make_unique<OverlayStore>();
        MyStoreRegistry::put<OverlayStore>(m_overlay.get());
        m_msg = std::make_unique<MsgStore>();
        MyStoreRegistry::put<MsgStore>(m_msg.get());
        m_plugins = std::make_unique<PluginsStore>();
        MyStoreRegistry::put<PluginsStore>(m_plugins.get());
        m_user = std::make_unique<UserStore>();
        MyStoreRegistry::put<UserStore>(m_user.get());
        // The registrations have to come before loadData below, because documents importing
        // Tesselo.Stores look these names up when they are loaded.
        expose(run.db.get(), "DataBaseStore");
        expose(run.global.get(), "GlobalStore");
        expose(run.src.get(), "SrcStore");
        expose(run.setting.get(), "SettingStore");
        expose(m_theme.get(), "ThemeStore");
        expose(run.audio.get(), "AudioStore");
        expose(run.lyric.get(), "LyricStore");
        expose(run.playlist.get(), "PlaylistStore");
        expose(run.webdav.get(), "WebdavStore");
        expose(m_overlay.get(), "OverlayStore");
        expose(m_msg.get(), "MsgStore");
        expose(m_plugins.get(), "PluginsStore");
        expose(m_user.get(), "UserStore");
        myInstallAudioViews(run.audio.get());
        myInstallLocalLibraryViews();
        myRegisterRouteQml();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*m_engine);
        // The window has no frame of its own and starts at 540×960, the same size that cleanup
        // returns to.
        m_engine->loadData(R"(import QtQuick
import QtQuick.Window
import Tesselo
import Tesselo.Components
Window {
    width: 540; height: 960; visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    MyWindowBase {
        anchors.fill: parent
        AppFrame { objectName: "appFrame"; anchors.fill: parent }
    }
})");
        // A document that fails to load leaves no root object. Checking the count first stops the
        // function before constFirst is called on an empty list.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view, myWindowWaitMs));
        // Dialogs and sheets need the navigator's overlay, so no test starts until it is there.
        QTRY_VERIFY(nav()->hasOverlay());
    }
    // Runs after each data row as well as after each plain test. The stack settles before the
    // window is resized, and the toast is cleared so that a later lastToast check cannot be met by
    // an old message.
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
        clearToast();
    }
    void cleanupTestCase()
    {
        // If downloadRunningQueue ended early, a transfer may still be suspended; it is let go
        // while the queue and the stores still exist.
        m_gate.release();
        // Asks first whether there is a controller, so that closing down does not request one
        // merely to clear it.
        if (run.src && run.src->hasDownloadController())
            run.src->getDownloadController()->clearUploadList();
        // The window goes before run.close(), since its bindings still read the stores.
        m_engine.reset();
        MyLogger::closeFiles();
        run.close();
    }

    void pagesComeToRest_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("page");
        const QList<std::pair<QString, QString>> pages{{"/setting/musicplay", "musicPlaySettingPage"},
                                                       {"/setting/musicplay/eq", "musicEQSettingPage"},
                                                       {"/setting/cacheManager", "cacheManagerPage"},
                                                       {"/setting/hideSetting/log", "logPage"},
                                                       {"/DownloadSrc", "downloadSrcPage"}};
        for (const auto &[route, page] : pages) {
            // The last word of the tag, narrow or wide, becomes the ending of the screenshot's
            // name in pagesComeToRest.
            QTest::addRow("%s narrow", qPrintable(route)) << route << QSize(540, 960) << page;
            QTest::addRow("%s wide", qPrintable(route)) << route << QSize(1280, 720) << page;
        }
    }
    void pagesComeToRest()
    {
        QFETCH(QString, route);
        QFETCH(QSize, window);
        QFETCH(QString, page);
        // The size is set before the page opens, so the page is laid out for it from the start
        // instead of being resized afterwards.
        resize(window.width(), window.height());
        open(route, page);
        settle();
        // Counting starts after settle, so the frames of the page's entrance are left out. Qt
        // Quick swaps a frame when something asks for a repaint; no swap in two seconds means that
        // no animation or timer keeps the page redrawing.
        QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
        QTest::qWait(2000);
        QCOMPARE(frames.size(), 0);
        // Route "/setting/musicplay/eq" with the tag ending in "narrow" gives
        // "setting_musicplay_eq-narrow".
        shot(route.mid(1).replace(u'/', u'_') + u'-' + QString::fromLatin1(QTest::currentDataTag()).section(u' ', -1));
    }

    // The settings index, the playback page and the home tab lead to the pages.
    void reachedFromTheWindow()
    {
        open(QStringLiteral("/setting"), QStringLiteral("settingPage"));
        clickAt(row(QStringLiteral("settingList"), 3), 0.3);   // 音视频播放
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/musicplay"));
        QTRY_VERIFY(settled() && find(QStringLiteral("playLibmpvList")));
        QQuickItem *eq = row(QStringLiteral("playLibmpvList"), 5);   // 均衡器
        // The row can lie below the visible part of the list, and a tap has to land inside the
        // window.
        scrollTo(eq);
        clickAt(eq, 0.3);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/musicplay/eq"));
        nav()->reset();
        QTRY_VERIFY(settled());
        open(QStringLiteral("/setting"), QStringLiteral("settingPage"));
        clickAt(row(QStringLiteral("settingList"), 5), 0.3);   // 缓存/下载
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/cacheManager"));
        QTRY_VERIFY(settled() && find(QStringLiteral("cacheManagerPage")));

        // The home tab's "下载".
        nav()->reset();
        QTRY_VERIFY(settled());
        open(QStringLiteral("/home/user"), QStringLiteral("homePage"));
        // A grid creates its entries near the visible part, so the end is brought into view before
        // the entry is looked for.
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("srcGrid")), "positionViewAtEnd"));
        QTest::qWait(200);
        QQuickItem *download = nullptr;
        // Searches by text, so the test does not depend on where the entry stands among srcEntry0
        // to srcEntry11. Numbers with no visible entry are passed over.
        for (int i = 0; i < 12 && !download; ++i) {
            QQuickItem *entry = find(QStringLiteral("srcEntry%1").arg(i));
            if (entry && entry->property("text").toString() == QStringLiteral("下载"))
                download = entry;
        }
        clickAt(download);
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/DownloadSrc"));
        QTRY_VERIFY(settled() && find(QStringLiteral("downloadSrcPage")));
    }

    // Rows 12 and 13: a tap beside the switch does nothing; exclusive output turned on and cancelled
    // stays off and leaves its row unwritten; confirmed, it is on.
    void playSwitchRows()
    {
        open(QStringLiteral("/setting/musicplay"), QStringLiteral("musicPlaySettingPage"));
        // The starting value is remembered instead of assumed, so the checks hold for either
        // default and the end of the test can put it back.
        const bool pitch = run.audio->audioPitchCorrection();
        QQuickItem *r12 = row(QStringLiteral("playLibmpvList"), 11);
        scrollTo(r12);
        clickAt(r12, 0.2);
        QQuickItem *r13 = row(QStringLiteral("playLibmpvList"), 12);
        scrollTo(r13);
        clickAt(r13, 0.2);
        // Something that should not happen cannot be waited for; the pause gives a wrongly opened
        // dialog time to show before its absence is checked.
        QTest::qWait(400);
        QCOMPARE(run.audio->audioPitchCorrection(), pitch);
        QCOMPARE(run.audio->enableAudioExclusive(), false);
        QVERIFY(!dialogShown());

        // An optional keeps "no row" apart from a stored "false", so comparing it after the cancel
        // also notices a row written with an unchanged value.
        const std::optional<QString> before = run.stored(1130010);
        clickAt(find(QStringLiteral("rowSwitch"), r13));
        QTRY_VERIFY(dialogShown());
        QTest::qWait(400);   // the dialog comes in
        clickAt(find(QStringLiteral("alertCancel")));
        QTRY_VERIFY(!dialogShown());
        // Leaves time for a late write to reach the database before the row is read again.
        PageRun::settle(200);
        QCOMPARE(run.audio->enableAudioExclusive(), false);
        QCOMPARE(run.stored(1130010), before);
        // The switch must fall back too; a store that stayed off under a switch shown as on would
        // mislead the user.
        QCOMPARE(find(QStringLiteral("rowSwitch"), r13)->property("value").toBool(), false);

        clickAt(find(QStringLiteral("rowSwitch"), r13));
        QTRY_VERIFY(dialogShown());
        QTest::qWait(400);   // the dialog comes in
        clickAt(find(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(run.audio->enableAudioExclusive(), true);
        QTRY_COMPARE(find(QStringLiteral("rowSwitch"), r13)->property("value").toBool(), true);
        // Put back directly in the store, which needs no dialog, so that later tests find
        // exclusive output off.
        run.audio->setEnableAudioExclusive(false);

        // The switch of row 12 itself turns it over.
        clickAt(find(QStringLiteral("rowSwitch"), r12));
        QTRY_COMPARE(run.audio->audioPitchCorrection(), !pitch);
        run.audio->setMpvProperty_AudioPitchCorrection(pitch);
    }

    // The second engine: the notice shows, its button is selected, the running player stays.
    void secondEngineNotice()
    {
        open(QStringLiteral("/setting/musicplay"), QStringLiteral("musicPlaySettingPage"));
        // Kept to compare object identity below: choosing the other engine changes the setting,
        // while the player keeps the engine object it runs on.
        QObject *engineBefore = run.audio->player()->engine();
        QQuickItem *second = find(QStringLiteral("engineSecond"));
        QVERIFY(second);
        QCOMPARE(second->property("text").toString(), QStringLiteral("Qt Multimedia"));
        scrollTo(second);
        // At this point the chosen and the running engine agree, so there is nothing to restart
        // for.
        QVERIFY(!find(QStringLiteral("restartNotice")));
        clickAt(find(QStringLiteral("engineSecond")), 0.15);   // wider than a narrow window's row
        QTRY_COMPARE(run.audio->useAudioLibInt(), 1);
        QTRY_VERIFY(find(QStringLiteral("restartNotice")));
        QCOMPARE(find(QStringLiteral("engineSecond"))->property("selected").toBool(), true);
        QCOMPARE(run.audio->player()->engine(), engineBefore);
        // Choosing the running engine again takes the notice away without a restart, and also
        // leaves the setting as the test found it.
        clickAt(find(QStringLiteral("engineLibmpv")));
        QTRY_VERIFY(!find(QStringLiteral("restartNotice")));
        QCOMPARE(find(QStringLiteral("engineLibmpv"))->property("selected").toBool(), true);
    }

    // The limit sheet refuses 4 minutes (toast, the sheet stays) and saves 5 minutes.
    void cacheLimitSheet()
    {
        open(QStringLiteral("/setting/cacheManager"), QStringLiteral("cacheManagerPage"));
        clickAt(row(QStringLiteral("cacheList"), 1), 0.3);
        QTRY_VERIFY(find(QStringLiteral("limitSheet")));
        QTest::qWait(400);
        // Sets the two wheels by index instead of dragging them. With hours at 0 the minute index
        // is the whole duration, so pick(5) means five minutes.
        const auto pick = [this](int minutes) {
            find(QStringLiteral("hours"), find(QStringLiteral("limitSheet")))->setProperty("currentIndex", 0);
            find(QStringLiteral("minutes"), find(QStringLiteral("limitSheet")))->setProperty("currentIndex", minutes);
            QTest::qWait(100);
            clickAt(find(QStringLiteral("limitConfirm")));
        };
        pick(4);
        QTRY_COMPARE(lastToast(), QStringLiteral("选择时长应在 5分钟 或以上"));
        // A sheet that closed in spite of the refusal would need a moment to disappear, so the
        // check that it is still open waits for that.
        QTest::qWait(300);
        QVERIFY(find(QStringLiteral("limitSheet")));
        pick(5);
        QTRY_VERIFY(!find(QStringLiteral("limitSheet")));
        // The limit is kept in seconds: five minutes give 300.
        QCOMPARE(run.src->cacheConfig.allowCacheSongDurationLimit, 5 * 60);
    }

    // "缓存网络加载的歌曲": on → off asks (a cancel keeps it on); off → on does not ask.
    void cacheNetworkMusicAsks()
    {
        open(QStringLiteral("/setting/cacheManager"), QStringLiteral("cacheManagerPage"));
        QQuickItem *r5 = row(QStringLiteral("cacheList"), 4);
        scrollTo(r5);
        // Precondition: the setting starts switched on, otherwise the first tap would not ask.
        QVERIFY(run.src->cacheConfig.doCacheNetworkMusic);
        clickAt(find(QStringLiteral("rowSwitch"), r5));
        QTRY_VERIFY(dialogShown());
        QTest::qWait(400);   // the dialog comes in
        clickAt(find(QStringLiteral("alertCancel")));
        QTRY_VERIFY(!dialogShown());
        QVERIFY(run.src->cacheConfig.doCacheNetworkMusic);
        // Here a tap on the row beside the switch works like the switch, unlike rows 12 and 13 of
        // the playback page.
        clickAt(r5, 0.3);
        QTRY_VERIFY(dialogShown());
        QTest::qWait(400);   // the dialog comes in
        clickAt(find(QStringLiteral("alertConfirm")));
        QTRY_VERIFY(!run.src->cacheConfig.doCacheNetworkMusic);
        QTRY_VERIFY(!dialogShown());
        clickAt(find(QStringLiteral("rowSwitch"), r5));
        // Ends switched on again, as the test began.
        QTRY_VERIFY(run.src->cacheConfig.doCacheNetworkMusic);
        QTest::qWait(300);
        QVERIFY(!dialogShown());
    }

    // With no bands, "添加频率" takes the kit's add path: the typed bands show in edit mode and are
    // stored when the edit is saved. The frequency editor keeps its page open on 20000.01.
    void eqBandsFromTheEmptyState()
    {
        // One preset without bands. Its `list` is JSON kept as text inside the JSON, so it reads
        // "[]" in quotes and not as a bare array.
        run.store(1130014, QStringLiteral(R"([{"name":"empty","depict":"","list":"[]"}])"));
        // The current preset, as an index into the list above. Both rows are written before the
        // page opens.
        run.store(1130015, QStringLiteral("0"));
        open(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("musicEQSettingPage"));
        QTRY_VERIFY(find(QStringLiteral("bandAddEmpty")));
        clickAt(find(QStringLiteral("bandAddEmpty")));
        // The semicolon separates the bands, so this text makes the two counted below.
        typeAndConfirm(QStringLiteral("31/20;1000/-50"));
        QTRY_VERIFY(!find(QStringLiteral("textInputPage")));
        QTRY_VERIFY(find(QStringLiteral("bandSlider")));
        QObject *list = find(QStringLiteral("bandList"));
        QObject *store = list->property("store").value<QObject *>();
        QTRY_VERIFY(store->property("isEditing").toBool());
        QCOMPARE(store->property("count").toInt(), 2);
        // While editing, the new bands live in the list's store alone. The row may not exist yet,
        // in which case value_or supplies an empty text.
        QVERIFY(!run.stored(1130006).value_or(QString()).contains(QLatin1String("1000")));
        // Calls the controller's save directly, so the check does not depend on where the button
        // sits.
        QVERIFY(QMetaObject::invokeMethod(list->property("ctrl").value<QObject *>(), "tapEditSave"));
        QTRY_VERIFY(!store->property("isEditing").toBool());
        QTRY_VERIFY(run.stored(1130006).value_or(QString()).contains(QLatin1String("1000")));

        // The frequency editor: 20000.01 refused (the page stays), 20000 taken.
        QQuickItem *freq = find(QStringLiteral("bandFrequency"), find(QStringLiteral("row0"), find(QStringLiteral("bandList"))));
        // Falls back to a search of the whole page when the lookup through the first row finds
        // nothing.
        if (!freq)
            freq = find(QStringLiteral("bandFrequency"));
        clickAt(freq);
        // Just past the upper bound. Together with 20000 below, this shows that the bound itself
        // is allowed.
        typeAndConfirm(QStringLiteral("20000.01"));
        QTRY_COMPARE(lastToast(), QStringLiteral("输入值超过范围 [0, 20000]"));
        QTest::qWait(300);
        QVERIFY(find(QStringLiteral("textInputPage")));
        // No new tap on the frequency is needed, because the refused input left the page open.
        typeAndConfirm(QStringLiteral("20000"));
        QTRY_VERIFY(!find(QStringLiteral("textInputPage")));
        // Outside edit mode the new frequency reaches the row without a separate save.
        QTRY_VERIFY(run.stored(1130006).value_or(QString()).contains(QLatin1String("20000")));
        shot(QStringLiteral("setting_musicplay_eq-bands"));
    }

    // The fine-tune sheet from the slider's tag: cancel keeps the gain, +0.1 at 19.95 confirms 20.
    void eqFineTuneSheet()
    {
        // The quotes of the inner list are escaped twice, once for the JSON text that holds it and
        // once for C++. The gain of 19.95 lies less than one 0.1 step below the limit of 20.
        run.store(1130014, QStringLiteral("[{\"name\":\"one\",\"depict\":\"\",\"list\":\"[{\\\"centerFrequency\\\":1000.0,\\\"gain\\\":19.95,\\\"width\\\":200.0,\\\"width_type\\\":\\\"h\\\"}]\"}]"));
        run.store(1130015, QStringLiteral("0"));
        open(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("musicEQSettingPage"));
        QTRY_VERIFY(find(QStringLiteral("eqTag")));
        const std::optional<QString> stored = run.stored(1130006);
        clickAt(find(QStringLiteral("eqTag")));
        QTRY_VERIFY(find(QStringLiteral("gainSheet")));
        QTest::qWait(400);
        clickAt(find(QStringLiteral("gainMinus1")));
        // The sheet works on a value of its own: 19.95 − 1 shows as 18.95, while the band keeps
        // 19.95 until the sheet is confirmed.
        QTRY_COMPARE(find(QStringLiteral("gainValue"))->property("text").toString(), QStringLiteral("18.95 db"));
        clickAt(find(QStringLiteral("gainCancel")));
        QTRY_VERIFY(!find(QStringLiteral("gainSheet")));
        QObject *bands = find(QStringLiteral("bandList"))->property("store").value<QObject *>();
        QCOMPARE(storeAt(bands, 0).value("gain").toDouble(), 19.95);
        QCOMPARE(run.stored(1130006), stored);

        clickAt(find(QStringLiteral("eqTag")));
        QTRY_VERIFY(find(QStringLiteral("gainSheet")));
        QTest::qWait(400);
        shot(QStringLiteral("setting_musicplay_eq-finetune"));
        // The reopened sheet starts from 19.95 again, so one step would give 20.05 and is held at
        // 20.00. Had the cancelled 18.95 been kept, it would show 19.05.
        clickAt(find(QStringLiteral("gainPlus01")));
        QTRY_COMPARE(find(QStringLiteral("gainValue"))->property("text").toString(), QStringLiteral("20.00 db"));
        clickAt(find(QStringLiteral("gainConfirm")));
        QTRY_VERIFY(!find(QStringLiteral("gainSheet")));
        QTRY_VERIFY(run.stored(1130006).value_or(QString()).contains(QLatin1String("\"gain\":20.0")));
    }

    // The preset selector: a tap on a preset makes it current, shown in the header and stored.
    void eqPresetSelector()
    {
        run.store(1130014, QStringLiteral("[{\"name\":\"A\",\"depict\":\"\",\"list\":\"[]\"},{\"name\":\"B\",\"depict\":\"\",\"list\":\"[]\"}]"));
        run.store(1130015, QStringLiteral("0"));
        open(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("musicEQSettingPage"));
        QTRY_COMPARE(find(QStringLiteral("presetButton"))->property("text").toString(), QStringLiteral("配置: A"));
        clickAt(find(QStringLiteral("presetButton")));
        QTRY_VERIFY(find(QStringLiteral("presetSelector")));
        QTRY_VERIFY(find(QStringLiteral("presetName"), find(QStringLiteral("presetSelector"))));
        QTest::qWait(400);
        shot(QStringLiteral("setting_musicplay_eq-presets"));
        QQuickItem *second = nullptr;
        QList<QQuickItem *> names;
        // collect may also return items that are not visible, so the loop checks visibility as
        // well as the text.
        myview::collect(find(QStringLiteral("presetSelector")), QStringLiteral("presetName"), names);
        for (QQuickItem *n : names)
            if (n->isVisible() && n->property("text").toString() == QStringLiteral("B"))
                second = n;
        clickAt(second);
        QTRY_VERIFY(!find(QStringLiteral("presetSelector")));
        QTRY_COMPARE(find(QStringLiteral("presetButton"))->property("text").toString(), QStringLiteral("配置: B"));
        // B is the second preset, so its index 1 is stored, as text.
        QTRY_COMPARE(run.stored(1130015), std::optional<QString>(QStringLiteral("1")));
    }

    // The log page: the error log first, newest record on top; the information log on its button.
    void logNewestFirst()
    {
        MyLogger log(QStringLiteral("PlaySetViews"));
        log.warning(MyLogItem(QStringLiteral("older warning"), QStringList{QStringLiteral("a")}));
        // Written after the warning yet expected at index 0, which shows the order is reversed for
        // display. Both levels land in the error log, while the info record below goes to the
        // other one.
        log.severe(MyLogItem(QStringLiteral("newer severe"), QStringList{QStringLiteral("b")}));
        log.info(MyLogItem(QStringLiteral("an info"), QStringList{QStringLiteral("c")}));
        QTest::qWait(200);
        open(QStringLiteral("/setting/hideSetting/log"), QStringLiteral("logPage"));
        QTRY_VERIFY(find(QStringLiteral("logPrefix")));
        // The list keeps this one store when the button switches logs, so the pointer stays good
        // for the later checks.
        QObject *store = find(QStringLiteral("logList"))->property("store").value<QObject *>();
        QVERIFY(store);
        QTRY_COMPARE(storeAt(store, 0).value("prefix").toString(), QStringLiteral("newer severe"));
        QCOMPARE(storeAt(store, 1).value("prefix").toString(), QStringLiteral("older warning"));
        clickAt(find(QStringLiteral("infoLogButton")));
        QTRY_COMPARE(storeAt(store, 0).value("prefix").toString(), QStringLiteral("an info"));
        QTRY_VERIFY(find(QStringLiteral("infoLogButton"))->property("selected").toBool());
        // A tap on a record opens its sheet.
        QList<QQuickItem *> prefixes;
        myview::collect(find(QStringLiteral("logList")), QStringLiteral("logPrefix"), prefixes);
        QQuickItem *info = nullptr;
        for (QQuickItem *p : prefixes)
            if (p->isVisible() && p->property("text").toString() == QStringLiteral("an info"))
                info = p;
        QTest::qWait(300);
        clickAt(info);
        QTRY_VERIFY(find(QStringLiteral("logRecordSheet")));
        shot(QStringLiteral("setting_hideSetting_log-info"));
    }

    // A running queue: the bar offers " 暂停 ", the item worked on shows its progress; paused, the
    // bar offers "取消并清空" and " 开始 ".
    void downloadRunningQueue()
    {
        DownloadSrcController *queue = run.src->getDownloadController();
        // Silences the "added" notice, so that no message lies over the page.
        queue->env.showAdded = [](const QString &) {};
        // Reports 45 of 100 and then waits at the gate, which holds the first song in progress for
        // as long as the test needs. The file name is taken by value because the coroutine returns
        // it after the wait.
        queue->env.saveAudioSrcToFile = [this](SongAudioSrc_c, QString file, MyCacheProgressFn progress) -> QCoro::Task<std::optional<QString>> {
            progress(45, 100);
            co_await qCoro(&m_gate, &Gate::released);
            co_return file;
        };
        // Six songs, so that five are still waiting when the queue is paused after the first.
        QList<SongEntity_c> songs;
        for (int i = 1; i <= 6; ++i)
            songs << song(QStringLiteral("歌曲 %1").arg(i), QStringLiteral("歌手 %1").arg(i), QStringLiteral("/nowhere/%1.mp3").arg(i));
        queue->addDownloadSongList(songs);
        open(QStringLiteral("/DownloadSrc"), QStringLiteral("downloadSrcPage"));
        QTRY_VERIFY(queue->isDownloading());
        QTRY_VERIFY(find(QStringLiteral("downloadPause")));
        QVERIFY(!find(QStringLiteral("downloadStart")));
        QTRY_VERIFY(find(QStringLiteral("downloadProgress")));
        // The first transfer is held at the gate, so the queue cannot have moved on to the second.
        QCOMPARE(queue->index(), 0);
        settle();
        shot(QStringLiteral("DownloadSrc-running"));

        // Pausing comes before the release. The other way round, the loop could start the second
        // song, which would then wait at a gate that had already opened.
        clickAt(find(QStringLiteral("downloadPause")));
        m_gate.release();
        QTRY_VERIFY(!queue->isLoopRunning());
        QTRY_VERIFY(find(QStringLiteral("downloadStart")));
        QVERIFY(find(QStringLiteral("downloadClear")));
        QVERIFY(!find(QStringLiteral("downloadPause")));
        QTest::qWait(300);   // the bar lays out its new buttons
        // Pausing does not drop the transfer under way: it is allowed to finish and counts as a
        // success.
        QCOMPARE(queue->list().at(0).state, DownloadSrcItemState_e::Success);
        clickAt(find(QStringLiteral("downloadClear")));
        // Clearing removes the finished song along with the five waiting ones, and with an empty
        // queue the bar goes too.
        QTRY_COMPARE(queue->count(), 0);
        QTRY_VERIFY(!find(QStringLiteral("downloadBar")));
    }
};

// This variant creates a GUI application, which the real window needs.
QTEST_MAIN(TestPlaySetViews)
#include "tst_playsetviews.moc"
