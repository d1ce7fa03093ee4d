#pragma once

#include <QObject>
#include <QSet>

// Keeps the screen awake while anyone holds it, through the desktop's
// org.freedesktop.ScreenSaver service on the session bus (Inhibit while the first holder holds,
// UnInhibit when the last lets go). Without a bus or the service nothing is kept and the failure
// is logged once per attempt. GUI thread only.
class MyKeepAwake : public QObject {
    Q_OBJECT

public:
    static MyKeepAwake *instance();

    // `holder` keeps the screen awake (on) or lets go (off); a destroyed holder lets go.
    void hold(QObject *holder, bool on);
    bool isHeld() const { return !m_holders.isEmpty(); }
    // The cookie the service gave, 0 while none is held.
    uint cookie() const { return m_cookie; }

signals:
    void cookieChanged();

private:
    explicit MyKeepAwake(QObject *parent = nullptr);
    void follow();

    QSet<QObject *> m_holders;
    uint m_cookie = 0;
    bool m_busy = false;   // a call to the service is on its way
};
