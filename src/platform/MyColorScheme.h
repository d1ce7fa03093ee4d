#pragma once

#include <QCoroTask>
#include <QDBusVariant>
#include <QObject>

// The system's light or dark preference, the way desktop Linux publishes it: xdg-desktop-portal's
// Settings.Read("org.freedesktop.appearance", "color-scheme") on the session bus (1 = prefers dark,
// 0 = no preference, 2 = prefers light; the answer is a variant wrapped in a variant) and its
// SettingChanged signal. Without a portal (no session bus, no portal service, no such setting) the
// application palette's window colour decides (dark when its lightness is below half), and the
// fallback is logged once.
class MyColorScheme : public QObject {
    Q_OBJECT

public:
    static MyColorScheme *instance();

    // The last known preference (the palette's until the portal answered).
    bool isDark() const { return m_dark; }
    // Whether the last read came from the portal.
    bool fromPortal() const { return m_fromPortal; }
    // Asks the portal (or the palette) again; completes with the preference.
    QCoro::Task<bool> refresh();
    // Follows the portal's SettingChanged (once; later calls do nothing).
    void listen();

signals:
    // The preference as the system reports it now; also when it did not change.
    void changed(bool dark);

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    explicit MyColorScheme(QObject *parent = nullptr);
    static bool paletteIsDark();
    void setFallback(const QString &why);

    bool m_dark = false;
    bool m_fromPortal = false;
    bool m_listening = false;
    bool m_fallbackLogged = false;
};
