// How Qt Quick draws: in software without a graphics device, through OpenGL with one; Qt's own
// settings win over the device. The program started as a user starts it, on an X server of its
// own: drawing in software, its start never loads the OpenGL driver (Mesa's DRI driver and the
// LLVM it compiles shaders with, some 140 MB that nothing would draw with).
#include "MyGraphicsApi.h"
#include "RunProcess.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The libraries of the OpenGL driver that the process has mapped.
QStringList driverLibraries(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return {u"(no maps)"_s};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        if ((path.contains(u"_dri.so"_s) || path.contains(u"libLLVM"_s) || path.contains(u"libgallium"_s))
            && !found.contains(path))
            found << path;
    }
    return found;
}

} // namespace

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

    // The program's window is up: drawing in software (Mesa told to draw in software, as on a
    // machine without a graphics device), no part of the driver is mapped; drawing through
    // OpenGL, the driver is there (the check sees it).
    void startMapsTheDriverOnlyForOpenGL_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("driver");
        QTest::addRow("software") << QStringList{u"LIBGL_ALWAYS_SOFTWARE=1"_s} << false;
        QTest::addRow("OpenGL") << QStringList{u"LIBGL_ALWAYS_SOFTWARE=1"_s, u"QSG_RHI_BACKEND=opengl"_s} << true;
    }
    void startMapsTheDriverOnlyForOpenGL()
    {
        QFETCH(QStringList, env);
        QFETCH(bool, driver);
        if (qEnvironmentVariableIsEmpty("DISPLAY") || runProcess(u"xdotool"_s, {u"version"_s}).code != 0)
            QSKIP("needs an X display and xdotool");
        const QString program = qEnvironmentVariable("TESSELO_BUILD_DIR") + u"/bin/tesselo"_s;
        QVERIFY(QFile::exists(program));
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : env)
            e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
        const auto end = qScopeGuard([&p] {
            p.terminate();
            if (!p.waitForFinished(60000))
                p.kill();
        });
        const RunResult shown = runProcess(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
                                                          QString::number(p.processId())}, 60000);
        QVERIFY2(shown.code == 0, "the window did not show");
        QTest::qWait(2000);   // the start's steps after its first frame
        QCOMPARE(p.state(), QProcess::Running);
        const QStringList mapped = driverLibraries(p.processId());
        QVERIFY2(mapped.isEmpty() != driver, qPrintable(mapped.join(u", "_s)));
    }
};

QTEST_GUILESS_MAIN(TestGraphicsApi)
#include "tst_graphicsapi.moc"
