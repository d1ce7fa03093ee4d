#pragma once

// What the lyric view benchmarks share: the process's CPU time, a wait that keeps the event loop
// running, a window over a QML body in the program's look, and the stores the lyric views read.
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyRouteQml.h"
#include "MyViewSetup.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace lyricbench {

inline double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

inline void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A 1000 × 760 window over the theme's background holding `body`; none (with the error on
// stderr, prefixed by `name`) when the QML does not load.
inline std::unique_ptr<QQuickView> show(QQmlEngine *engine, const QString &body, const char *name)
{
    auto view = std::make_unique<QQuickView>(engine, nullptr);
    const QString qml = QStringLiteral(R"(import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
Item {
    width: 1000; height: 760
    Component.onCompleted: { MyScreen.windowWidth = width; MyScreen.windowHeight = height }
    Rectangle { anchors.fill: parent; color: ThemeStore.mytheme.backgroundColor }
    %1
})").arg(body);
    auto *component = new QQmlComponent(engine, view.get());
    component->setData(qml.toUtf8(), QUrl());
    QObject *root = component->create(view->rootContext());
    if (!root) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(component->errorString()));
        return nullptr;
    }
    view->setContent(component->url(), component, root);
    view->resize(1000, 760);
    view->show();
    return view;
}

// The theme, settings and lyric stores as the views find them, and an engine that loads the
// program's QML modules.
inline QQmlEngine *startStores(QGuiApplication &app, LyricStore *&lyric)
{
    auto *theme = new ThemeStore();
    auto *settings = new SettingStore();
    lyric = new LyricStore();
    for (auto [store, storeName] : {std::pair<MyStore *, const char *>{theme, "ThemeStore"}, {settings, "SettingStore"},
                                    {lyric, "LyricStore"}}) {
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, storeName, store);
        store->baseInitDo(true);
    }
    MyStoreRegistry::put(theme);
    MyStoreRegistry::put(settings);
    MyStoreRegistry::put(lyric);
    myRegisterRouteQml();
    auto *engine = new QQmlEngine(&app);
    engine->addImportPath(QStringLiteral("qrc:/"));
    myInstallViewProviders(*engine);
    return engine;
}

} // namespace lyricbench
