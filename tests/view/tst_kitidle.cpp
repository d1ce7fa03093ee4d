// Still when idle: the kit's views at rest swap no frame; the ones that move (a marquee that does
// not fit, a loading button, the liquid fill) draw, and stop once the window is minimised or
// their page is covered by another.
#include "KitViewSupport.h"
#include "QuickTestSupport.h"
#include "WindowWait.h"

#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

using namespace Qt::StringLiterals;

class TestKitIdle : public QObject {
    Q_OBJECT
    KitStores m_stores;
    std::unique_ptr<QQuickView> m_view;

    void eval(const QString &js) { quickEval(m_view->rootObject(), js); }
    // Frames swapped over `ms` milliseconds, after the window has settled (when asked).
    int framesOver(int ms, bool settleFirst = true)
    {
        if (settleFirst)
            quickSettle(m_view.get());
        return quickFramesOver(m_view.get(), ms);
    }

private slots:
    void initTestCase() { m_stores.registerAll(); }
    void cleanupTestCase() { m_stores.release(); }
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"^(qrc|file):"_s));
        QFile file(kitSourceDir() + u"scenes/idleKit.qml"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_view = kitView(m_stores.engine, file.readAll(), {1000, 760}, {}, u"scenes/idleKit.qml"_s);
        QVERIFY(m_view);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), myWindowWaitMs));
    }
    void cleanup() { m_view.reset(); }

    void atRestSwapsNoFrame() { QCOMPARE(framesOver(2000), 0); }

    void movingViewsDrawUntilMinimised()
    {
        eval(u"scene.busy = true"_s);
        QVERIFY(framesOver(2000, false) > 10);
        m_view->setWindowStates(Qt::WindowMinimized);
        QTRY_COMPARE(m_view->visibility(), QWindow::Minimized);
        QCOMPARE(framesOver(2000), 0);
        m_view->setWindowStates(Qt::WindowNoState);
        QVERIFY(framesOver(2000, false) > 10);   // and move again when the window comes back
    }

    void movingViewsStopWhenCovered()
    {
        eval(u"scene.busy = true"_s);
        QVERIFY(framesOver(1500, false) > 10);
        eval(u"scene.cover()"_s);
        QObject *stack = m_view->rootObject()->findChild<QObject *>(u"stack"_s);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QCOMPARE(framesOver(2000), 0);
    }
};

QTEST_MAIN(TestKitIdle)
#include "tst_kitidle.moc"
