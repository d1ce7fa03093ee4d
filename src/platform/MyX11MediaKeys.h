#pragma once

#include "MyHotKeyActions.h"

#include <QObject>
#include <QStringList>

#include <set>
#include <vector>

class QSocketNotifier;

// System-wide media keys on an X11 display: the XF86Audio keys grabbed on the root window
// through a connection of our own, so they arrive whichever window has the focus.
//
//   XF86AudioPlay  -> PlayOrPause   (the play/pause key of keyboards; X11 has no separate play key)
//   XF86AudioPause -> Pause
//   XF86AudioStop  -> Stop
//   XF86AudioPrev  -> Previous
//   XF86AudioNext  -> Next
//
// A key symbol can sit on several keys, and on the shifted level of one (the usual map puts
// XF86AudioPause on Shift + the play/pause key): every key and level that yields one of these
// symbols is taken, with and without Caps Lock and Num Lock. A key held down acts once.
class MyX11MediaKeys : public QObject {
    Q_OBJECT

public:
    explicit MyX11MediaKeys(MyHotKeyActions *actions, QObject *parent = nullptr);
    ~MyX11MediaKeys() override;

    // Opens the display named by $DISPLAY and grabs the keys. Returns the names of the key
    // symbols now held; `problems` receives why the display or a symbol could not be taken.
    QStringList grab(QStringList *problems);
    // Releases every key held and closes the display connection.
    void ungrab();

private:
    struct Symbol {
        unsigned long keysym;
        const char *name;
        MyMediaAction_e action;
    };
    struct Grab {
        int keycode;
        unsigned int modifiers;   // 0 or Shift
        MyMediaAction_e action;
    };
    void drainEvents();

    MyHotKeyActions *m_actions;
    void *m_display = nullptr;   // Display *; Xlib's macros stay out of this header
    QSocketNotifier *m_notifier = nullptr;
    std::vector<Symbol> m_symbols;
    std::vector<Grab> m_grabs;
    std::set<int> m_down;   // keycodes pressed and not yet released
};
