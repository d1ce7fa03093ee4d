#pragma once

#include "MyDataBase_c.h"
#include "MyLogger.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Waits for a task in a nested event loop and gives its result or throws its error. (QCoro
// 0.8's waitFor never returns when the task throws.)
template <typename T>
T dbWait(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    // A named closure: the coroutine reads its captures through it, so it must outlive the task.
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(0);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> runner = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Collects the log records at or above a level while it lives (from any thread).
class LogCapture {
public:
    explicit LogCapture(MyLogLevel atLeast = MyLogLevel::Warning)
    {
        m_id = MyLogger::addListener([this, atLeast](MyLogLevel level, const QString &logger, const QString &message,
                                                     qint64, qint64) {
            if (level < atLeast)
                return;
            QMutexLocker lock(&m_mutex);
            m_lines << logger + u' ' + message;
        });
    }
    ~LogCapture() { MyLogger::removeListener(m_id); }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        for (const QString &line : lines())
            if (line.contains(text))
                return true;
        return false;
    }

private:
    int m_id;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// A fresh folder for one test's database files.
struct DbFolder {
    QTemporaryDir dir{qEnvironmentVariable("TESSELO_TEST_ROOT", QDir::tempPath()) + QStringLiteral("/db-XXXXXX")};
    QString path() const { return dir.path() + u'/'; }
    QString file() const { return path() + QLatin1String(MyDataBase_c::fileName); }
    std::unique_ptr<MyDataBase_c> openHere() const { return MyDataBase_c::openHere(file()); }
};
