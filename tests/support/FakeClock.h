#pragma once

// A clock whose time moves only when the test says so: the one-shot timers of an object given
// this clock (MyTimerClock) fire, in time order, when advance() passes their time. A fired
// timer may start more; those fire too when their time comes within the same advance.
#include "MyTimerClock.h"

#include <QMap>
#include <QPointer>

#include <functional>

class FakeClock : public MyTimerClock {
public:
    qint64 now = 0;

    quint64 start(int ms, QObject *context, std::function<void()> fn) override
    {
        const quint64 id = ++m_next;
        m_timers.insert(id, Timer{now + ms, context, std::move(fn)});
        return id;
    }
    void cancel(quint64 id) override { m_timers.remove(id); }

    void advance(qint64 ms)
    {
        const qint64 target = now + ms;
        for (;;) {
            quint64 first = 0;
            for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it)
                if (it->due <= target && (first == 0 || it->due < m_timers[first].due))
                    first = it.key();
            if (first == 0)
                break;
            const Timer t = m_timers.take(first);
            now = t.due;
            if (t.context)
                t.fn();
        }
        now = target;
    }
    int pending() const { return int(m_timers.size()); }

private:
    struct Timer {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    quint64 m_next = 0;
    QMap<quint64, Timer> m_timers;
};
