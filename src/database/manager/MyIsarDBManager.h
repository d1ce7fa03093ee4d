#pragma once

#include "MyDBManager.h"
#include "MyEntityDBObj_c.h"

#include <concepts>
#include <mutex>
#include <optional>

class MyDataBase_c;
class MyDBConnection;

// The manager of one collection of the open database.
//
// Two faces over the same statements:
// - the store-facing operations (gets, sets, ...) return tasks. Each call queues its job on the
//   database thread at once, when it is made, not when the task is awaited: jobs run one at a
//   time in call order, so a write that nobody waits for still lands before any later read or
//   write, and before the database closes. A failed job is logged at SEVERE, then fails its task.
// - the ...Sync operations run at once on the connection's thread (tests and tools open the
//   database on their own thread, MyDataBase_c::openHere); from any other thread they throw.
//
// Each writing operation is one transaction: all its rows are stored or deleted, or none.
//
// GCC 12 rejects a braced list inside a co_await expression ("array used as initializer"), so
// in a coroutine pass ids and rows one by one: co_await gets(1400000, 1400001), co_await
// sets(row), or build the list in a variable first.
template <typename Row>
class MyIsarDBManager : public MyDBManager<Row> {
public:
    explicit MyIsarDBManager(MyDataBase_c *db) : m_db(db) {}

    static const MyDBCollection &collection() { return Row::collection(); }

    // One entry per id, in the ids' order; absent where no row has the id.
    QCoro::Task<QList<std::optional<Row>>> gets(QList<qint64> ids);
    // Stores the rows (replacing rows of the same ids) and gives their ids in order; a row with
    // the automatic id gets one larger than every id stored or given out before, chosen when the
    // call is made (calls are written in the order they are made).
    QCoro::Task<QList<qint64>> sets(const QList<Row> &rows) override;
    // The same for the caller's own rows, whose automatic ids are replaced at once by the ids
    // they are stored under: writing such a row again replaces it, also when the first write
    // was not waited for.
    QCoro::Task<QList<qint64>> sets(QList<Row> &rows);
    QCoro::Task<QList<qint64>> sets(Row &row);
    // The number of rows deleted; ids not stored are passed over.
    QCoro::Task<qint64> removes(QList<qint64> ids);
    // Counts one use of each stored row of the ids (useNum + 1, useTime now) without rewriting
    // the rows, so a write of newer data queued meanwhile is kept. The number of rows counted.
    QCoro::Task<qint64> addUses(QList<qint64> ids);
    QCoro::Task<> clear();
    // Every row, in ascending id order.
    QCoro::Task<QList<Row>> findAll();
    // Empties the collection and stores the rows, in one transaction: a failure or a crash
    // midway leaves the old rows in place.
    QCoro::Task<QList<qint64>> clearAndSets(QList<Row> rows);
    // clearAndSets for a whole collection written anew, thousands of rows (rows in ascending id
    // order go in fastest): the task ends when the rows are committed, and the checkpoint that
    // copies them into the file follows as a job of its own (MyDataBase_c::checkpointLater).
    QCoro::Task<QList<qint64>> replaceAll(QList<Row> rows);
    // A collection written anew while its rows are still being made, in batches: beginStaged
    // empties a table of its own beside the collection, stage writes a batch there (one
    // transaction each, while the caller goes on making rows), and replaceWithStaged then, in one
    // transaction, deletes the ids given from the staged rows, writes the rows given there, and
    // puts the staged table in the collection's place: a reader sees the old rows or the new ones,
    // never a mix, and the rows are not copied again. replaceWithStaged gives false and changes
    // nothing when the staged table does not hold `stagedCount` rows (a batch failed, or it was
    // never begun): the caller then writes every row with replaceAll. Only for collections without
    // a unique column. The write-ahead log is not checkpointed from beginStaged until dropStaged
    // (whatever else is written meanwhile, so that a small write right after the swap does not
    // copy every staged page into the file); the checkpoint follows dropStaged as a job of its own.
    QCoro::Task<> beginStaged();
    QCoro::Task<> stage(QList<Row> rows);
    QCoro::Task<bool> replaceWithStaged(QList<Row> rows, QList<qint64> removed, qint64 stagedCount);
    // Drops the staged table and the rows a swap replaced, when there are any (the swap's
    // caller queues it after the swap and the writes that go with it: dropping visits every page
    // of a table), and lets the checkpoints go again.
    QCoro::Task<> dropStaged();
    // The stored row of id, or a new row with a fresh envelope; either way with that id.
    QCoro::Task<Row> loadOrNew(qint64 id);

    template <std::convertible_to<qint64>... Ids>
    QCoro::Task<QList<std::optional<Row>>> gets(qint64 id, Ids... more)
    {
        return gets(QList<qint64>{id, qint64(more)...});
    }
    template <std::same_as<Row>... Rows>
    QCoro::Task<QList<qint64>> sets(Row row, Rows... more)
    {
        return sets(QList<Row>{std::move(row), std::move(more)...});
    }
    template <std::convertible_to<qint64>... Ids>
    QCoro::Task<qint64> removes(qint64 id, Ids... more)
    {
        return removes(QList<qint64>{id, qint64(more)...});
    }

    // Learns the highest stored id; called on the connection's thread when the database opens.
    void learnHighestId(MyDBConnection &conn);

    QList<std::optional<Row>> getsSync(const QList<qint64> &ids);
    // Writes the ids back into the rows.
    QList<qint64> setsSync(QList<Row> &rows);
    qint64 removesSync(const QList<qint64> &ids);
    qint64 addUsesSync(const QList<qint64> &ids);
    void clearSync();
    QList<Row> findAllSync();
    QList<qint64> clearAndSetsSync(QList<Row> &rows);
    QList<qint64> replaceAllSync(QList<Row> &rows);
    void beginStagedSync();
    void stageSync(QList<Row> &rows);
    // stageSync for rows given as id and data in UTF-8, each with a new envelope changed now;
    // only for collections without columns of their own.
    void stageUtf8Sync(const QList<std::pair<qint64, QByteArray>> &rows);
    bool replaceWithStagedSync(QList<Row> &rows, const QList<qint64> &removed, qint64 stagedCount);
    void dropStagedSync();

protected:
    MyDataBase_c &database() const { return *m_db; }
    // The operation's name in logs, e.g. "SingletionDB.sets".
    static QString what(const char *operation);

private:
    // The table staged rows go to: "<collection>_staged", with the collection's columns.
    static const MyDBCollection &stagedCollection();
    // The table the replaced rows are renamed to by the swap, until dropStaged.
    static QByteArray replacedName();
    void dropStagedIn(MyDBConnection &conn);
    // Gives the rows with the automatic id their ids, and remembers the highest id given.
    void assignIds(QList<Row> &rows);

    MyDataBase_c *m_db;
    std::mutex m_idMutex;
    std::optional<qint64> m_highest;   // the highest id stored or given out by the calls
    // The rows written to the staged table since beginStaged (none begun: -1); only on the
    // connection's thread.
    qint64 m_stagedRows = -1;
};
