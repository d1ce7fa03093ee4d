/*
 * Runs queued jobs on one worker thread. post adds a job under the mutex and wakes loop, which
 * takes it out and runs it unlocked, so a job may itself post. loop ends when stopping is set and
 * the queue is empty.
 */
#include "MyDBThread.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QThread>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDBThread"));
    return logger;
}

} // namespace

MyDBThread::MyDBThread()
{
    // The mutex, queue and flag are already built at this point, so loop can use them at once.
    m_thread.reset(QThread::create([this] { loop(); }));
    m_thread->setObjectName(QStringLiteral("tesselo-db"));
    m_thread->start();
}

MyDBThread::~MyDBThread() { stop(); }

void MyDBThread::post(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping)
        throw MyException(QStringLiteral("the database is closed"));
    m_jobs.push_back(std::move(job));
    m_wake.wakeOne();
}

void MyDBThread::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeOne();
    }
    // A job that calls stop would wait for its own thread forever, hence the comparison.
    if (m_thread && !m_thread->isFinished() && QThread::currentThread() != m_thread.get())
        m_thread->wait();
}

bool MyDBThread::isStopped() const
{
    QMutexLocker lock(&m_mutex);
    return m_stopping;
}

void MyDBThread::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            QMutexLocker lock(&m_mutex);
            // The condition is tested again after each wake, as a wait can end without a job.
            while (m_jobs.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
            const MyErrorInfo info = myErrorInfo(std::current_exception());
            mylog().severe(MyLogItem(QStringLiteral("database job failed"), QStringList{info.text, info.trace}));
        }
    }
}
