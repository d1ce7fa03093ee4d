// The settings pages in the application frame, in a real window over the real stores: each page
// opened from the drawer's path or its route in a narrow and a wide window comes to rest and then
// swaps no frame; a tap on a switch row turns its setting over once, on the switch or beside it;
// the start-page sheet chooses and clears. With TESSELO_SHOTS set to a folder, each page leaves
// screenshots there in a light and a night theme.
#include "../database/DbTestSupport.h"
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MsgStore.h"
#include "MyAudioViews.h"
#include "MyPopup.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "OverlayStore.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "UserStore.h"

#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_SettingPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PageCtrlPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)

class TestSettingViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_view = nullptr;
    SettingStore *m_setting = nullptr;
    ThemeStore *m_theme = nullptr;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    QQuickItem *root() { return m_view->findChild<QQuickItem *>(QStringLiteral("appFrame")); }
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // The visible item of that name below `in` (the frame when none is given).
    QQuickItem *find(const QString &name, QQuickItem *in = nullptr)
    {
        QList<QQuickItem *> all;
        collect(in ? in : root(), name, all);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    void clickAt(QQuickItem *item, qreal fx = 0.5)
    {
        if (!item)
            QFAIL("nothing to tap");
        const QPoint p = item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
        QTest::mouseMove(m_view, p);
        QTest::mousePress(m_view, Qt::LeftButton, {}, p);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, p, 50);
    }
    // Scrolls the list that holds `item` until the item lies in the window.
    void scrollTo(QQuickItem *item)
    {
        QVERIFY(item);
        QQuickItem *flick = item->parentItem();
        // The list itself does not scroll: the column around it does.
        while (flick && !(flick->inherits("QQuickFlickable") && flick->property("interactive").toBool()))
            flick = flick->parentItem();
        QVERIFY(flick);
        const qreal top = item->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        flick->setProperty("contentY", qMax(0.0, top - 50));
        QTest::qWait(100);
    }
    bool settled()
    {
        QObject *stack = root()->findChild<QObject *>(QStringLiteral("routeStack"));
        return !stack->property("busy").toBool();
    }
    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(int(m_view->contentItem()->width()), w);
        QTRY_COMPARE(int(m_view->contentItem()->height()), h);
    }
    // Waits (at most 20 s) until the window has drawn nothing for a second.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
            QTest::qWait(1000);
            if (frames.isEmpty())
                return;
        }
    }
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        for (const auto &[index, side] : {std::pair{MyThemeIndex_e::tesseloLight, "light"}, std::pair{MyThemeIndex_e::tesseloNight, "night"}}) {
            m_theme->setIndex(index);
            QTest::qWait(500);
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
        }
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
    }
    template <typename T>
    T *expose(T *store, const char *name)
    {
        MyStoreRegistry::put(store);
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
        return store;
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        auto *database = MyStoreRegistry::put(new DataBaseStore());
        dbWait(database->initDataBase());
        expose(new GlobalStore(), "GlobalStore")->baseInitDo(true);
        m_setting = expose(new SettingStore(), "SettingStore");
        dbWait(m_setting->initDo());
        m_theme = expose(new ThemeStore(), "ThemeStore");
        m_theme->setSystemDarkSource([] { return false; });
        dbWait(m_theme->initDo());
        myInstallAudioViews(expose(new AudioStore(), "AudioStore"));
        expose(new PlaylistStore(), "PlaylistStore")->baseInitDo(true);
        // What the tab frame under the pages reads.
        expose(new UserStore(), "UserStore");
        expose(new PluginsStore(), "PluginsStore");
        expose(new OverlayStore(), "OverlayStore");
        expose(new MsgStore(), "MsgStore");
        myRegisterRouteQml();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*m_engine);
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
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        QTRY_VERIFY(nav()->hasOverlay());
    }
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
    }
    void cleanupTestCase()
    {
        m_engine.reset();
        GlobalStore::database_s()->onClose();
    }

    // "/setting" opens from the drawer's button.
    void settingFromTheDrawer()
    {
        QTRY_VERIFY(find(QStringLiteral("drawerButton")));
        clickAt(find(QStringLiteral("drawerButton")));
        QTRY_VERIFY(GlobalStore::global_s()->drawerOpen());
        QObject *drawer = root()->findChild<QObject *>(QStringLiteral("mainDrawer"));
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->property("visible").toBool());
        QTest::qWait(400);   // the main screen slides aside
        clickAt(find(QStringLiteral("settingButton")));
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
        QTRY_VERIFY(find(QStringLiteral("settingList")));
    }

    void pagesComeToRest_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("page");
        const QList<std::pair<QString, QString>> pages{
            {"/setting", "settingPage"}, {"/setting/ui", "uiSettingPage"}, {"/setting/theme", "themeSettingPage"},
            {"/setting/ui/windowPadding", "windowPaddingPage"}, {"/setting/systemPermission", "permissionPage"},
            {"/setting/about", "aboutPage"}, {"/setting/openSourceLicense", "openSourceLicensePage"},
            {"/setting/hideSetting", "hideSettingPage"}, {"/setting/theme/editCustom", "editCustomTheme"}};
        for (const auto &[route, page] : pages) {
            QTest::addRow("%s narrow", qPrintable(route)) << route << QSize(540, 960) << page;
            QTest::addRow("%s wide", qPrintable(route)) << route << QSize(1280, 720) << page;
        }
    }
    void pagesComeToRest()
    {
        QFETCH(QString, route);
        QFETCH(QSize, window);
        QFETCH(QString, page);
        resize(window.width(), window.height());
        startRoute(route);
        QTRY_VERIFY(settled() && find(page));
        settle();
        QSignalSpy frames(m_view, &QQuickWindow::frameSwapped);
        QTest::qWait(2000);
        QCOMPARE(frames.size(), 0);
        shot(route.mid(1).replace(u'/', u'_') + u'-' + QString::fromLatin1(QTest::currentDataTag()).section(u' ', -1));
    }

    // A tap on a switch row turns the setting over once, on the switch as beside it.
    void oneTogglePerTap()
    {
        startRoute(QStringLiteral("/setting/ui"));
        QTRY_VERIFY(settled() && find(QStringLiteral("uiSettingList")));
        QQuickItem *row = find(QStringLiteral("row2"), find(QStringLiteral("uiSettingList")));   // 方形歌曲图
        scrollTo(row);
        const bool before = m_setting->showSquareIcon();
        clickAt(find(QStringLiteral("rowSwitch"), row));
        QTRY_COMPARE(m_setting->showSquareIcon(), !before);
        QTest::qWait(300);
        QCOMPARE(m_setting->showSquareIcon(), !before);
        clickAt(row, 0.3);
        QTRY_COMPARE(m_setting->showSquareIcon(), before);
        QTest::qWait(300);
        QCOMPARE(m_setting->showSquareIcon(), before);
    }

    // Sheet C: a route is stored; the music home page removes the stored start page.
    void startPageSheet()
    {
        startRoute(QStringLiteral("/setting/ui"));
        QTRY_VERIFY(settled() && find(QStringLiteral("uiSettingList")));
        const auto choose = [this](const char *rowName) {
            QQuickItem *row = find(QStringLiteral("row9"), find(QStringLiteral("uiSettingList")));   // App启动位置
            scrollTo(row);
            clickAt(row, 0.3);
            QTRY_VERIFY(find(QStringLiteral("selectContent")));
            QTest::qWait(400);   // the sheet slides in
            QQuickItem *option = find(QString::fromLatin1(rowName), find(QStringLiteral("selectContent")));
            QVERIFY(option);
            clickAt(option, 0.3);
            QTRY_VERIFY(!find(QStringLiteral("selectContent")));
        };
        choose("row2");   // 播放页面
        QTRY_COMPARE(m_setting->startPageName(), std::optional<QString>(QStringLiteral("/musicWarp")));
        QTRY_COMPARE(find(QStringLiteral("rowValue"), find(QStringLiteral("row9"), find(QStringLiteral("uiSettingList"))))
                         ->property("text").toString(), QStringLiteral("播放页面"));
        choose("row0");   // 音乐主页
        QTRY_COMPARE(m_setting->startPageName(), std::nullopt);
    }
};

QTEST_MAIN(TestSettingViews)
#include "tst_settingviews.moc"
