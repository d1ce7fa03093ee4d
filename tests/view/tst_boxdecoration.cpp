#include "GlobalStore.h"
#include "MyShadowImageProvider.h"
#include "MyViewSetup.h"
#include "ThemeStore.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

class TestBoxDecoration : public QObject {
    Q_OBJECT
    ThemeStore *m_theme = nullptr;
    // One engine for every view: the store singletons belong to one engine.
    QQmlEngine *m_engine = nullptr;

    // Shows a scene given as QML text.
    static bool showScene(QQuickView &view, const char *qml)
    {
        auto *component = new QQmlComponent(view.engine(), &view);
        component->setData(QByteArray(qml), QUrl(QStringLiteral("file:///scene.qml")));
        QObject *root = component->create();
        if (!root) {
            qWarning() << component->errorString();
            return false;
        }
        view.setContent(component->url(), component, root);
        view.resize(int(root->property("width").toReal()), int(root->property("height").toReal()));
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

private slots:
    void initTestCase()
    {
        m_theme = new ThemeStore();
        MyStoreRegistry::put(m_theme);
        QQmlEngine::setObjectOwnership(m_theme, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "ThemeStore", m_theme);
        m_engine = new QQmlEngine(this);
        myInstallViewProviders(*m_engine);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // An empty decoration adds nothing; a raised tesseloLight button darkens the page down-right of
    // it and lightens it up-left.
    void pixels()
    {
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickView view(m_engine, nullptr);
        view.setColor(m_theme->mytheme()->backgroundColor);
        QVERIFY(showScene(view, R"(import QtQuick
import Tesselo.Stores
import Tesselo.Components
Item {
    width: 400; height: 200
    MyBoxDecoration { objectName: "empty"; x: 20; y: 40; width: 150; height: 120
        decoration: ThemeStore.mytheme.listBoxItemDecoration(false, 120, 1) }
    MyBoxDecoration { objectName: "raised"; x: 230; y: 40; width: 120; height: 120
        decoration: ThemeStore.mytheme.btnDecoration(120, 120, false, false, 1) }
})"));
        auto *empty = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("empty"));
        QVERIFY(empty);
        QVERIFY(empty->childItems().isEmpty());
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = view.grabWindow()).pixelColor(230 + 120 + 6, 40 + 120 + 6).lightness()
                                     < m_theme->mytheme()->backgroundColor.lightness(), 5000);
        const QColor background = m_theme->mytheme()->backgroundColor;
        for (int x = 0; x < 175; x += 7)
            for (int y = 0; y < 200; y += 7)
                QCOMPARE(shot.pixelColor(x, y).rgb(), background.rgb());
        QVERIFY(shot.pixelColor(230 - 5, 40 - 5).lightness() > background.lightness());
    }

    // Once a list of decorated rows stops scrolling, no frame is drawn.
    void stillAfterScroll()
    {
        m_theme->setIndex(MyThemeIndex_e::tesseloLight);
        QQuickView view(m_engine, nullptr);
        QVERIFY(showScene(view, R"(import QtQuick
import Tesselo.Stores
import Tesselo.Components
ListView {
    width: 400; height: 600
    model: 300
    delegate: Item {
        width: ListView.view.width; height: 90
        MyBoxDecoration { anchors.fill: parent; anchors.margins: 12
            decoration: ThemeStore.mytheme.listBoxItemDecoration(index % 2 === 0, 90, 0.5) }
        Text { anchors.centerIn: parent; text: index }
    }
})"));
        QObject *list = view.rootObject();
        list->setProperty("contentY", 4000);
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -3000));
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 10000);
        QTest::qWait(800);   // the frame that shows the rest position
        int frames = 0;
        connect(&view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(2000);
        QCOMPARE(frames, 0);
    }

    void gallery()
    {
        QQuickView view(m_engine, nullptr);
        view.setSource(QUrl::fromLocalFile(qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/view/DecorationGallery.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString dir = qEnvironmentVariable("TESSELO_SHOTS_DIR");
        for (int i = 0; i < MyThemeIndex_c::count; ++i) {
            m_theme->setIndex(MyThemeIndex_e(i));
            QTest::qWait(200);
            const QImage shot = view.grabWindow();
            if (!dir.isEmpty())
                shot.save(QDir(dir).filePath(QStringLiteral("gallery-%1.png").arg(MyThemeIndex_c::name(MyThemeIndex_e(i)))));
        }
    }
};

QTEST_MAIN(TestBoxDecoration)
#include "tst_boxdecoration.moc"
