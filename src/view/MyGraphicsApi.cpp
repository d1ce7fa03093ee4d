/*
 * Picks OpenGL or software drawing from the environment and the device nodes under /dev/dri, hands
 * the choice to Qt Quick and keeps it for later callers.
 */
#include "MyGraphicsApi.h"

#include <QDir>
#include <QQuickWindow>

#include <optional>

#include <unistd.h>

namespace {

std::optional<QSGRendererInterface::GraphicsApi> g_chosen;

// A graphics device this user may open (a render node or a card of the kernel's DRM).
bool hasGraphicsDevice()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are not regular files, so QDir::System is needed to list them; a missing
    // /dev/dri gives an empty list and so false.
    const QStringList nodes = dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System);
    for (const QString &node : nodes) {
        if (::access(QFile::encodeName(dri.filePath(node)).constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

QSGRendererInterface::GraphicsApi myGraphicsApiFor(const QProcessEnvironment &env, bool hasGraphicsDevice)
{
    const QString backend = env.value(QStringLiteral("QT_QUICK_BACKEND"));
    // LIBGL_ALWAYS_SOFTWARE counts by being present, so even "0" selects software. With
    // QSG_RHI_BACKEND=opengl the last branch decides, and the device check is skipped.
    const bool software = backend.isEmpty() && env.value(QStringLiteral("QSG_RHI_BACKEND")) != u"opengl"
        ? env.contains(QStringLiteral("LIBGL_ALWAYS_SOFTWARE")) || !hasGraphicsDevice
        : backend == u"software";
    return software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL;
}

void myChooseGraphicsApi()
{
    g_chosen = myGraphicsApiFor(QProcessEnvironment::systemEnvironment(), hasGraphicsDevice());
    QQuickWindow::setGraphicsApi(*g_chosen);
}

QSGRendererInterface::GraphicsApi myChosenGraphicsApi()
{
    return g_chosen.value_or(QQuickWindow::graphicsApi());
}
