// Idle CPU benchmark: the process's CPU time over 10 s of nothing changing, with a window showing
// a page of the component kit (buttons, input, texts, tags, markdown, progress, ring, switches,
// settings list, picture, time picker), against a bare Qt Quick window (a Window with a Text) in
// the same run. Each window settles for 2 s before its 10 s are measured.
#include "KitViewSupport.h"
#include "MyGraphicsApi.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)

namespace {

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU milliseconds used while the window stands still for 10 s.
double idleCpuOf(QWindow *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "idle-cpu: the window was not shown\n");
    QTest::qWait(2000);
    const double before = cpuMs();
    QTest::qWait(10000);
    return cpuMs() - before;
}

} // namespace

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QGuiApplication app(argc, argv);
    KitStores stores;
    stores.registerAll();

    QQmlComponent bare(stores.engine);
    bare.setData("import QtQuick\nWindow { width: 1000; height: 760; Text { text: \"Tesselo\" } }", QUrl());
    std::unique_ptr<QObject> bareWindow(bare.create());
    if (!qobject_cast<QWindow *>(bareWindow.get())) {
        std::fprintf(stderr, "idle-cpu: %s\n", qPrintable(bare.errorString()));
        return 1;
    }
    const double floorMs = idleCpuOf(qobject_cast<QWindow *>(bareWindow.get()));
    bareWindow.reset();

    QFile scene(QStringLiteral(TESSELO_KIT_SCENE));
    if (!scene.open(QIODevice::ReadOnly))
        return 1;
    qputenv("TESSELO_SOURCE_DIR", TESSELO_SOURCE_ROOT);
    auto view = kitView(stores.engine, scene.readAll(), {1000, 760}, {}, QStringLiteral("scenes/idleKit.qml"));
    if (!view)
        return 1;
    const double kitMs = idleCpuOf(view.get());
    view.reset();
    stores.release();
    // Both are near zero when nothing moves: a floor of 1 ms keeps the ratio meaningful.
    std::printf("bench idle-cpu: %.1f ms; baseline a bare Qt Quick window (Window with a Text): %.1f ms; ratio %.2f\n",
                kitMs, floorMs, std::max(kitMs, 1.0) / std::max(floorMs, 1.0));
    return 0;
}
