#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// A callback fed with the latest of the values received, at most once per timer run, on the
// thread of the owner (the GUI thread). The base of MyThrottle_c and MyDebounce_c; the two differ
// only in whether a value received while the timer runs restarts it.
template <typename T>
class MyTimedCallback_c {
public:
    MyTimedCallback_c(std::chrono::milliseconds length, std::function<void(T)> callback, bool restartOnReceive)
        : m_callback(std::move(callback))
        , m_restartOnReceive(restartOnReceive)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(length);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_value)
                m_callback(*m_value);
        });
    }
    MyTimedCallback_c(const MyTimedCallback_c &) = delete;
    MyTimedCallback_c &operator=(const MyTimedCallback_c &) = delete;

    void receive(T v)
    {
        m_value = std::move(v);
        if (m_restartOnReceive || !m_timer.isActive())
            m_timer.start();
    }
    // The latest value received, if any.
    const std::optional<T> &value() const { return m_value; }
    bool isPending() const { return m_timer.isActive(); }
    std::chrono::milliseconds length() const { return m_timer.intervalAsDuration(); }

private:
    std::optional<T> m_value;
    QTimer m_timer;
    std::function<void(T)> m_callback;
    bool m_restartOnReceive;
};

// Runs the callback at most once per window, at the window's end, with the newest value; the
// first value received after a window starts the next one. The player's position uses 1 s.
template <typename T>
class MyThrottle_c : public MyTimedCallback_c<T> {
public:
    explicit MyThrottle_c(std::function<void(T)> callback,
                          std::chrono::milliseconds window = std::chrono::milliseconds(1000))
        : MyTimedCallback_c<T>(window, std::move(callback), false)
    {
    }
};
