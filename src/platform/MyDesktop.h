#pragma once

#include <QCoroTask>

class QWindow;

// The desktop window manager: the program's one main window and what can be asked of it.
namespace MyDesktop {

void setMainWindow(QWindow *window);
QWindow *mainWindow();

// Gives the window its start size (960 × 540, centred), shows it and focuses it.
QCoro::Task<> initDesktopWindow();
// Shows the window (restoring it when minimised), activates and focuses it.
void showWindow();
void hideWindow();
QCoro::Task<> setAlwaysOnTop(bool onTop);
bool isAlwaysOnTop();

// Puts the window into full screen or back; completes with whether the window manager did it.
QCoro::Task<bool> setFullScreen(bool on);

} // namespace MyDesktop
