#pragma once

#include <QCoroTask>
#include <QList>

#include <functional>

// The manager of one collection, generic over its row class. `sets` writes; `setsByFun` writes
// the rows that an asynchronous producer makes.
template <typename Row>
class MyDBManager {
public:
    using Producer = std::function<QCoro::Task<QList<Row>>()>;

    virtual ~MyDBManager() = default;

    // Stores the rows and gives their ids in order. An implementation copies the rows before it
    // returns its task (the caller's list may be a temporary).
    virtual QCoro::Task<QList<qint64>> sets(const QList<Row> &rows) = 0;

    // Waits for the producer, then writes its rows with sets. The producer finishes before the
    // write is queued, so it may read the database (usually through syncGetDB); when it fails,
    // nothing is written and its error goes to the caller.
    QCoro::Task<QList<qint64>> setsByFun(Producer producer)
    {
        const QList<Row> rows = co_await producer();
        co_return co_await sets(rows);
    }
};
