/*
 * Keeps the desktop's dark or light preference in m_dark, with m_fromPortal telling where it came
 * from. The palette gives the first value; refresh() asks the portal over D-Bus and returns to the
 * palette on failure. After listen(), onSettingChanged writes the same two fields. refresh()
 * reports through its result alone, while changed() is emitted from the portal's signal.
 */
#include "MyColorScheme.h"

#include "MyLogger.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyColorScheme"));
    return logger;
}

// The number inside however many variants wrap it.
std::optional<uint> unwrap(QVariant v)
{
    // A reply holding 1 in two variants takes two passes to reach the number, and the third stops.
    // The limit of four bounds odd nesting; whatever is left must convert to a number.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.metaType() == QMetaType::fromType<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else
            break;
    }
    bool ok = false;
    const uint n = v.toUInt(&ok);
    return ok ? std::optional<uint>(n) : std::nullopt;
}

} // namespace

MyColorScheme::MyColorScheme(QObject *parent)
    : QObject(parent)
    , m_dark(paletteIsDark())
{
}

MyColorScheme *MyColorScheme::instance()
{
    // Created on first use and never deleted. The palette is read at that moment, so a first call
    // before the QGuiApplication exists starts with light.
    static MyColorScheme *const s = new MyColorScheme();
    return s;
}

bool MyColorScheme::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void MyColorScheme::setFallback(const QString &why)
{
    m_fromPortal = false;
    m_dark = paletteIsDark();
    if (!m_fallbackLogged) {
        m_fallbackLogged = true;
        mylog().info(MyLogItem(QStringLiteral("no colour scheme from the desktop portal; the palette decides"),
                               QStringList{why, m_dark ? QStringLiteral("dark") : QStringLiteral("light")}));
    }
}

QCoro::Task<bool> MyColorScheme::refresh()
{
    QPointer<MyColorScheme> self(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        setFallback(QStringLiteral("no session bus"));
        co_return m_dark;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearance << colorSchemeKey;
    // A portal that doesn't answer within 3000 ms ends the call with an error, which leads to the
    // palette below.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    // The reply shares the call's data and outlives the watcher. Deletion is deferred because this
    // code may be running inside the watcher's own finished signal.
    watcher->deleteLater();
    if (!self)
        co_return false;
    if (reply.isError()) {
        setFallback(reply.error().message());
        co_return m_dark;
    }
    const std::optional<uint> scheme = unwrap(QVariant::fromValue(reply.value()));
    if (!scheme) {
        setFallback(QStringLiteral("unreadable color-scheme"));
        co_return m_dark;
    }
    m_fromPortal = true;
    // Both 0 and 2 give false, so no preference is treated as light.
    m_dark = *scheme == 1;
    co_return m_dark;
}

void MyColorScheme::listen()
{
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Keeps the result of the connection, so a failed attempt can be repeated by calling listen()
    // again.
    m_listening = bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void MyColorScheme::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for other settings too.
    if (nameSpace != appearance || key != colorSchemeKey)
        return;
    const std::optional<uint> scheme = unwrap(value.variant());
    // An unreadable value keeps the last preference, unlike in refresh(), which turns to the
    // palette.
    if (!scheme)
        return;
    m_fromPortal = true;
    m_dark = *scheme == 1;
    emit changed(m_dark);
}
