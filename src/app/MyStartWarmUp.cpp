#include "MyStartWarmUp.h"

#include "MyGraphicsApi.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtConcurrent>

namespace {

bool g_started = false;
QFuture<void> g_fonts;
QFuture<void> g_graphics;
bool g_graphicsStarted = false;

// The driver's libraries load and start on a worker, so the first window's render thread finds
// them ready. Only on X11, where an offscreen surface is a GLX pixel buffer any thread may make
// (the toolkit makes Xlib thread-safe). The first window asks the platform once whether it may
// render on a thread of its own, which the platform answers by making a context and reading the
// driver's name and version; asked here first, that check runs on this worker and its answer is
// kept, instead of making a context on the GUI thread while the root view loads.
void startGraphicsDriver()
{
    QOpenGLContext::supportsThreadedOpenGL();
    // Without the platform's check (it can be switched off), a context of its own starts the driver.
    if (qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK")) {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (surface.isValid() && context.create() && context.makeCurrent(&surface))
            context.doneCurrent();
    }
}

} // namespace

namespace MyStartWarmUp {

void start(QQmlEngine *engine, const QUrl &rootView)
{
    if (g_started || !engine)
        return;
    g_started = true;
    // The font database is shared by all threads (behind its own lock): the first text the
    // frame lays out finds it filled.
    g_fonts = QtConcurrent::run([] { QFontDatabase::families(); });
    startGraphics();
    // Loaded asynchronously, the root view's documents and the modules they import are read on the
    // engine's loader thread while this thread goes on (the steps it hands to this thread run while
    // this thread waits for the stores); the engine keeps them for the root view, whose own load
    // then finds them ready or finishes the rest.
    if (rootView.isEmpty())
        return;
    auto *documents = new QQmlComponent(engine, rootView, QQmlComponent::Asynchronous, engine);
    QObject::connect(documents, &QQmlComponent::statusChanged, documents, [documents](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            documents->deleteLater();
    });
}

void startGraphics()
{
    if (g_graphicsStarted)
        return;
    g_graphicsStarted = true;
    // Drawing in software, nothing loads the driver: its libraries (with LLVM, over 100 MB) would
    // only fill memory.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && myChosenGraphicsApi() == QSGRendererInterface::OpenGL)
        g_graphics = QtConcurrent::run(startGraphicsDriver);
}

void waitForGraphics()
{
    g_graphics.waitForFinished();
}

void finish()
{
    g_fonts.waitForFinished();
    g_graphics.waitForFinished();
}

} // namespace MyStartWarmUp
