#pragma once

#include <QCoroTask>
#include <QObject>

// Keeps the screen on through the desktop's org.freedesktop.ScreenSaver service on the session bus:
// Inhibit gives a cookie that this object holds until UnInhibit. Without a bus or a service the
// lock stays off and the failure is logged.
class MyScreenSaver : public QObject {
    Q_OBJECT

public:
    static MyScreenSaver *instance();

    // Takes or releases the lock; completes with whether the screen is now kept on.
    QCoro::Task<bool> setInhibited(bool on);
    bool isInhibited() const { return m_cookie.has_value(); }

private:
    explicit MyScreenSaver(QObject *parent = nullptr);
    std::optional<uint> m_cookie;
};
