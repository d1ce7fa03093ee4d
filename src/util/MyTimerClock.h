#pragma once

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <functional>

// The one-shot timers of an object that tests drive by hand: the object asks its clock for
// timers instead of making QTimers, and a test hands it a clock whose time it moves itself
// (tests/support/FakeClock.h), so that what happens 300 ms or 5 s later is checked at once and
// without waiting.
//
// A timer runs its callback once, on the context's thread, unless it is cancelled first or the
// context goes; `sleep` is a timer awaited by a coroutine (it never resumes when the context
// goes: the context's owner outlives its coroutines).
class MyTimerClock {
public:
    virtual ~MyTimerClock() = default;

    // The id of the timer, never 0 (0 stands for no timer).
    virtual quint64 start(int ms, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(quint64 id) = 0;

    // The clock of real time (QTimer).
    static MyTimerClock *system();

    struct Sleep {
        MyTimerClock *clock;
        int ms;
        QObject *context;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { clock->start(ms, context, [h] { h.resume(); }); }
        void await_resume() const noexcept {}
    };
    Sleep sleep(int ms, QObject *context) { return Sleep{this, ms, context}; }
};
