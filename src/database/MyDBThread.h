#pragma once

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class QThread;

// The database thread: runs the jobs posted to it one at a time, in the order they were posted.
// stop() lets every job posted before it run, then ends the thread; posting afterwards fails.
class MyDBThread {
public:
    MyDBThread();
    ~MyDBThread();
    MyDBThread(const MyDBThread &) = delete;
    MyDBThread &operator=(const MyDBThread &) = delete;

    // Queues a job; throws MyException once the thread is stopping. A job must not throw.
    void post(std::function<void()> job);

    // Queues fn; the future carries its result or the exception it threw.
    template <typename R>
    QFuture<R> submit(std::function<R()> fn)
    {
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, fn = std::move(fn)]() {
            try {
                if constexpr (std::is_void_v<R>)
                    fn();
                else
                    promise->addResult(fn());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Runs every job already posted, then ends the thread and waits for it. Idempotent.
    void stop();
    bool isStopped() const;

private:
    void loop();

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
