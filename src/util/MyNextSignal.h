#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

// Waits for the next emission of a signal, for signals that may fire several times in a row
// (a state going on and off). qCoro(sender, signal) resumes through a queued call bound to the
// sender, so a second emission queued before the first was handled calls into the finished
// wait and reads freed memory. Here the first emission disconnects at once and posts a single
// resumption, which does nothing once the wait is gone. The sender going away also ends the
// wait. Keep the waiter in a named local and await its plain handle:
//     MyNextSignal next(obj, &T::changed);
//     co_await next.wait();
template <typename Sender, typename Signal>
class MyNextSignal {
public:
    MyNextSignal(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) {}
    MyNextSignal(const MyNextSignal &) = delete;
    MyNextSignal &operator=(const MyNextSignal &) = delete;
    ~MyNextSignal()
    {
        *m_alive = false;
        disconnectAll();
    }

    // What co_await takes: a pointer to the waiter, so the awaited object has no destructor
    // of its own.
    struct Awaiter {
        MyNextSignal *waiter;
        bool await_ready() const noexcept { return waiter->m_sender.isNull(); }
        void await_suspend(std::coroutine_handle<> waiting) { waiter->suspend(waiting); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    void suspend(std::coroutine_handle<> waiting)
    {
        auto wake = [this, waiting, alive = m_alive] {
            if (!*alive || m_woken)
                return;
            m_woken = true;
            disconnectAll();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting, alive] {
                    if (*alive)
                        waiting.resume();
                },
                Qt::QueuedConnection);
        };
        m_fired = QObject::connect(m_sender.data(), m_signal, QCoreApplication::instance(), wake, Qt::DirectConnection);
        m_gone = QObject::connect(m_sender.data(), &QObject::destroyed, QCoreApplication::instance(), wake,
                                  Qt::DirectConnection);
    }
    void disconnectAll()
    {
        QObject::disconnect(m_fired);
        QObject::disconnect(m_gone);
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_woken = false;
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_gone;
};
