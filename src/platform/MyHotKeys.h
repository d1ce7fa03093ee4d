#pragma once

#include "MyHotKeyActions.h"

#include <QObject>

class MyMprisService;
class MyX11MediaKeys;

// The six global media hot keys. They reach the program two ways, both kept: X11 grabs of the
// media keys (where an X11 display is present) and the MPRIS service on the session bus (how
// GNOME and KDE hand media keys to a player). Both end in actions()->triggered.
class MyHotKeys : public QObject {
    Q_OBJECT

public:
    explicit MyHotKeys(QObject *parent = nullptr);
    ~MyHotKeys() override;

    MyHotKeyActions *actions() const { return m_actions; }
    MyMprisService *mpris() const { return m_mpris; }

    // Takes the keys on every route the desktop offers; a route that is missing is logged with
    // the reason, and the program runs on without it.
    void registerAll();
    // Releases every key held on either route.
    void unregisterAll();

private:
    MyHotKeyActions *m_actions;
    MyMprisService *m_mpris;
    MyX11MediaKeys *m_x11;
};
