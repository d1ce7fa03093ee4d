#pragma once

#include <QCoroTask>

class QWindow;

// The desktop window manager: the program's one main window and what can be asked of it.
namespace MyDesktop {

void setMainWindow(QWindow *window);
QWindow *mainWindow();

// Once the window exists: hides the system title bar (unless ownTitleBar is false), leaves full
// screen, maximised or minimised, gives it 960 × 540 centred on the screen under the pointer,
// shows and focuses it.
QCoro::Task<> initDesktopWindow(bool ownTitleBar = true);
// Shows the window (restoring it when minimised), raises, activates and focuses it.
void showWindow();
// Hides the window; the process, playback, the tray icon and the hot keys go on.
void hideWindow();
QCoro::Task<> setAlwaysOnTop(bool onTop);
// What the window is now: the state asked of the window system last.
bool isAlwaysOnTop();

// Puts the window into full screen or back; completes with whether the window manager did it.
QCoro::Task<bool> setFullScreen(bool on);

} // namespace MyDesktop
