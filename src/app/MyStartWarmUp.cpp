#include "MyStartWarmUp.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtConcurrent>

namespace {

bool g_started = false;
QFuture<void> g_fonts;
QFuture<void> g_graphics;
bool g_graphicsStarted = false;

// A context made and dropped on a worker: the driver's libraries load and start there, so the
// first window's check of the driver and its render thread find them ready. Only on X11, where
// an offscreen surface is a GLX pixel buffer any thread may make (the toolkit makes Xlib
// thread-safe); made on this thread instead, the driver's start would stay on the way to the
// first frame.
void startGraphicsDriver()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (surface.isValid() && context.create() && context.makeCurrent(&surface))
        context.doneCurrent();
}

} // namespace

namespace MyStartWarmUp {

void start(QQmlEngine *engine)
{
    if (g_started || !engine)
        return;
    g_started = true;
    // The font database is shared by all threads (behind its own lock): the first text the
    // frame lays out finds it filled.
    g_fonts = QtConcurrent::run([] { QFontDatabase::families(); });
    startGraphics();
    // Loaded asynchronously, the document's imports are read on the loader thread while this
    // thread goes on; the engine keeps the imported modules for the root view.
    auto *imports = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Tesselo/MyImportsWarmUp.qml")),
                                      QQmlComponent::Asynchronous, engine);
    QObject::connect(imports, &QQmlComponent::statusChanged, imports, [imports](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            imports->deleteLater();
    });
}

void startGraphics()
{
    if (g_graphicsStarted)
        return;
    g_graphicsStarted = true;
    if (QGuiApplication::platformName() == QLatin1String("xcb")
        && QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL)
        g_graphics = QtConcurrent::run(startGraphicsDriver);
}

void finish()
{
    g_fonts.waitForFinished();
    g_graphics.waitForFinished();
}

} // namespace MyStartWarmUp
