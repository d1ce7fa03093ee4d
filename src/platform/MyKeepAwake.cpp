#include "MyKeepAwake.h"

#include "MyLogger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyKeepAwake"));
    return logger;
}

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

MyKeepAwake::MyKeepAwake(QObject *parent)
    : QObject(parent)
{
}

MyKeepAwake *MyKeepAwake::instance()
{
    static MyKeepAwake *const s = new MyKeepAwake();
    return s;
}

void MyKeepAwake::hold(QObject *holder, bool on)
{
    if (on == m_holders.contains(holder))
        return;
    if (on) {
        m_holders.insert(holder);
        connect(holder, &QObject::destroyed, this, [this, holder] {
            m_holders.remove(holder);
            follow();
        });
    } else {
        m_holders.remove(holder);
        disconnect(holder, &QObject::destroyed, this, nullptr);
    }
    follow();
}

void MyKeepAwake::follow()
{
    const bool want = !m_holders.isEmpty();
    if (m_busy || want == (m_cookie != 0))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: no session bus"), QStringList{}));
        return;
    }
    QDBusMessage call = screenSaverCall(want ? QStringLiteral("Inhibit") : QStringLiteral("UnInhibit"));
    if (want)
        call << QStringLiteral("Tesselo") << QStringLiteral("playing a video");
    else
        call << m_cookie;
    m_busy = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, want](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_busy = false;
        if (want) {
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
                mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: Inhibit failed"), QStringList{reply.error().message()}));
                return;   // tried again at the next change of holders
            }
            m_cookie = reply.value();
        } else {
            const QDBusPendingReply<> reply = *w;
            if (reply.isError())
                mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: UnInhibit failed"), QStringList{reply.error().message()}));
            // Given up either way: a service that forgot the cookie keeps no lock.
            m_cookie = 0;
        }
        emit cookieChanged();
        follow();   // holders changed while the call was on its way
    });
}
