#include "MyDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {
QPointer<QWindow> g_window;
}

namespace MyDesktop {

void setMainWindow(QWindow *window) { g_window = window; }
QWindow *mainWindow() { return g_window; }

QCoro::Task<> initDesktopWindow(bool ownTitleBar)
{
    if (!g_window)
        co_return;
    if (ownTitleBar)
        g_window->setFlag(Qt::FramelessWindowHint, true);
    if (g_window->windowStates() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        g_window->setWindowStates(Qt::WindowNoState);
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

} // namespace MyDesktop
