/*
 * Turns each open, write, commit and cancel into a job queued on one shared writer thread, whose
 * event loop runs them in the order they were posted. Every job holds its own reference to the
 * state, so the sink may be destroyed while jobs still wait. The byte count and the failure flag
 * are atomics that other threads read directly, while the error text and the drained callback go
 * through the mutex.
 */
#include "MyNetFileSink.h"

#include <QCoroFuture>
#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

// The one thread that writes downloads; it lives to the end of the process.
QObject *writer()
{
    // A static local is initialised once even when several threads arrive together. The object is
    // moved to the thread so that calls queued to it run there.
    static QObject *worker = [] {
        auto *thread = new QThread();
        thread->setObjectName(QStringLiteral("download writer"));
        thread->start();
        auto *object = new QObject();
        object->moveToThread(thread);
        return object;
    }();
    return worker;
}

void onWriter(std::function<void()> job)
{
    QMetaObject::invokeMethod(writer(), std::move(job), Qt::QueuedConnection);
}

} // namespace

struct MyNetFileSink::State {
    QString path;
    std::unique_ptr<QSaveFile> file;   // touched on the writer thread only
    std::atomic<qint64> pending{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;                  // guards error and the drained callback
    QString error;
    QPointer<QObject> drainedContext;
    qint64 drainedLimit = 0;
    std::function<void()> onDrained;

    // Writer thread.
    bool ensureOpen()
    {
        if (failed)
            return false;
        if (file)
            return true;
        // Made here rather than in the constructor, so that the QSaveFile belongs to the writer
        // thread.
        file = std::make_unique<QSaveFile>(path);
        // Unbuffered: a full disk shows at the write that meets it, not at some later flush.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            fail(QStringLiteral("cannot write %1: %2").arg(path, file->errorString()));
            return false;
        }
        return true;
    }
    void fail(const QString &why)
    {
        // The mutex is not recursive: a caller that already holds it would deadlock here.
        const std::lock_guard lock(mutex);
        // The first reason is kept, since later failures tend to be its consequences.
        if (!failed)
            error = why;
        failed = true;
    }
    void writeFragment(const QByteArray &fragment)
    {
        if (ensureOpen()) {
            qint64 done = 0;
            // A write may take fewer bytes than offered. Of 10 bytes with 4 taken, the next round
            // starts at offset 4 with 6 left.
            while (done < fragment.size()) {
                const qint64 n = file->write(fragment.constData() + done, fragment.size() - done);
                if (n <= 0) {
                    fail(QStringLiteral("cannot write %1: %2").arg(path, file->errorString()));
                    break;
                }
                done += n;
            }
        }
        // Dropped fragments are subtracted too, or the count would never fall again after a
        // failure and a sender waiting for the drain would stall.
        const qint64 left = pending -= fragment.size();
        const std::lock_guard lock(mutex);
        if (onDrained && drainedContext && left <= drainedLimit)
            QMetaObject::invokeMethod(drainedContext.data(), onDrained, Qt::QueuedConnection);
    }
};

MyNetFileSink::MyNetFileSink(QString path)
    : m_path(std::move(path))
    , m_state(std::make_shared<State>())
{
    m_state->path = m_path;
}

MyNetFileSink::~MyNetFileSink() { cancel(); }

void MyNetFileSink::open()
{
    onWriter([state = m_state] { state->ensureOpen(); });
}

void MyNetFileSink::write(QByteArray fragment)
{
    if (fragment.isEmpty())
        return;
    // Counted before the job is queued, so the writer cannot subtract first and take the count
    // below zero.
    m_state->pending += fragment.size();
    onWriter([state = m_state, fragment = std::move(fragment)] { state->writeFragment(fragment); });
}

qint64 MyNetFileSink::pending() const { return m_state->pending; }

bool MyNetFileSink::failed() const { return m_state->failed; }

QString MyNetFileSink::error() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->error;
}

void MyNetFileSink::setOnDrained(QObject *context, qint64 limit, std::function<void()> fn)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->drainedContext = context;
    m_state->drainedLimit = limit;
    m_state->onDrained = std::move(fn);
}

QCoro::Task<QString> MyNetFileSink::commit()
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> done = promise->future();
    promise->start();
    onWriter([state = m_state, promise] {
        // Opening here gives a download with no body an empty file. After a failure ensureOpen
        // returns false, so a partial file is not moved into place.
        if (state->ensureOpen() && !state->file->commit())
            state->fail(QStringLiteral("cannot write %1: %2").arg(state->path, state->file->errorString()));
        state->file.reset();
        QString error;
        {
            const std::lock_guard lock(state->mutex);
            error = state->error;
        }
        promise->addResult(error);
        promise->finish();
    });
    co_return co_await done;
}

void MyNetFileSink::cancel()
{
    {
        // A fragment still queued then finds no callback to post; a call posted earlier may still
        // run.
        const std::lock_guard lock(m_state->mutex);
        m_state->onDrained = {};
    }
    onWriter([state = m_state] {
        if (state->file)
            state->file->cancelWriting();
        state->file.reset();   // an uncommitted QSaveFile discards what it wrote
    });
}
