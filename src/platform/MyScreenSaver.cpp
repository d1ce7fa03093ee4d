/*
 * Switches the desktop's screen saver inhibition on or off through a coroutine that waits for the
 * D-Bus reply. The cookie from a successful Inhibit is kept in m_cookie and handed back with
 * UnInhibit.
 */
#include "MyScreenSaver.h"

#include "MyLogger.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyScreenSaver"));
    return logger;
}

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

MyScreenSaver::MyScreenSaver(QObject *parent)
    : QObject(parent)
{
}

MyScreenSaver *MyScreenSaver::instance()
{
    static MyScreenSaver *const s = new MyScreenSaver();
    return s;
}

// Completes with the resulting state, not with success. With on true, a reply of 42 is stored and
// gives true; with on false, 42 is sent back, the cookie is cleared and the result is false.
QCoro::Task<bool> MyScreenSaver::setInhibited(bool on)
{
    QPointer<MyScreenSaver> self(this);
    if (on == isInhibited())
        co_return on;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: no session bus"), QStringList{}));
        co_return isInhibited();
    }
    QDBusMessage call = screenSaverCall(on ? QStringLiteral("Inhibit") : QStringLiteral("UnInhibit"));
    if (on)
        call << QStringLiteral("Tesselo") << QStringLiteral("playing");
    else
        call << *m_cookie;
    // The watcher has no parent, so it outlives this object if that is deleted during the wait,
    // and the coroutine can still use it afterwards.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    // Comes before the check of self so that the watcher is freed on every path. Deletion waits
    // for the event loop, so reading the reply from it below still works.
    watcher->deleteLater();
    // From here on members are used, which needs the object to be alive.
    if (!self)
        co_return false;
    if (on) {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: Inhibit failed"), QStringList{reply.error().message()}));
            co_return false;
        }
        m_cookie = reply.value();
        co_return true;
    }
    const QDBusPendingReply<> reply = *watcher;
    if (reply.isError())
        mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: UnInhibit failed"), QStringList{reply.error().message()}));
    // The cookie is given up either way: a service that forgot it has no lock to keep.
    m_cookie.reset();
    co_return false;
}
