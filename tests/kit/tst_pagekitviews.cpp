#include "AudioStore.h"
#include "MyAudioViews.h"
#include "EditImagePageArg.h"
#include "MyImagePicker.h"
#include "GlobalStore.h"
#include "ImageFixtures.h"
#include "MsgStore.h"
#include "MyPopup.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "MyViewStr.h"
#include "OverlayStore.h"
#include "PlaylistStore.h"
#include "PluginsStore.h"
#include "PopupTestUtil.h"
#include "QuickTestSupport.h"
#include "RouteTestUtil.h"
#include "SettingStore.h"
#include "SongListViews.h"
#include "TextInputPageArg.h"
#include "ThemeStore.h"
#include "UserStore.h"
#include "WindowWait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)

// The page kit's views in the application frame, in a real window: the page frame and the
// adaptive layout, popups, snack bars, the message list, and the text input and crop pages, each
// driven as a user would. With TESSELO_SHOTS set to a folder, each case also leaves screenshots
// there in a light and a night theme.
class TestPageKitViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_view = nullptr;
    ThemeStore *m_theme = nullptr;
    std::shared_ptr<FakeMiddleware> m_warpGuard = std::make_shared<FakeMiddleware>();
    MyNavigator_c *nav() { return MyNavigator_c::instance(); }

    QQuickItem *root() { return m_view->findChild<QQuickItem *>(QStringLiteral("appFrame")); }
    // Every item below `item` in the scene (views loaded by a Loader have no QObject parent).
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QQuickItem *find(const char *name)
    {
        QList<QQuickItem *> all;
        collect(root(), QString::fromUtf8(name), all);
        // The visible one, when several exist (pages below stay built).
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return all.isEmpty() ? nullptr : all.constLast();
    }
    QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem *item) { QTest::mouseClick(m_view, Qt::LeftButton, {}, centreOf(item)); }
    void clickAt(QPoint p) { QTest::mouseClick(m_view, Qt::LeftButton, {}, p); }
    // Esc, the window's back action (a window shortcut: the window must be the active one).
    void pressEsc()
    {
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view, myWindowWaitMs));
        QTest::keyClick(m_view, Qt::Key_Escape);
    }
    // Evaluates JavaScript with the application frame's imports (the context of an object made by
    // AppFrame.qml).
    QVariant eval(const QString &js)
    {
        QObject *inside = root()->findChild<QObject *>(QStringLiteral("routeStack"));
        QQmlExpression expression(qmlContext(inside), inside, js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error().toString();
        return value;
    }
    bool settled()
    {
        QObject *stack = root()->findChild<QObject *>(QStringLiteral("routeStack"));
        return !stack->property("busy").toBool();
    }
    // The window's size; the frame's page area is what lies below the title bar.
    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(int(m_view->contentItem()->width()), w);
        QTRY_COMPARE(int(m_view->contentItem()->height()), h);
        QTRY_COMPARE(int(root()->width()), w);
        QTRY_COMPARE(qRound(root()->mapToScene(QPointF(0, root()->height())).y()), h);   // the frame fills the rest
        QTest::qWait(50);   // bindings that follow the size
    }
    // Screenshots of the window in the light and the night theme, when asked for.
    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TESSELO_SHOTS");
        if (folder.isEmpty())
            return;
        for (const auto &[index, side] : {std::pair{MyThemeIndex_e::tesseloLight, "light"}, std::pair{MyThemeIndex_e::tesseloNight, "night"}}) {
            m_theme->setIndex(index);
            QTest::qWait(400);
            m_view->grabWindow().save(folder + u'/' + name + u'-' + QLatin1String(side) + QStringLiteral(".png"));
        }
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
    }

    template <typename T>
    void expose(T *store, const char *name)
    {
        MyStoreRegistry::put(store);
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, name, store);
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        expose(new GlobalStore(), "GlobalStore");
        expose(new SettingStore(), "SettingStore");
        m_theme = new ThemeStore();
        expose(m_theme, "ThemeStore");
        auto *audio = new AudioStore();
        expose(audio, "AudioStore");
        myInstallAudioViews(audio);
        expose(new PlaylistStore(), "PlaylistStore");
        expose(new OverlayStore(), "OverlayStore");
        expose(new MsgStore(), "MsgStore");
        // What the tab frame under the pages reads.
        expose(new UserStore(), "UserStore");
        expose(new PluginsStore(), "PluginsStore");
        myRegisterSongListViewTypes();
        myRegisterRouteQml();
        MyRoute_c::setMiddleware(QStringLiteral("MuiscWarpMiddleware_c"), m_warpGuard);

        // The window frame (title bar, back action) around the application frame, as Main.qml has it.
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
        QVERIFY(QTest::qWaitForWindowActive(m_view, myWindowWaitMs));
        QTRY_VERIFY(nav()->hasOverlay());
    }
    void cleanup()
    {
        nav()->reset();
        QTRY_VERIFY(settled());
        resize(540, 960);
    }
    void cleanupTestCase() { m_engine.reset(); }

    void pageFrameInNarrowAndWideWindows_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addRow("narrow") << QSize(540, 960);
        QTest::addRow("wide") << QSize(1280, 720);
    }
    void pageFrameInNarrowAndWideWindows()
    {
        QFETCH(QSize, window);
        resize(window.width(), window.height());
        auto page = startRoute(QStringLiteral("/setting/about"));
        QTRY_VERIFY(settled() && find("pageTitle"));
        QCOMPARE(find("pageTitle")->property("text").toString(), QStringLiteral("关于"));
        QCOMPARE(find("pageTitleRow")->height(), nav()->unit(120));
        QCOMPARE(find("pageHeader")->height(), nav()->unit(180));
        QVERIFY(find("floatingIcon")->isVisible());
        shot(QStringLiteral("page-frame-") + QString::fromLatin1(QTest::currentDataTag()));

        // The page lies on the theme's background gradient, top centre to bottom right: in the
        // empty right half of the title row the page shows the gradient's colour there.
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickItem *background = find("pageBackground");
        QVERIFY(background);
        const QVariantMap gradient = background->property("decoration").toMap().value(QStringLiteral("gradient")).toMap();
        QVERIFY(!gradient.isEmpty());
        QQuickItem *row = find("pageTitleRow");
        const QPointF probe = row->mapToItem(background, QPointF(row->width() * 0.75, row->height() / 2));
        // Where the probe lies along the axis from (x1, y1) to (x2, y2), in fractions of the page.
        const QPointF from(gradient.value(QStringLiteral("x1")).toReal(), gradient.value(QStringLiteral("y1")).toReal());
        const QPointF axis = QPointF(gradient.value(QStringLiteral("x2")).toReal(), gradient.value(QStringLiteral("y2")).toReal()) - from;
        const QPointF rel(probe.x() / background->width() - from.x(), probe.y() / background->height() - from.y());
        // (The page's pixels: the fractions scale with the page's sides.)
        const QPointF axisPx(axis.x() * background->width(), axis.y() * background->height());
        const QPointF relPx(rel.x() * background->width(), rel.y() * background->height());
        const qreal t = QPointF::dotProduct(relPx, axisPx) / QPointF::dotProduct(axisPx, axisPx);
        const QColor expected = quickGradientAt(gradient, t);
        QVERIFY(quickColourOff(expected, m_theme->mytheme()->backgroundColor) >= 3);
        const QPoint pixel = background->mapToScene(probe).toPoint() * m_view->effectiveDevicePixelRatio();
        QTRY_VERIFY2_WITH_TIMEOUT(quickColourOff(m_view->grabWindow().pixelColor(pixel), expected) <= 2,
                                  qPrintable(m_view->grabWindow().pixelColor(pixel).name() + QStringLiteral(" where the gradient gives ")
                                             + expected.name()), 5000);

        // A tap on the header outside the back button and the mini player opens the now-playing
        // page (the mini player's bar seeks, its texts take taps without acting).
        QQuickItem *header = find("pageHeader");
        clickAt(header->mapToScene(QPointF(header->width() - nav()->unit(100), header->height() / 2)).toPoint());
        QTRY_COMPARE(MyRoute_c::currentRoute(), QStringLiteral("/musicWarp"));
        MyRoute_c::back();
        QTRY_VERIFY(settled());
        // The back button closes the page with nothing.
        click(find("backButton"));
        QTRY_VERIFY(page->done);
        QVERIFY(!page->result.isValid());
    }

    void alertDialog()
    {
        eval(QStringLiteral("MyPopup.showGetAlert('退出应用', {contentStr: '退出还是后台播放?', textConfirm: '退出应用', "
                            "textCancel: '后台播放', onConfirm: d => d.close(true), onCancel: d => d.close(false)})"
                            ".then(r => MyPopup.showSWinToast('answer ' + r))"));
        QTRY_VERIFY(find("alertConfirm"));
        QCOMPARE(find("alertContent")->isVisible(), true);
        shot(QStringLiteral("alert"));
        click(find("alertCancel"));
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("answer false"));

        // With no handlers both buttons only close; a tap outside closes too.
        eval(QStringLiteral("MyPopup.showGetAlert('提示', {contentStr: '内容'})"));
        QTRY_VERIFY(find("alertConfirm"));
        QVERIFY(find("alertConfirm")->findChild<QObject *>()); // built
        clickAt(QPoint(m_view->width() / 5, m_view->height() * 9 / 10));   // outside the box
        QTRY_COMPARE(nav()->depth(), 0);
    }

    void sheetsInBothLayouts_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("column");
        QTest::addRow("column") << QSize(540, 960) << true;
        QTest::addRow("wide") << QSize(1280, 720) << false;
    }
    void sheetsInBothLayouts()
    {
        QFETCH(QSize, window);
        QFETCH(bool, column);
        resize(window.width(), window.height());
        eval(QStringLiteral("MyPopup.showBottomSheet(null, '选择音质', {depict: '更高的音质需要更多流量'})"));
        QTRY_VERIFY(find("sheetBox"));
        QQuickItem *box = find("sheetBox");
        QQuickItem *layer = find("popupLayer");
        QTRY_COMPARE(box->y() + box->height() + (column ? 0 : nav()->unit(30)), layer->height());
        if (column)
            QCOMPARE(box->width(), layer->width());
        else
            QCOMPARE(box->width(), std::min(layer->width(), 0.9 * nav()->viewWidth()));
        QCOMPARE(find("sheetTitle")->property("text").toString(), QStringLiteral("选择音质"));
        shot(QStringLiteral("sheet-") + QString::fromLatin1(QTest::currentDataTag()));
        pressEsc();   // the back action closes it
        QTRY_COMPARE(nav()->depth(), 0);
    }

    void sheetThatMayNotBeDismissed()
    {
        eval(QStringLiteral("MyPopup.showBottomSheet(null, '必须选择', {enableDismissible: false})"));
        QTRY_VERIFY(find("sheetBox"));
        clickAt(QPoint(m_view->width() / 5, m_view->height() / 4));   // on the barrier
        pressEsc();
        QTest::qWait(300);
        QCOMPARE(nav()->depth(), 1);
    }

    void choiceSheet()
    {
        eval(QStringLiteral("MyPopup.showSimpleSelectData([1, 2, 3], 2, 3, '选择', v => '选项' + v, {})"
                            ".then(v => MyPopup.showSWinToast('chosen ' + v))"));
        QTRY_VERIFY(find("selectList"));
        shot(QStringLiteral("choice-sheet"));
        MySelectSheet_c *sheet = topCall<MySelectSheet_c>();
        QVERIFY(sheet);
        sheet->choose(0);
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("chosen 1"));
    }

    void colourSheet()
    {
        eval(QStringLiteral("MyPopup.showSelectColor('#ff66ccff', c => MyPopup.showSWinToast('colour ' + c), [], '主题色')"));
        QTRY_VERIFY(find("colorCode"));
        shot(QStringLiteral("colour-sheet"));
        QCOMPARE(find("colorCode")->property("text").toString(), QStringLiteral("#FF66CCFF"));
        topCall<MyColorSheet_c>()->setColor(QColor(Qt::red));
        QTRY_COMPARE(find("colorCode")->property("text").toString(), QStringLiteral("#FFFF0000"));
        QTRY_VERIFY(MyPopup::instance()->text().startsWith(QStringLiteral("colour ")));
    }

    void snackBarWithTitleAlone()
    {
        MyPopup::showSnackBar(QStringLiteral("窗口已置顶"), QString(), {.durationMs = 1500});
        QTRY_VERIFY(find("snackBar") && find("snackBar")->isVisible());
        QCOMPARE(find("snackBarTitle")->property("text").toString(), QStringLiteral("窗口已置顶"));
        QVERIFY(!find("snackBarContent")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!find("snackBar")->isVisible(), 5000);
    }

    void textInputPage_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("leave");
        QTest::addRow("narrow, confirmed") << QSize(540, 960) << "confirm";
        QTest::addRow("wide, Esc") << QSize(1280, 720) << "esc";
        QTest::addRow("tall narrow, lower half") << QSize(540, 1900) << "lower";
    }
    void textInputPage()
    {
        QFETCH(QSize, window);
        QFETCH(QString, leave);
        resize(window.width(), window.height());
        TextInputPageArg_c arg({.title = QStringLiteral("新建文件夹"),
                                .tip = QStringLiteral("每行输入一个bv号,或是包含一个bv号.\n一行中如果出现多个bv号将只提取第一个."),
                                .text = QStringLiteral("音乐")});
        auto page = startRoute(TextInputPageArg_c::route(), QVariant::fromValue<QObject *>(&arg));
        QTRY_VERIFY(settled() && find("textInputConfirm"));
        // A tip of two lines shows both.
        QQuickItem *tip = find("textInputTip");
        QVERIFY(tip);
        QVERIFY(!tip->property("truncated").toBool());
        QCOMPARE(tip->property("lineCount").toInt(), 2);
        shot(QStringLiteral("text-input-") + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
        if (leave == "confirm") {
            // The input takes the focus 200 ms after the page is built.
            QTRY_VERIFY(m_view->activeFocusItem() && m_view->activeFocusItem()->inherits("QQuickTextEdit"));
            for (const char c : {'a', 'b', 'c'})
                QTest::keyClick(m_view, c);
            click(find("textInputConfirm"));
            QTRY_VERIFY(page->done);
            // The starting text was selected: typing replaced it.
            QCOMPARE(page->result.toString(), QStringLiteral("abc"));
        } else if (leave == "esc") {
            pressEsc();
            QTRY_VERIFY(page->done);
            QVERIFY(!page->result.isValid());
        } else {
            QQuickItem *lower = find("textInputLowerHalf");
            QVERIFY(lower && lower->isVisible());
            click(lower);
            QTRY_VERIFY(page->done);
            QVERIFY(!page->result.isValid());
        }
    }

    void cropPage()
    {
        const QString path = QDir::homePath() + QStringLiteral("/photo.png");
        fixtures::marked(400, 300, 40, 40).save(path);
        EditImagePageArg_c arg(MySrcImage_c(path, MySrcInfo_c{MySrcType_e::Local}), 1.0, 1.0);
        auto page = startRoute(EditImagePageArg_c::route(), QVariant::fromValue<QObject *>(&arg));
        QTRY_VERIFY(settled() && find("cropFrame") && find("cropFrame")->isVisible());
        shot(QStringLiteral("crop-page"));
        QTRY_VERIFY(find("editImageConfirm")->isVisible());
        click(find("editImageConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(page->done, 10000);
        const QImage result = QImage::fromData(page->result.toByteArray());
        QCOMPARE(result.width(), result.height());   // the square frame of the ratio 1
        QVERIFY2(result.width() >= 295 && result.width() <= 300, qPrintable(QString::number(result.width())));
    }

    // The image view's "更换" bar reaches the picker: its sheet offers "本地图片" only (no Bilibili
    // plug-in), and leaving it gives nothing.
    void imageViewReachesThePicker()
    {
        eval(QStringLiteral("MyKitTheme.localImagePicker(1.0).then(t => MyPopup.showSWinToast('picked ' + (t ? t : 'nothing')))"));
        QTRY_VERIFY(find("pickLocalImage") && find("pickLocalImage")->isVisible());
        QVERIFY(!find("pickBiliImage")->isVisible());
        QCOMPARE(topCall<MySheet_c>()->title(), QStringLiteral("选择图片"));
        pressEsc();
        QTRY_COMPARE(MyPopup::instance()->text(), QStringLiteral("picked nothing"));
    }

    void messageList()
    {
        MsgStore *msg = GlobalStore::msg_s();
        QCoro::waitFor(msg->initDo());
        const int id = msg->insert({.svg = QStringLiteral("cloudShare"), .label = QStringLiteral("正在上传：1/3")});
        QTRY_VERIFY(find("msgTab") && find("msgTab")->isVisible());
        QCOMPARE(find("msgTabCount")->property("text").toString(), QStringLiteral("1"));
        shot(QStringLiteral("message-list-closed"));
        click(find("msgTabOpen"));
        QTRY_VERIFY(find("msgPanel") && find("msgPanel")->isVisible());
        QCOMPARE(find("msgCount")->property("text").toString(), QStringLiteral(" 1 条消息"));
        shot(QStringLiteral("message-list-open"));
        msg->remove(id);
        QTRY_VERIFY(!find("msgPanel")->isVisible());
        QVERIFY(!msg->spread());
    }
};

QTEST_MAIN(TestPageKitViews)
#include "tst_pagekitviews.moc"
