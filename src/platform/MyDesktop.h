#pragma once

#include <QCoroTask>
#include <QSize>

#include <optional>

class QWindow;

// The desktop window manager: the program's one main window and what can be asked of it.
namespace MyDesktop {

void setMainWindow(QWindow *window);
QWindow *mainWindow();

// The smallest window in which the title bar and its buttons stay usable.
inline constexpr QSize minimumSize{480, 320};

// Once the window exists: hides the system title bar (unless ownTitleBar is false), leaves full
// screen, maximised or minimised, gives it 960 × 540 centred on the screen under the pointer,
// keeps it at least minimumSize (also where no window manager enforces it), shows and focuses it.
// A later call for the same window only shows and focuses it: where it was moved stays.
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

// Whether the desktop offers a system tray now: without one, a hidden window could never be
// shown again. Tests fix the answer with setTrayAvailable (nothing: ask the desktop again).
bool hasTray();
void setTrayAvailable(std::optional<bool> available);

} // namespace MyDesktop
