/*
 * Implements the real-time clock with single-shot QTimers, kept in a table by id and shared
 * through one static instance.
 */
#include "MyTimerClock.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class SystemClock final : public MyTimerClock {
public:
    quint64 start(int ms, QObject *context, std::function<void()> fn) override
    {
        const quint64 id = ++m_next;
        auto *timer = new QTimer(context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, context, [this, id, timer, fn = std::move(fn)] {
            // The id is removed before fn runs, so cancelling it from inside the callback finds
            // nothing.
            m_timers.remove(id);
            timer->deleteLater();
            fn();
        });
        // Timers are children of the context, so its destruction deletes them and this clears
        // their entries.
        QObject::connect(timer, &QObject::destroyed, [this, id] { m_timers.remove(id); });
        m_timers.insert(id, timer);
        timer->start(ms);
        return id;
    }
    void cancel(quint64 id) override
    {
        if (QPointer<QTimer> timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    quint64 m_next = 0;
    QHash<quint64, QPointer<QTimer>> m_timers;
};

} // namespace

MyTimerClock *MyTimerClock::system()
{
    static SystemClock clock;
    return &clock;
}
