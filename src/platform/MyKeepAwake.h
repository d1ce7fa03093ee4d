#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>

// Keeps the screen awake while anyone holds it, through the desktop's org.freedesktop.ScreenSaver
// service on the session bus. The program holds one inhibit cookie at most: Inhibit when the first
// holder holds, UnInhibit when the last lets go. Holders are the keep-screen-on setting (the
// settings store) and the video views that show a picture. Without a bus or the service nothing is
// kept and the failure is logged once per attempt; the next change of holders tries again.
// GUI thread only.
class MyKeepAwake : public QObject {
    Q_OBJECT

public:
    static MyKeepAwake *instance();

    // `holder` keeps the screen awake (on) or lets go (off); a destroyed holder lets go.
    void hold(QObject *holder, bool on);
    // hold(), then waits until the service has answered; completes with keeps(holder).
    QCoro::Task<bool> setHeld(QObject *holder, bool on);
    bool isHeld() const { return !m_holders.isEmpty(); }
    // The screen is kept awake for `holder`: it holds and the service gave the cookie.
    bool keeps(QObject *holder) const { return m_cookie != 0 && m_holders.contains(holder); }
    // The cookie the service gave, 0 while none is held.
    uint cookie() const { return m_cookie; }

signals:
    void cookieChanged();
    // No call to the service is on its way any more.
    void settled();

private:
    explicit MyKeepAwake(QObject *parent = nullptr);
    void follow();

    QSet<QObject *> m_holders;
    uint m_cookie = 0;
    bool m_busy = false;   // a call to the service is on its way
};
