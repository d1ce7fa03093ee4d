// How Qt Quick draws: in software without a graphics device, through OpenGL with one; Qt's own
// settings win over the device.
#include "MyGraphicsApi.h"

#include <QTest>

class TestGraphicsApi : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("software");
        QTest::newRow("no device") << QStringList{} << false << true;
        QTest::newRow("a device") << QStringList{} << true << false;
        QTest::newRow("a device, Mesa told to draw in software") << QStringList{"LIBGL_ALWAYS_SOFTWARE=1"} << true << true;
        QTest::newRow("Qt's software backend") << QStringList{"QT_QUICK_BACKEND=software"} << true << true;
        QTest::newRow("Qt's OpenGL, no device") << QStringList{"QSG_RHI_BACKEND=opengl"} << false << false;
        QTest::newRow("another backend, no device") << QStringList{"QT_QUICK_BACKEND=rhi"} << false << false;
        QTest::newRow("Qt's backend beats Mesa's setting")
            << QStringList{"QT_QUICK_BACKEND=rhi", "LIBGL_ALWAYS_SOFTWARE=1"} << false << false;
    }
    void choice()
    {
        QFETCH(QStringList, env);
        QFETCH(bool, device);
        QFETCH(bool, software);
        QProcessEnvironment e;
        for (const QString &kv : env)
            e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        QCOMPARE(myGraphicsApiFor(e, device), software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    }
};

QTEST_GUILESS_MAIN(TestGraphicsApi)
#include "tst_graphicsapi.moc"
