#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QThread;

// One SQLite connection (Qt SQL, QSQLITE) in WAL mode with synchronous=NORMAL: a committed
// transaction survives the process being killed; a transaction cut off midway leaves nothing.
//
// The connection belongs to the thread that opened it; every call comes from that thread.
// Failures throw MyException with the driver's message.
class MyDBConnection {
public:
    // Opens the file, creating it when missing. The schema is the caller's business.
    explicit MyDBConnection(QString filePath);
    ~MyDBConnection();
    MyDBConnection(const MyDBConnection &) = delete;
    MyDBConnection &operator=(const MyDBConnection &) = delete;

    const QString &filePath() const { return m_filePath; }

    // A forward-only statement ready for binding.
    QSqlQuery prepare(const QString &sql);
    void exec(QSqlQuery &query);
    // Prepares and runs a statement without values.
    QSqlQuery exec(const QString &sql);
    // The first column of the first row of a statement without values; 0 when there is none.
    qint64 queryInt(const QString &sql);

    // Runs fn inside one write transaction: everything it wrote is committed together, or, when
    // it throws, nothing is. A transaction already open is joined instead.
    template <typename F>
    decltype(auto) write(F &&fn) { return inTransaction(QStringLiteral("BEGIN IMMEDIATE"), std::forward<F>(fn)); }
    // Runs fn inside one read transaction, so that its statements see one state and share one lock.
    template <typename F>
    decltype(auto) read(F &&fn) { return inTransaction(QStringLiteral("BEGIN"), std::forward<F>(fn)); }

    // Throws unless called from the connection's thread.
    void checkThread() const;

private:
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
            if (m_depth > 0)
                --m_depth;
            rollback();
            throw;
        }
    }
    void commit();
    void rollback() noexcept;
    [[noreturn]] void fail(const QString &doing, const QString &driverText) const;

    QString m_filePath;
    QString m_name;
    QSqlDatabase m_db;
    QThread *m_thread;
    int m_depth = 0;
};
