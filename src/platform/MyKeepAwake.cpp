/*
 * Brings the desktop's screen saver inhibition in line with a set of holders, using one
 * asynchronous D-Bus call at a time. hold() edits the set and follow() compares it with the
 * cookie, sending Inhibit or UnInhibit when they differ. A change made during a call is picked up
 * when its reply arrives, and settled tells setHeld() when to look again.
 */
#include "MyKeepAwake.h"

#include "MyLogger.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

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
    // Holding twice or letting go twice changes nothing, so holds are not counted per holder.
    if (on == m_holders.contains(holder))
        return;
    if (on) {
        m_holders.insert(holder);
        // By the time destroyed arrives the holder is half gone, so the pointer serves only as a
        // key of the set.
        connect(holder, &QObject::destroyed, this, [this, holder] {
            m_holders.remove(holder);
            follow();
        });
    } else {
        m_holders.remove(holder);
        // Without this, each round of on and off would leave one more connection behind.
        disconnect(holder, &QObject::destroyed, this, nullptr);
    }
    follow();
}

QCoro::Task<bool> MyKeepAwake::setHeld(QObject *holder, bool on)
{
    // Both objects may be deleted while the coroutine is suspended, so they are checked through
    // QPointer before use.
    QPointer<MyKeepAwake> self(this);
    QPointer<QObject> who(holder);
    hold(holder, on);
    // Checked in a loop because another call may have started by the time this resumes. When
    // hold() needs no call and none is running, nothing is awaited.
    while (self && m_busy) {
        auto answered = qCoro(this, &MyKeepAwake::settled);
        co_await answered;
    }
    // Letting go therefore completes with false even when it succeeds.
    co_return self && who && keeps(who);
}

// Example: a holder arrives and Inhibit is sent; it lets go before the reply, so follow() returns
// at the busy check. The reply brings cookie 7, follow() runs again, finds no holder but a cookie,
// and sends UnInhibit with 7. The cookie becomes 0, both sides agree and settled is emitted.
void MyKeepAwake::follow()
{
    const bool want = !m_holders.isEmpty();
    if (m_busy)
        return;
    if (want == (m_cookie != 0)) {
        emit settled();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: no session bus"), QStringList{}));
        emit settled();
        return;
    }
    QDBusMessage call = screenSaverCall(want ? QStringLiteral("Inhibit") : QStringLiteral("UnInhibit"));
    if (want)
        call << QStringLiteral("Tesselo") << QStringLiteral("keep the screen on");
    else
        call << m_cookie;
    m_busy = true;
    // The 3000 ms limit turns a silent service into an error reply, so m_busy cannot stay set.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, want](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_busy = false;
        // want is what the finished call asked for, not what the holders want now.
        if (want) {
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
                mylog().warning(MyLogItem(QStringLiteral("keep-screen-on: Inhibit failed"), QStringList{reply.error().message()}));
                // Calling follow() here would find the same mismatch and send Inhibit again at
                // once, without end.
                emit settled();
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
