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

private slots:
    void initTestCase()
    {
        m_theme = new ThemeStore();
        MyStoreRegistry::put(m_theme);
        QQmlEngine::setObjectOwnership(m_theme, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "ThemeStore", m_theme);
    }
    void gallery()
    {
        QQuickView view;
        myInstallViewProviders(*view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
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
