#include "MyDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {
QPointer<QWindow> g_window;
std::optional<bool> g_trayAvailable;

// The minimum size is a hint to the window manager; without one (or with one that ignores it)
// the window takes it back whenever it is made smaller.
void keepMinimumSize(QWindow *window)
{
    window->setMinimumSize(MyDesktop::minimumSize);
    if (window->property("tesseloKeepsMinimum").toBool())
        return;
    window->setProperty("tesseloKeepsMinimum", true);
    const auto grow = [window] {
        const QSize size = window->size();
        const QSize kept = size.expandedTo(window->minimumSize());
        if (kept != size && !(window->windowStates() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
            window->resize(kept);
    };
    QObject::connect(window, &QWindow::widthChanged, window, grow, Qt::QueuedConnection);
    QObject::connect(window, &QWindow::heightChanged, window, grow, Qt::QueuedConnection);
}
} // namespace

namespace MyDesktop {

void setMainWindow(QWindow *window) { g_window = window; }
QWindow *mainWindow() { return g_window; }

QCoro::Task<> initDesktopWindow(bool ownTitleBar)
{
    if (!g_window)
        co_return;
    if (ownTitleBar)
        g_window->setFlag(Qt::FramelessWindowHint, true);
    // A window is given its start geometry once: the start-up also calls this after the first
    // frame, when the user (or a window manager) may already have moved or resized it.
    if (g_window->property("tesseloPlaced").toBool()) {
        showWindow();
        co_return;
    }
    g_window->setProperty("tesseloPlaced", true);
    if (g_window->windowStates() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        g_window->setWindowStates(Qt::WindowNoState);
    keepMinimumSize(g_window);
    const QSize size(960, 540);
    g_window->resize(size);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        g_window->setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    showWindow();
    co_return;
}

void showWindow()
{
    if (!g_window)
        return;
    if (g_window->windowStates() & Qt::WindowMinimized)
        g_window->setWindowStates(g_window->windowStates() & ~Qt::WindowMinimized);
    g_window->show();
    g_window->raise();
    g_window->requestActivate();
}

void hideWindow()
{
    if (g_window)
        g_window->hide();
}

QCoro::Task<> setAlwaysOnTop(bool onTop)
{
    if (g_window)
        g_window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    co_return;
}

bool isAlwaysOnTop()
{
    return g_window && g_window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

QCoro::Task<bool> setFullScreen(bool on)
{
    if (!g_window)
        co_return false;
    if (on)
        g_window->showFullScreen();
    else
        g_window->showNormal();
    co_return bool(g_window->windowStates() & Qt::WindowFullScreen) == on;
}

bool hasTray()
{
    return g_trayAvailable ? *g_trayAvailable : QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayAvailable(std::optional<bool> available) { g_trayAvailable = available; }

} // namespace MyDesktop
