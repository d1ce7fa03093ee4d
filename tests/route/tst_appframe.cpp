/*
 * Loads the real application frame into a QQuickView and drives it through C++ calls, evaluated
 * QML and synthetic mouse and drag events, then checks the resulting items, properties and pixels.
 * The stores, route types and views must be registered before the frame's QML is loaded, so
 * initTestCase does that first. One view then serves the whole run, and the navigator and popup
 * are shared instances, so cleanup brings both back to rest between tests. Route tests open a page
 * without waiting for its result, poll until the page stack is idle at the expected depth, and
 * only then look at the top page.
 */
#include "AudioStore.h"
#include "MyAudioViews.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MsgStore.h"
#include "PluginsStore.h"
#include "UserStore.h"
#include "MyViewSetup.h"
#include "OverlayStore.h"
#include "MyPopup.h"
#include "MyRouteQml.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"
#include "QuickTestSupport.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "SongListViews.h"
#include "ThemeStore.h"
#include "WindowWait.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The imports refer to the plugins by name, so a static link keeps them and their QML modules can
// be found at run time.
Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)

// The application frame as the window shows it: the route stack following the navigator, the
// toast and loading overlay, design units and the file drop.
class TestAppFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    // Its redirectTo stays unset in this class, so it answers each redirect question with no
    // redirect.
    std::shared_ptr<FakeMiddleware> m_warpGuard = std::make_shared<FakeMiddleware>();

    // Null until the view has loaded its source, so the helpers built on it work only after
    // initTestCase has made the view.
    QQuickItem *root() { return m_view->rootObject(); }
    // Searches the whole tree below the root by objectName and gives null when nothing of that
    // name and type exists.
    QQuickItem *item(const char *name) { return root()->findChild<QQuickItem *>(QString::fromUtf8(name)); }
    // An item of the toast and loading overlay (other views have items of the same names).
    QQuickItem *toastItem(const char *name)
    {
        return item("toastLayer")->findChild<QQuickItem *>(QString::fromUtf8(name));
    }
    QObject *stack() { return root()->findChild<QObject *>(QStringLiteral("routeStack")); }
    // The first page counts too: 1 means that only the tabs page is left.
    int depth() { return stack()->property("depth").toInt(); }
    QQuickItem *topPage() { return stack()->property("currentItem").value<QQuickItem *>(); }
    // True while a page transition runs. Tests wait for it to turn false, as the current page and
    // the visibility of those below are settled only then.
    bool busy() { return stack()->property("busy").toBool(); }
    QVariant eval(const QString &js) { return quickEval(root(), js); }

    // Order matters: setSource creates the frame at once, so the import path and the view
    // providers have to be on the engine before it.
    static std::unique_ptr<QQuickView> makeView()
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        myInstallViewProviders(*view->engine());
        // The root item follows the window's size, which designUnitsFollowTheWindow depends on
        // when it resizes the view.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(960, 540);
        view->setSource(QUrl(QStringLiteral("qrc:/Tesselo/AppFrame.qml")));
        return view;
    }

    // Gives C++ and QML the same store object: the registry serves C++ callers, the singleton
    // registration serves QML imports. It must run before any QML that imports Tesselo.Stores is
    // loaded.
    template <typename T>
    static void exposeStore(T *store, const char *name)
    {
        MyStoreRegistry::put(store);
        // Keeps the QML engine from ever deleting the store, which C++ code goes on using through
        // the registry.
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
    }

private slots:
    void initTestCase()
    {
        // QML warnings begin with the URL of their source file, so the pattern matches those and
        // leaves other warnings alone.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        exposeStore(new SettingStore(), "SettingStore");
        exposeStore(new ThemeStore(), "ThemeStore");
        exposeStore(new PlaylistStore(), "PlaylistStore");
        exposeStore(new LyricStore(), "LyricStore");
        exposeStore(new MsgStore(), "MsgStore");
        exposeStore(new OverlayStore(), "OverlayStore");
        auto *audio = new AudioStore();
        exposeStore(audio, "AudioStore");
        exposeStore(new GlobalStore(), "GlobalStore");
        exposeStore(new UserStore(), "UserStore");
        exposeStore(new PluginsStore(), "PluginsStore");
        myInstallAudioViews(audio);
        myRegisterSongListViewTypes();
        myRegisterRouteQml();
        MyRoute_c::setMiddleware(QStringLiteral("MuiscWarpMiddleware_c"), m_warpGuard);

        m_view = makeView();
        // The error list is empty after a good load and constFirst() needs an element, hence the
        // check before it.
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString()
                                                                   : m_view->errors().constFirst().toString()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), myWindowWaitMs));
    }
    // Waits for the pages to be gone, so that a transition begun by one test cannot disturb the
    // depth or top page seen by the next. The popup is closed as well, since some tests end with a
    // toast still showing.
    void cleanup()
    {
        MyNavigator_c::instance()->reset();
        QTRY_VERIFY(!busy() && depth() == 1);
        MyPopup::closeEasy();
    }
    void cleanupTestCase() { m_view.reset(); }

    void toastShowsAndGoes()
    {
        // The overlay's items exist from the start and only their visibility changes, so pointers
        // taken before the first toast stay useful for later ones.
        QQuickItem *toast = toastItem("toast");
        QQuickItem *text = toastItem("toastText");
        QVERIFY(toast && text);
        QVERIFY(!toast->isVisible());
        MyPopup::showSWinToast(QStringLiteral("已添加到歌单"));
        QTRY_VERIFY(toast->isVisible() && toast->opacity() == 1.0);
        QCOMPARE(text->property("text").toString(), QStringLiteral("已添加到歌单"));
        QVERIFY(toast->y() < root()->height() / 2);   // at the top of the window
        // The extra two seconds leave room for the fade-out and a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), MyPopup::toastMs + 2000);

        // From QML as well; an empty text leaves the overlay as it is.
        eval(QStringLiteral("MyPopup.showSWinToast('来自页面')"));
        QTRY_VERIFY(toast->isVisible());
        QCOMPARE(text->property("text").toString(), QStringLiteral("来自页面"));
        MyPopup::showSWinToast(QString());
        QCOMPARE(MyPopup::instance()->text(), QStringLiteral("来自页面"));
        QCOMPARE(MyPopup::instance()->kind(), MyPopup::Kind::Toast);
    }

    // In every theme the toast stands out from the page: its edge differs clearly from the page
    // beside it (a white toast on a white page, a dark one on black would vanish).
    void toastStandsOutInEveryTheme_data()
    {
        QTest::addColumn<int>("theme");
        for (int i = 0; i < MyThemeIndex_c::count; ++i)
            QTest::addRow("%s", qPrintable(MyThemeIndex_c::name(MyThemeIndex_e(i)))) << i;
    }
    // Compares two pixels of a window grab at half the toast's height: one 6 units left of its
    // edge, on the page, and one half a unit inside it, on the outline.
    void toastStandsOutInEveryTheme()
    {
        QFETCH(int, theme);
        ThemeStore::to()->setIndex(MyThemeIndex_e(theme));
        // The page under the overlay as the window paints it: the theme's background.
        m_view->setColor(ThemeStore::to()->backgroundColor());
        // With the pages hidden, only the window colour lies behind the toast. The scope guard
        // shows them again even when a failed check returns early.
        stack()->setProperty("visible", false);
        const auto restore = qScopeGuard([this] { stack()->setProperty("visible", true); });
        QQuickItem *toast = item("toast");
        MyPopup::showSWinToast(QStringLiteral("开始自动播放"));
        QTRY_VERIFY(toast->isVisible() && toast->opacity() == 1.0);
        // The grabbed image is in device pixels while scene coordinates are not. At a ratio of 2,
        // a toast edge at x = 300 becomes 600, and the samples are taken at 588 and 601.
        const qreal k = m_view->effectiveDevicePixelRatio();
        const QPointF edge = toast->mapToScene(QPointF(0, toast->height() / 2)) * k;
        const QImage shot = m_view->grabWindow();
        const QColor page = shot.pixelColor(int(edge.x() - 6 * k), int(edge.y()));
        const QColor outline = shot.pixelColor(int(edge.x() + 0.5 * k), int(edge.y()));
        // The largest difference in one colour channel counts. White against #e0e0e0 gives 31 and
        // passes the limit of 24; white against #f0f0f0 gives 15 and fails.
        const int difference = std::max({std::abs(page.red() - outline.red()), std::abs(page.green() - outline.green()),
                                         std::abs(page.blue() - outline.blue())});
        // Proves that the page sample really hit the background; otherwise the contrast could come
        // from something else beside the toast.
        QCOMPARE(page.name(), ThemeStore::to()->backgroundColor().name());
        QVERIFY2(difference >= 24, qPrintable(QStringLiteral("page %1, toast edge %2").arg(page.name(), outline.name())));
        MyPopup::closeEasy();
        // The next theme's row uses the same toast item, so it must be gone before that row
        // starts.
        QTRY_VERIFY(!toast->isVisible());
    }

    void loadingShowsUntilClosedOrReplaced()
    {
        QQuickItem *loading = toastItem("loading");
        QQuickItem *toast = toastItem("toast");
        MyPopup::showEasyLoading(QStringLiteral("正在加载"));
        QTRY_VERIFY(loading->isVisible() && loading->opacity() == 1.0);
        QCOMPARE(toastItem("loadingText")->property("text").toString(), QStringLiteral("正在加载"));
        // Waits longer than a toast would live, to show that loading does not share its timer.
        QTest::qWait(MyPopup::toastMs + 300);   // no time limit of its own
        QVERIFY(loading->isVisible());

        // A tap does not close it without dismissOnTap, and the page below stays usable.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 500));
        QCOMPARE(MyPopup::instance()->kind(), MyPopup::Kind::Loading);

        // A toast replaces it.
        MyPopup::showSWinToast(QStringLiteral("网络错误"));
        QTRY_VERIFY(!loading->isVisible());
        QVERIFY(toast->isVisible());

        // The second argument is dismissOnTap. The click below hits the same point as the earlier
        // one, so this flag alone makes the difference.
        eval(QStringLiteral("MyPopup.showEasyLoading('可点击关闭', true)"));
        QTRY_VERIFY(loading->isVisible());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 500));
        QTRY_VERIFY(!loading->isVisible());

        // Unlike a toast, loading with an empty text is still shown.
        MyPopup::showEasyLoading(QString());
        QTRY_VERIFY(loading->isVisible());
        MyPopup::closeEasy();
        QTRY_VERIFY(!loading->isVisible());
    }

    void successShowsForTwoSeconds()
    {
        QQuickItem *success = toastItem("success");
        MyPopup::showEasySuccess(QStringLiteral("保存成功"));
        QTRY_VERIFY(success->isVisible());
        QCOMPARE(toastItem("successText")->property("text").toString(), QStringLiteral("保存成功"));
        // This is only an upper bound: a success message that vanished early would pass too.
        QTRY_VERIFY_WITH_TIMEOUT(!success->isVisible(), MyPopup::successMs + 2000);
    }

    void pagesFollowTheNavigator()
    {
        QVERIFY(topPage()->objectName() == QStringLiteral("tabsPage"));
        // The result object's done flag turns true when the page closes, not when it opens, so
        // opening is judged by the stack's depth.
        auto pending = startRoute("/setting/about", QVariantMap{{"from", "test"}});
        QTRY_VERIFY(!busy() && depth() == 2);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/setting/about"));
        QCOMPARE(topPage()->objectName(), QStringLiteral("aboutPage"));
        QCOMPARE(eval(QStringLiteral("MyRoute.arguments.from")).toString(), QStringLiteral("test"));

        // The page's back button closes it with nothing.
        QQuickItem *backButton = topPage()->findChild<QQuickItem *>(QStringLiteral("backButton"));
        QVERIFY(backButton);
        // The button's centre is mapped to scene coordinates, which are the window's own, as
        // mouseClick expects a point in the window.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          backButton->mapToScene(QPointF(backButton->width() / 2, backButton->height() / 2)).toPoint());
        QTRY_VERIFY(pending->done);
        QTRY_VERIFY(!busy() && depth() == 1);

        // From QML, with the result handed to the caller's function.
        eval(QStringLiteral("MyRoute.toNamed('/lyrics', 1).then(r => MyPopup.showSWinToast('result ' + r))"));
        QTRY_VERIFY(!busy() && depth() == 2);
        QCOMPARE(MyRoute_c::currentRoute(), QStringLiteral("/lyrics"));
        QCOMPARE(MyNavigator_c::instance()->arguments().toInt(), 1);
        eval(QStringLiteral("MyRoute.back('done')"));
        QTRY_VERIFY(!busy() && depth() == 1);
        // The caller's function runs once the result is delivered, which may come after the page
        // is gone, so the text is polled.
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("result done"));
    }

    void unknownNamesShowTheUnknownPage()
    {
        // The returned handle can be dropped: the waiting coroutine holds its own reference to the
        // result.
        startRoute("/no/such/page");
        QTRY_VERIFY(!busy() && depth() == 2);
        QQuickItem *unknown = topPage();
        QQuickItem *body = unknown->findChild<QQuickItem *>(QStringLiteral("bodyText"));
        QCOMPARE(body->property("text").toString(), QStringLiteral("页面走丢了......"));
        QVERIFY(body->isVisible());
        MyRoute_c::back();
        QTRY_VERIFY(!busy() && depth() == 1);
        // The unknown page is one shared object.
        startRoute("/another/missing/page");
        QTRY_VERIFY(!busy() && depth() == 2);
        QCOMPARE(topPage(), unknown);
    }

    void nowPlayingLeavesThePageBelowDrawn()
    {
        QQuickItem *tabs = topPage();
        startRoute("/musicWarp");
        QTRY_VERIFY(!busy() && depth() == 2);
        QVERIFY(tabs->isVisible());   // not opaque
        startRoute("/setting");
        QTRY_VERIFY(!busy() && depth() == 3);
        QVERIFY(!tabs->isVisible());   // an opaque page hides what lies below
        MyRoute_c::back();
        // Both steps back are requested without a wait between them; the check that follows waits
        // for the two together.
        MyRoute_c::back();
        QTRY_VERIFY(!busy() && depth() == 1);
        QVERIFY(tabs->isVisible());
    }

    void homeRoutesShowTheirTab()
    {
        // The route pushes a second home page over the first one, so the depth grows to 2 instead
        // of the first page changing its tab.
        startRoute("/home/user");
        QTRY_VERIFY(!busy() && depth() == 2);
        QCOMPARE(topPage()->property("currentIndex").toInt(), 0);
        // The home tab's texts are the translated ones, and follow the locale.
        QObject *label = topPage()->findChild<QObject *>(QStringLiteral("userName"));
        QVERIFY(label);
        // The same label object is read after each change, so its text must update in place,
        // without the page being built again.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("en_US")));
        QCOMPARE(label->property("text").toString(), QStringLiteral("Tourist"));
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        QCOMPARE(label->property("text").toString(), QStringLiteral("游客"));
        // Later tests should not inherit the zh_CN set above.
        MyViewStr_c::instance()->setLocale(std::nullopt);
        startRoute("/home/music");
        QTRY_VERIFY(!busy() && depth() == 3);
        QCOMPARE(topPage()->property("currentIndex").toInt(), 1);
    }

    void aRebuiltFrameReplaysTheStack()
    {
        startRoute("/setting");
        startRoute("/setting/ui");
        QTRY_VERIFY(!busy() && depth() == 3);
        // The frame is built again in the same engine, as the window's rebuild does.
        QQmlComponent component(m_view->engine(), QUrl(QStringLiteral("qrc:/Tesselo/AppFrame.qml")));
        std::unique_ptr<QObject> rebuilt(component.create());
        QVERIFY2(rebuilt, qPrintable(component.errorString()));
        QObject *otherStack = rebuilt->findChild<QObject *>(QStringLiteral("routeStack"));
        // Read without waiting: the new stack must already hold all three pages when create()
        // returns, although the navigator sends no new route.
        QCOMPARE(otherStack->property("depth").toInt(), 3);
        QCOMPARE(otherStack->property("currentItem").value<QQuickItem *>()->objectName(), QStringLiteral("uiSettingPage"));
    }

    void designUnitsFollowTheWindow()
    {
        // The unit is the smaller of width / 1080 and height / 1920, with the height counted as at
        // least 700. For 960 × 540 that is 0.889 against 0.365, so u(100) is about 36.46; for 400
        // × 900 it is 0.370 against 0.469, so about 37.04.
        const auto unitIs = [this](double expected) {
            return qAbs(eval(QStringLiteral("MyScreen.u(100)")).toDouble() - expected) < 1e-9;
        };
        // 960 × 540: the height counts as 700, so the height factor 700 / 1920 is the smaller.
        QVERIFY(unitIs(100.0 * 700 / 1920));
        m_view->resize(400, 900);   // narrow: the width factor is the smaller
        QTRY_VERIFY(unitIs(100.0 * 400 / 1080));
        // The view is shared, so its usual size is restored; the drop test's point is the centre
        // of a 960 × 540 window.
        m_view->resize(960, 540);
        QTRY_VERIFY(unitIs(100.0 * 700 / 1920));
    }

    void droppedFilesKeepTheirOrder()
    {
        // The signal is declared in QML and has no C++ member to point to, so the spy needs the
        // string form.
        QSignalSpy dropped(root(), SIGNAL(filesDropped(QVariant)));
        QMimeData data;
        // The names are out of alphabetical order, so sorting them would be noticed, and the space
        // checks that a URL survives the trip to QML.
        const QList<QUrl> urls{QUrl::fromLocalFile("/music/b.flac"), QUrl::fromLocalFile("/music/a song.mp3")};
        data.setUrls(urls);
        const QPoint at(480, 270);
        // A drop reaches an item only after a drag has entered it, so enter, move and drop are
        // sent in that order. sendEvent delivers at once, which is why the signal count is checked
        // without waiting.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &drop);
        QCOMPARE(dropped.size(), 1);
        const QVariantList got = dropped.at(0).at(0).toList();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).toUrl(), urls.at(0));
        QCOMPARE(got.at(1).toUrl(), urls.at(1));
    }
};

// The frame needs a window and a GUI application object, so the guiless main would not do here.
QTEST_MAIN(TestAppFrame)
#include "tst_appframe.moc"
