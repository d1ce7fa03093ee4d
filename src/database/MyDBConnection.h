#pragma once

#include "MyDBStatement.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

class QThread;

// One SQLite connection in WAL mode with synchronous=NORMAL: a committed transaction survives
// the process being killed; a transaction cut off midway leaves nothing. Its page cache holds
// 16 MiB, so that reading a whole library of songs again finds its pages in memory.
//
// Qt SQL (QSQLITE) opens and closes the connection; statements run on the driver's sqlite3
// handle (QSqlDriver::handle). QSqlQuery hands every value through a QVariant and reads text
// through SQLite's own UTF-16 translation, which made reading 10,000 rows several times slower
// than the same loop in plain C; MyDBStatement keeps the rows' hot paths at that loop's pace.
//
// The connection belongs to the thread that opened it; every call comes from that thread.
// Failures throw MyException with SQLite's message and the file's path.
class MyDBConnection {
public:
    // Opens the file, creating it when missing, readable and writable by the user alone (0600;
    // SQLite gives the write-ahead log and the shared-memory index the file's mode). The schema
    // is the caller's business.
    explicit MyDBConnection(QString filePath);
    ~MyDBConnection();
    MyDBConnection(const MyDBConnection &) = delete;
    MyDBConnection &operator=(const MyDBConnection &) = delete;

    const QString &filePath() const { return m_filePath; }

    MyDBStatement prepare(const QString &sql);
    // Runs a statement without values.
    void exec(const QString &sql);
    // The first column of the first row of a statement without values; 0 / "" when none.
    qint64 queryInt(const QString &sql);
    QString queryText(const QString &sql);

    // Runs fn inside one write transaction: everything it wrote is committed together, or, when
    // it throws, nothing is. A transaction already open is joined instead.
    template <typename F>
    decltype(auto) write(F &&fn) { return inTransaction(QStringLiteral("BEGIN IMMEDIATE"), std::forward<F>(fn)); }
    // As write, for a large write: its commit does not also copy the write-ahead log into the
    // file (SQLite's automatic checkpoint, tens of milliseconds after thousands of rows), so it
    // ends when the rows are committed; checkpoint() does the copying later. Not inside another
    // transaction.
    template <typename F>
    decltype(auto) writeHoldingCheckpoint(F &&fn)
    {
        const CheckpointHold hold(*this);
        return write(std::forward<F>(fn));
    }
    // Copies what the write-ahead log holds into the file, as far as readers allow (PASSIVE).
    void checkpoint();
    // Hold back the automatic checkpoint across many transactions (a large write made of
    // batches, checkpointed once at its end), until released. Both idempotent.
    void holdCheckpoints();
    void releaseCheckpoints();
    // Runs fn inside one read transaction, so that its statements see one state and share one lock.
    template <typename F>
    decltype(auto) read(F &&fn) { return inTransaction(QStringLiteral("BEGIN"), std::forward<F>(fn)); }

    // Throws unless called from the connection's thread.
    void checkThread() const;

private:
    // Holds back the automatic checkpoint while it lives.
    class CheckpointHold {
    public:
        explicit CheckpointHold(MyDBConnection &conn);
        ~CheckpointHold();
        CheckpointHold(const CheckpointHold &) = delete;
        CheckpointHold &operator=(const CheckpointHold &) = delete;

    private:
        MyDBConnection &m_conn;
        qint64 m_pages;
    };

    template <typename F>
    decltype(auto) inTransaction(const QString &begin, F &&fn)
    {
        if (m_depth > 0)
            return fn();
        exec(begin);
        ++m_depth;
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                --m_depth;
                commit();
            } else {
                auto result = fn();
                --m_depth;
                commit();
                return result;
            }
        } catch (...) {
            m_depth = 0;
            rollback();
            throw;
        }
    }
    void commit();
    void rollback() noexcept;
    void close() noexcept;

    QString m_filePath;
    QString m_name;
    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    QThread *m_thread;
    int m_depth = 0;
    std::optional<qint64> m_heldPages;   // the automatic checkpoint's pages while held back
};
