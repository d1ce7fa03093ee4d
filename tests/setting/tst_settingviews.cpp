// The settings pages in the application frame, in a real window over the real stores: each page
// opened from the drawer's path or its route in a narrow and a wide window comes to rest and then
// swaps no frame; a tap on a switch row turns its setting over once, on the switch or beside it;
// the start-page sheet chooses and clears; a user's way from the drawer reaches every page; a
// night theme, a custom colour and a larger scale show in the window. With TESSELO_SHOTS set to a
// folder, each page leaves screenshots there in a light and a night theme.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "LyricSrcEditList.h"
#include "MyBarrageOverlay.h"
#include "MyColorSheet.h"
#include "MyDragThrottle.h"
#include "PopupTestUtil.h"
#include "SingletionDBManager.h"
#include "MyPopup.h"
#include "MyApp.h"
#include "MyGraphicsApi.h"
#include "ProgramStart.h"
#include "MyDataBase_c.h"
#include "MyRoute.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <clocale>

class TestSettingViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    QQuickWindow *m_view = nullptr;
    SettingStore *m_setting = nullptr;
    ThemeStore *m_theme = nullptr;
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    QQuickItem *root() { return m_view->contentItem(); }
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
        QObject *stack = m_view->findChild<QObject *>(QStringLiteral("routeStack"));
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
    // Keeps a grabbed picture beside the screenshots (with TESSELO_SHOTS set).
    static void keep(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (!folder.isEmpty())
            image.save(folder + u'/' + name + QStringLiteral(".png"));
    }
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        // As the theme page's "白昼模式" and "夜间模式" choose them.
        for (const auto &[model, side] : {std::pair{MyThemeUseModel_e::Light, "light"}, std::pair{MyThemeUseModel_e::Night, "night"}}) {
            m_theme->setUseModel(model);
            settle();
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
        }
        m_theme->setUseModel(MyThemeUseModel_e::Light);
        settle();
    }
    // Opens "/setting" as a user does: the drawer's button on the tab frame, then its 设置.
    void openSettingFromDrawer()
    {
        QObject *drawer = m_view->findChild<QObject *>(QStringLiteral("mainDrawer"));
        QVERIFY(drawer);
        // The drawer stays open behind the pages it opened: the tab frame starts from its main screen.
        GlobalStore::global_s()->setDrawerOpen(false);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QTRY_VERIFY(find(QStringLiteral("drawerButton")));
        clickAt(find(QStringLiteral("drawerButton")));
        QTRY_VERIFY(GlobalStore::global_s()->drawerOpen());
        QTRY_VERIFY(drawer->property("visible").toBool());
        // The main screen has slid aside (the drawer is built on its first opening, which a
        // loaded machine may take a while for) and the drawer's button is there.
        QQuickItem *mainScreen = find(QStringLiteral("tabsMainScreen"));
        QVERIFY(mainScreen);
        const qreal slideWidth = drawer->property("width").toReal();
        QTRY_VERIFY_WITH_TIMEOUT(slideWidth > 0 && qFuzzyCompare(mainScreen->x(), slideWidth)
                                     && find(QStringLiteral("settingButton")), 10000);
        clickAt(find(QStringLiteral("settingButton")));
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting"));
        QTRY_VERIFY(settled() && find(QStringLiteral("settingList")));
    }
    void longPress(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_view, Qt::LeftButton, {}, p);
        QTest::qWait(1500);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, p);
    }
    // The mean grey level (0-255) of a picture.
    static double lightness(const QImage &image)
    {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4, ++n)
                sum += qGray(image.pixel(x, y));
        return n ? sum / n : 0;
    }
    // Pixels of a strong red, as no theme draws.
    static int reddish(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += qRed(c) > 170 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        return n;
    }
    // The share of pixels that differ between two pictures of one size.
    static double changedShare(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return 1;
        qint64 n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return double(n) / (qint64(a.width()) * a.height());
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        startAgreedProgram(m_engine, m_app);
        if (QTest::currentTestFailed())
            return;
        m_view = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view, myWindowWaitMs));
        m_view->requestActivate();
        QTRY_VERIFY(m_view->isActive());
        m_setting = GlobalStore::setting_s();
        m_theme = GlobalStore::theme_s();
        m_theme->setSystemDarkSource([] { return false; });
        m_theme->setUseModel(MyThemeUseModel_e::Light);
        QTRY_VERIFY(nav()->hasOverlay());
        resize(540, 960);
    }
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
    }
    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }

    // "/setting" opens from the drawer's button.
    void settingFromTheDrawer()
    {
        openSettingFromDrawer();
    }

    // A user's way through every settings page, from the tab frame's drawer, in a narrow and a
    // wide window: each row or button reaches its page, which then comes to rest (and, with
    // TESSELO_SHOTS set, leaves its screenshots).
    void everyPageFromTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addRow("narrow") << QSize(540, 960);
        QTest::addRow("wide") << QSize(1280, 720);
    }
    void everyPageFromTheWindow()
    {
#define STEP(call)                       \
    do {                                 \
        call;                            \
        if (QTest::currentTestFailed()) \
            return;                      \
    } while (false)
        QFETCH(QSize, window);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        resize(window.width(), window.height());
        openSettingFromDrawer();
        QVERIFY(!QTest::currentTestFailed());
        const auto at = [&](const QString &page, const QString &name) {
            QTRY_VERIFY2(settled() && find(page), qPrintable(page));
            settle();
            shot(QStringLiteral("walk-") + name + u'-' + tag);
        };
        const auto tap = [&](const QString &list, int index) {
            QQuickItem *row = find(QStringLiteral("row%1").arg(index), find(list));
            QVERIFY2(row, qPrintable(list + u' ' + QString::number(index)));
            scrollTo(row);
            clickAt(row, 0.3);
        };
        const auto back = [&] {
            QTRY_VERIFY(settled());
            const QString from = MyRoute_c::currentRoute();
            clickAt(find(QStringLiteral("backButton")));
            QTRY_VERIFY(MyRoute_c::currentRoute() != from && settled());
        };
        STEP(at(QStringLiteral("settingPage"), QStringLiteral("setting")));
        STEP(tap(QStringLiteral("settingList"), 1));   // 界面
        STEP(at(QStringLiteral("uiSettingPage"), QStringLiteral("ui")));
        STEP(tap(QStringLiteral("uiSettingList"), 14));   // 屏幕缩放与边距调整
        STEP(at(QStringLiteral("windowPaddingPage"), QStringLiteral("windowPadding")));
        STEP(back());
        STEP(at(QStringLiteral("uiSettingPage"), QStringLiteral("ui-again")));
        STEP(back());
        STEP(at(QStringLiteral("settingPage"), QStringLiteral("setting-again")));
        STEP(tap(QStringLiteral("settingList"), 2));   // 主题
        STEP(at(QStringLiteral("themeSettingPage"), QStringLiteral("theme")));
        STEP(tap(QStringLiteral("nightBlock"), 2));   // 自定义主题 of the night side
        STEP(at(QStringLiteral("editCustomTheme"), QStringLiteral("editCustom")));
        QCOMPARE(find(QStringLiteral("pageDepict"))->property("text").toString(), QStringLiteral("夜间"));
        STEP(back());
        STEP(back());
        STEP(at(QStringLiteral("settingPage"), QStringLiteral("setting-again")));
        STEP(tap(QStringLiteral("settingList"), 6));   // 系统权限
        STEP(at(QStringLiteral("permissionPage"), QStringLiteral("systemPermission")));
        STEP(back());
        STEP(tap(QStringLiteral("settingList"), 7));   // 关于
        STEP(at(QStringLiteral("aboutPage"), QStringLiteral("about")));
        STEP(tap(QStringLiteral("aboutList"), 6));   // 开源许可
        STEP(at(QStringLiteral("openSourceLicensePage"), QStringLiteral("openSourceLicense")));
        STEP(back());
        STEP(at(QStringLiteral("aboutPage"), QStringLiteral("about-again")));
        STEP(scrollTo(find(QStringLiteral("aboutLogo"))));
        STEP(longPress(find(QStringLiteral("aboutLogo"))));
        STEP(at(QStringLiteral("hideSettingPage"), QStringLiteral("hideSetting")));
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/hideSetting"));
#undef STEP
    }

    // Choices made on the pages show in the window at once: a night theme darkens it, a custom
    // main text colour paints its texts, a 120 % scale draws it smaller.
    void choicesChangeTheWindow()
    {
        openSettingFromDrawer();
        QVERIFY(!QTest::currentTestFailed());
        clickAt(find(QStringLiteral("row2"), find(QStringLiteral("settingList"))));   // 主题
        QTRY_VERIFY(settled() && find(QStringLiteral("themeSettingPage")));
        settle();
        QVERIFY(!m_theme->isNight());
        const QImage light = m_view->grabWindow();
        QQuickItem *nightButton = find(QStringLiteral("useModel1"));   // 夜间模式, last in its sideways row
        QVERIFY(nightButton);
        QQuickItem *sideways = nightButton->parentItem();
        while (sideways && !sideways->inherits("QQuickFlickable"))
            sideways = sideways->parentItem();
        QVERIFY(sideways);
        sideways->setProperty("contentX", sideways->property("contentWidth").toReal() - sideways->width());
        QTest::qWait(100);
        clickAt(nightButton);
        QTRY_VERIFY(m_theme->isNight());
        settle();
        const QImage night = m_view->grabWindow();
        keep(light, QStringLiteral("choice-theme-light"));
        keep(night, QStringLiteral("choice-theme-night"));
        QVERIFY2(lightness(night) < lightness(light) - 40,
                 qPrintable(QStringLiteral("%1 -> %2").arg(lightness(light)).arg(lightness(night))));
        clickAt(find(QStringLiteral("useModel0")));   // 白昼模式
        QTRY_VERIFY(!m_theme->isNight());
        settle();

        // The light side's custom set, typed into the editor and saved: the theme page's texts
        // take the new main colour.
        QQuickItem *custom = find(QStringLiteral("row2"), find(QStringLiteral("lightBlock")));
        scrollTo(custom);
        settle();
        const QImage plain = m_view->grabWindow();
        QCOMPARE(reddish(plain), 0);
        clickAt(custom, 0.3);
        QTRY_VERIFY(settled() && find(QStringLiteral("editCustomTheme")));
        clickAt(find(QStringLiteral("themeEditor")));
        QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
        for (const char c : std::string_view("{\"textMainColor\":\"#e00000\"}"))
            QTest::keyClick(m_view, c);
        clickAt(find(QStringLiteral("saveTheme")));
        QTRY_VERIFY(m_theme->lightCustomTheme().has_value());
        QTRY_COMPARE(find(QStringLiteral("inputArea"), find(QStringLiteral("themeEditor")))->property("text").toString().count(QStringLiteral("\"#ffe00000\"")), 1);
        QTRY_VERIFY(settled());
        clickAt(find(QStringLiteral("backButton")));
        QTRY_VERIFY(settled() && MyRoute_c::currentRoute() == QStringLiteral("/setting/theme"));
        settle();
        const QImage painted = m_view->grabWindow();
        keep(plain, QStringLiteral("choice-custom-before"));
        keep(painted, QStringLiteral("choice-custom-after"));
        QVERIFY2(reddish(painted) > 1000, qPrintable(QString::number(reddish(painted))));
        m_theme->setLightCustomTheme(std::nullopt);

        // 120 %: the design size grows by a fifth, so everything is drawn smaller by that much.
        nav()->reset();
        QTRY_VERIFY(settled());
        openSettingFromDrawer();
        clickAt(find(QStringLiteral("row1"), find(QStringLiteral("settingList"))));   // 界面
        QTRY_VERIFY(settled() && find(QStringLiteral("uiSettingList")));
        QQuickItem *padding = find(QStringLiteral("row14"), find(QStringLiteral("uiSettingList")));
        scrollTo(padding);
        clickAt(padding, 0.3);
        QTRY_VERIFY(settled() && find(QStringLiteral("windowPaddingPage")));
        settle();
        const QImage normal = m_view->grabWindow();
        const qreal plus = find(QStringLiteral("scalePlus"))->height();
        for (int i = 0; i < 20; ++i) {
            clickAt(find(QStringLiteral("scalePlus")));
            QTRY_COMPARE(qRound(m_theme->windowScan() * 100), 101 + i);
        }
        QTRY_COMPARE(find(QStringLiteral("scaleValue"))->property("text").toString(), QStringLiteral("120 %"));
        QTRY_COMPARE(find(QStringLiteral("scalePlus"))->height(), plus / 1.2);
        settle();
        const QImage large = m_view->grabWindow();
        keep(normal, QStringLiteral("choice-scale-100"));
        keep(large, QStringLiteral("choice-scale-120"));
        QVERIFY(changedShare(normal, large) > 0.05);
        clickAt(find(QStringLiteral("scaleValue")));   // resets
        QTRY_COMPARE(m_theme->windowScan(), 1.0);
    }

    // The hidden settings' list scrolls below its note, never over it: the note's strip looks the
    // same with the list scrolled to its end (at night, where the rows' text is light).
    void hiddenSettingListStaysBelowItsNote()
    {
        resize(1280, 440);
        m_theme->setUseModel(MyThemeUseModel_e::Night);
        startRoute(QStringLiteral("/setting/hideSetting"));
        QTRY_VERIFY(settled() && find(QStringLiteral("hideSettingList")));
        QQuickItem *list = find(QStringLiteral("hideSettingList"))->property("list").value<QQuickItem *>();
        QVERIFY(list);
        settle();
        const qreal overflow = list->property("contentHeight").toReal() - list->height();
        QVERIFY2(overflow > 50, qPrintable(QString::number(overflow)));
        // The note: the strip of the page above the list.
        QQuickItem *holder = find(QStringLiteral("hideSettingList"));
        const QPointF top = holder->mapToScene(QPointF(0, 0));
        const QRect note = QRectF(top.x(), top.y() - holder->y(), holder->width(), holder->y()).toRect();
        QVERIFY(note.height() > 10);
        const qreal k = m_view->devicePixelRatio();
        const auto strip = [&] {
            return m_view->grabWindow().copy(QRectF(note.topLeft() * k, note.size() * k).toRect());
        };
        const QImage before = strip();
        // Scrolled by a drag of the mouse, as far as it goes and a little past (the edge bounces).
        const QPoint from = holder->mapToScene(QPointF(holder->width() / 2, holder->height() * 0.8)).toPoint();
        QTest::mousePress(m_view, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 20; ++i) {
            QTest::qWait(16);
            QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(0, i * int(holder->height() * 0.04))),
                             m_view->mapToGlobal(QPointF(from - QPoint(0, i * int(holder->height() * 0.04)))), Qt::NoButton,
                             Qt::LeftButton, {});
            QCoreApplication::sendEvent(m_view, &move);
        }
        const QImage during = strip();
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, from - QPoint(0, 20 * int(holder->height() * 0.04)));
        QTRY_VERIFY(list->property("contentY").toReal() > 20);
        settle();
        const QImage after = strip();
        keep(before, QStringLiteral("hidden-note-before"));
        keep(during, QStringLiteral("hidden-note-dragged"));
        keep(after, QStringLiteral("hidden-note-scrolled"));
        QCOMPARE(changedShare(before, during), 0.0);
        QCOMPARE(changedShare(before, after), 0.0);
        shot(QStringLiteral("hidden-setting-scrolled"));
        m_theme->setUseModel(MyThemeUseModel_e::Light);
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
            {"/setting/hideSetting", "hideSettingPage"}, {"/setting/theme/editCustom", "editCustomTheme"},
            {"/setting/lyric", "lyricSettingPage"}, {"/setting/lyric/scrollStyle", "lyricScrollStylePage"},
            {"/setting/lyric/desktopStyle", "lyricDesktopStylePage"}, {"/setting/lyric/statuBarStyle", "lyricStatuBarStylePage"},
            {"/setting/lyric/barrageStyle", "lyricBarrageStylePage"}, {"/lyric/srcEditList", "lyricSrcEditListPage"}};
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

    // The lyric page: the floating lyric's row only answers with its alert (no window of its own
    // opens, the switch stays off), its style rows with their toast; the offset steps reach the
    // lyric store and the reset clears them.
    void lyricSettingPage()
    {
        startRoute(QStringLiteral("/setting/lyric"));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricSettingList")));
        const int windows = int(QGuiApplication::topLevelWindows().size());
        QQuickItem *list = find(QStringLiteral("lyricSettingList"));
        clickAt(find(QStringLiteral("row0"), list), 0.3);   // 悬浮歌词
        QTRY_VERIFY(find(QStringLiteral("alertContent")));
        // The body is the one text of the alert's content box.
        QQuickItem *body = find(QStringLiteral("alertContent"));
        QList<QString> texts;
        for (QQuickItem *item : body->findChildren<QQuickItem *>())
            if (item->property("text").isValid() && !item->property("text").toString().isEmpty())
                texts << item->property("text").toString();
        QVERIFY2(texts.contains(QStringLiteral("悬浮歌词暂不可用。")), qPrintable(texts.join(u'|')));
        QCOMPARE(find(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("该功能正在改造"));
        clickAt(find(QStringLiteral("alertConfirm")));
        QTRY_VERIFY(!find(QStringLiteral("alertContent")));
        QCOMPARE(find(QStringLiteral("overlaySwitch"))->property("value").toBool(), false);
        QCOMPARE(int(QGuiApplication::topLevelWindows().size()), windows);

        clickAt(find(QStringLiteral("row2"), list), 0.3);   // 桌面歌词样式
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("请先开启桌面歌词"));
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/lyric"));

        LyricStore *lyric = GlobalStore::lyric_s();
        lyric->setOffSetTime(0);
        QQuickItem *editor = find(QStringLiteral("lyricOffsetEditor"));
        scrollTo(editor);
        settle();
        clickAt(find(QStringLiteral("stepMinusOne"), editor));
        QTRY_COMPARE(lyric->offSetTime(), -1.0);
        settle();   // the caption that comes with a value lays the row out anew
        clickAt(find(QStringLiteral("stepPlusTenth"), editor));
        QTRY_COMPARE(lyric->offSetTime(), -0.9);
        QTRY_COMPARE(find(QStringLiteral("offsetCaption"), editor)->property("text").toString(), QStringLiteral("延后"));
        clickAt(find(QStringLiteral("stepReset"), editor));
        QTRY_COMPARE(lyric->offSetTime(), 0.0);
    }

    // The stored text of a settings row (writes are not awaited: callers wait for it).
    static std::optional<QString> row(qint64 id)
    {
        return QCoro::waitFor(GlobalStore::database_s()->singletion->getValues(QList<qint64>{id})).value(0);
    }
    QQuickItem *block(const QString &field) { return find(QStringLiteral("styleBlock_") + field); }
    void tapIn(const QString &field, const QString &button)
    {
        QQuickItem *b = block(field);
        QVERIFY2(b, qPrintable(field));
        scrollTo(b);
        settle();
        clickAt(find(button, b));
    }
    // A drag along a position bar on the throttle's own clock: the press reports at once, the
    // moves only when their interval has passed, the newest position then.
    void dragBar(const QString &field, qreal fromX, qreal toX, const std::function<double()> &stored)
    {
        QQuickItem *b = block(field);
        QVERIFY2(b, qPrintable(field));
        scrollTo(b);
        settle();
        QQuickItem *bar = find(QStringLiteral("positionBar"), b);
        QVERIFY(bar);
        auto *throttle = bar->property("throttle").value<MyDragThrottle *>();
        QVERIFY(throttle);
        QList<std::function<void()>> due;
        throttle->setScheduler([&due](int, std::function<void()> fn) { due << std::move(fn); });
        const auto at = [&](qreal fx) { return bar->mapToScene(QPointF(bar->width() * fx, bar->height() / 2)).toPoint(); };
        QTest::mousePress(m_view, Qt::LeftButton, {}, at(fromX));
        const double afterPress = stored();
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(m_view, at(fromX + (toX - fromX) * i / 5));
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, at(toX));
        // Nothing of the moves was reported before the interval ran out.
        QCOMPARE(stored(), afterPress);
        QVERIFY(!due.isEmpty());
        const auto run = due;
        due.clear();
        for (const auto &fn : run)
            fn();
        throttle->setScheduler({});
    }

    // The style pages through their controls: the setters' clamps, the position bars' drags on
    // an injected clock, a colour stored at its pick, the reset to none, the rows' texts with
    // their reals, and the barrage page's guard when it closes.
    void lyricStylePages()
    {
        MyLyricDesktopStyle_c desktop;
        desktop.lyricNum = 7;
        desktop.fontSize = 98;
        m_theme->setLyricDesktopStyle(desktop);
        startRoute(QStringLiteral("/setting/lyric/desktopStyle"));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricDesktopStylePage")));
        tapIn(QStringLiteral("lyricNum"), QStringLiteral("stepPlus"));
        QTest::qWait(300);
        QCOMPARE(m_theme->lyricDesktopStyle().lyricNum, 7);
        QCOMPARE(find(QStringLiteral("stepValue"), block(QStringLiteral("lyricNum")))->property("text").toString(), QStringLiteral(" 7 句 "));
        tapIn(QStringLiteral("lyricNum"), QStringLiteral("stepValue"));
        QTRY_COMPARE(m_theme->lyricDesktopStyle().lyricNum, 2);
        tapIn(QStringLiteral("lyricNum"), QStringLiteral("stepMinus"));
        QTRY_COMPARE(m_theme->lyricDesktopStyle().lyricNum, 1);
        tapIn(QStringLiteral("lyricNum"), QStringLiteral("stepMinus"));
        QTest::qWait(300);
        QCOMPARE(m_theme->lyricDesktopStyle().lyricNum, 1);
        tapIn(QStringLiteral("fontSize"), QStringLiteral("stepPlus"));
        QTRY_COMPARE(m_theme->lyricDesktopStyle().fontSize, 99.0);
        dragBar(QStringLiteral("paddingSize"), 0.1, 0.5, [this] { return m_theme->lyricDesktopStyle().paddingSize; });
        QTRY_VERIFY2(qAbs(m_theme->lyricDesktopStyle().paddingSize - 100) < 10, qPrintable(QString::number(m_theme->lyricDesktopStyle().paddingSize)));
        // The row holds the record's JSON, its sizes as reals, and reads back as the record.
        QTRY_VERIFY(row(ThemeStore::rowLyricDesktopStyle).value_or(QString()).contains(QStringLiteral("\"fontSize\":99.0")));
        QCOMPARE(MyLyricDesktopStyle_c::fromJsonStr(*row(ThemeStore::rowLyricDesktopStyle)), m_theme->lyricDesktopStyle());

        // A colour is stored at its pick; leaving the sheet keeps it.
        QQuickItem *colourRow = find(QStringLiteral("styleRow_fontColor"));
        scrollTo(colourRow);
        settle();
        clickAt(colourRow, 0.3);
        QTRY_VERIFY(topCall<MyColorSheet_c>());
        topCall<MyColorSheet_c>()->setColor(QColor(0xFF, 0x11, 0x22));
        QTRY_COMPARE(m_theme->lyricDesktopStyle().fontColor, MyLyricColor(0xFFFF1122));
        nav()->close(QVariant());
        QTRY_VERIFY(!topCall<MyColorSheet_c>());
        QCOMPARE(m_theme->lyricDesktopStyle().fontColor, MyLyricColor(0xFFFF1122));
        QTRY_VERIFY(row(ThemeStore::rowLyricDesktopStyle).value_or(QString()).contains(QStringLiteral("\"fontColor\":4294906146")));
        nav()->reset();
        QTRY_VERIFY(settled());

        MyLyricStatuBarStyle_c bar;
        bar.fontSize = 99;
        m_theme->setLyricStatuBarStyle(bar);
        startRoute(QStringLiteral("/setting/lyric/statuBarStyle"));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricStatuBarStylePage")));
        tapIn(QStringLiteral("fontSize"), QStringLiteral("stepPlus"));
        QTest::qWait(300);
        QCOMPARE(m_theme->lyricStatuBarStyle().fontSize, 99.0);
        dragBar(QStringLiteral("widthPercent"), 0.5, 1.3, [this] { return m_theme->lyricStatuBarStyle().widthPercent; });
        QTRY_COMPARE(m_theme->lyricStatuBarStyle().widthPercent, 1.0);
        nav()->reset();
        QTRY_VERIFY(settled());

        const int notified = MyBarrageOverlay::styleNotifications();
        startRoute(QStringLiteral("/setting/lyric/barrageStyle"));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricBarrageStylePage")));
        dragBar(QStringLiteral("vBarrageDy"), 0.5, 1.3, [this] { return m_theme->lyricBarrageStyle().vBarrageDy; });
        QTRY_COMPARE(m_theme->lyricBarrageStyle().vBarrageDy, 0.9);
        dragBar(QStringLiteral("hBarrageHight"), 0.5, -0.3, [this] { return m_theme->lyricBarrageStyle().hBarrageHight; });
        QTRY_COMPARE(m_theme->lyricBarrageStyle().hBarrageHight, 0.1);
        QCOMPARE(MyBarrageOverlay::styleNotifications(), notified);
        clickAt(find(QStringLiteral("backButton")));
        QTRY_COMPARE(MyBarrageOverlay::styleNotifications(), notified + 1);
        QTRY_VERIFY(settled());

        // The scroll page's reset: asked first, then none, shown as "默认".
        m_theme->lyricScrollStyleRef().fontColor = 0xFFFF0000;
        m_theme->saveLyricScrollStyle();
        startRoute(QStringLiteral("/setting/lyric/scrollStyle"));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricScrollStylePage")));
        colourRow = find(QStringLiteral("styleRow_fontColor"));
        scrollTo(colourRow);
        settle();
        QVERIFY(!find(QStringLiteral("colourDefault"), colourRow));
        clickAt(find(QStringLiteral("colourReset"), colourRow));
        QTRY_VERIFY(find(QStringLiteral("alertConfirm")));
        QCOMPARE(find(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("是否恢复默认字体颜色"));
        settle();   // the question has come to rest
        clickAt(find(QStringLiteral("alertConfirm")));
        QTRY_COMPARE(m_theme->lyricScrollStyle().fontColor, MyLyricColor());
        QTRY_VERIFY(find(QStringLiteral("colourDefault"), find(QStringLiteral("styleRow_fontColor"))));
        QCOMPARE(find(QStringLiteral("colourDefault"), find(QStringLiteral("styleRow_fontColor")))->property("text").toString(), QStringLiteral("默认"));
        QTRY_VERIFY(row(ThemeStore::rowLyricScrollStyle).value_or(QString()).contains(QStringLiteral("\"fontColor\":null")));
        QVERIFY(LyricStore::to()->scrollStyle().value(QStringLiteral("fontColor")).isNull());
        // A size step clamps a stored size above the limit.
        m_theme->lyricScrollStyleRef().fontSize = 200;
        m_theme->saveLyricScrollStyle();
        tapIn(QStringLiteral("fontSize"), QStringLiteral("sizePlus"));
        QTRY_COMPARE(m_theme->lyricScrollStyle().fontSize, 150.0);
        m_theme->lyricScrollStyleRef() = MyLyricScrollStyle_c();
        m_theme->saveLyricScrollStyle();
    }

    // The timing editor in the window: Return through the window stamps (each auto-repeat too),
    // keypad Enter does nothing, the rows show the times, the time picker changes a line.
    void lyricEditorPage()
    {
        LyricEntity_c record;
        record.name = QStringLiteral("晴天");
        for (int i = 0; i < 12; ++i)
            record.src.lrc << LyricSrcItemEntity_c{i == 4 ? -1.0 : 2.0 + i, QStringLiteral("第%1行 歌词").arg(i + 1)};
        record.srcAvailable = true;
        startRoute(QStringLiteral("/lyric/srcEditList"), QVariant::fromValue(record));
        QTRY_VERIFY(settled() && find(QStringLiteral("lyricSrcEditListPage")));
        auto *ctrl = qobject_cast<LyricSrcEditListPage *>(find(QStringLiteral("lyricSrcEditListPage"))->property("editCtrl").value<QObject *>());
        QVERIFY(ctrl);
        qint64 position = 30000;
        ctrl->player.positionMs = [&position] { return position += 1250; };
        ctrl->player.durationMs = [] { return qint64(180000); };
        QTRY_VERIFY(find(QStringLiteral("lineText0")));
        settle();
        shot(QStringLiteral("editor-narrow"));

        QTest::keyPress(m_view, Qt::Key_Return);
        for (int i = 0; i < 2; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QGuiApplication::sendEvent(m_view, &repeat);
        }
        QTest::keyRelease(m_view, Qt::Key_Return);
        QTest::keyClick(m_view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ctrl->playIndex(), 3);
        QCOMPARE(ctrl->store()->at(2).time, 33.75);
        QTRY_COMPARE(find(QStringLiteral("lineTime2"))->childItems().value(0)->property("text").toString(), QStringLiteral("00:33.75"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(ctrl->playIndex(), 2);

        // The time picker of line 1 (32.500 s): +100 twice, then confirmed.
        clickAt(find(QStringLiteral("lineTime1")));
        QTRY_VERIFY(find(QStringLiteral("lyricTimePicker")));
        settle();
        shot(QStringLiteral("editor-timepicker"));
        clickAt(find(QStringLiteral("msPlus")));
        clickAt(find(QStringLiteral("msPlus")));
        QTRY_COMPARE(find(QStringLiteral("msValue"))->property("text").toString(), QStringLiteral("700 毫秒"));
        clickAt(find(QStringLiteral("timeConfirm")));
        QTRY_COMPARE(ctrl->store()->at(1).time, 32.7);
        QTRY_VERIFY(!find(QStringLiteral("lyricTimePicker")));

        // The key list of the menu's "键盘快捷键".
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("lyricSrcEditListPage")), "showShortcuts"));
        QTRY_VERIFY(find(QStringLiteral("selectContent")));
        settle();
        shot(QStringLiteral("editor-shortcuts"));
        MyRoute_c::back();
        QTRY_VERIFY(!find(QStringLiteral("selectContent")));

        resize(1280, 720);
        settle();
        shot(QStringLiteral("editor-wide"));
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

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    TestSettingViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingviews.moc"
