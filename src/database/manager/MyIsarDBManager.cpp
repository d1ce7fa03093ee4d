/*
 * Carries out the operations the collections share, mostly in pairs: an asynchronous method queues
 * a named job, and its Sync twin does the work on the connection. Several writes number their rows
 * on the calling thread before queueing, from a highest id guarded by a mutex. A large replacement
 * can be staged: beginStaged creates a side table, stage fills it, replaceWithStaged renames it
 * into place, and dropStaged removes what is left over. The jobs run in call order, which that
 * sequence relies on.
 */
#include "MyIsarDBManager.h"

#include "MyDBTable.h"
#include "MyDataBase_c.h"

#include <limits>

// Names a job for the failure log: operation "gets" on a collection called "a" becomes "a.gets".
template <typename Row>
QString MyIsarDBManager<Row>::what(const char *operation)
{
    return QLatin1String(Row::collection().name) + u'.' + QLatin1String(operation);
}

template <typename Row>
QCoro::Task<QList<std::optional<Row>>> MyIsarDBManager<Row>::gets(QList<qint64> ids)
{
    // An empty request never reaches the database thread. As gets is no coroutine itself, a small
    // one supplies the finished task; it captures nothing, so the temporary lambda needn't outlive
    // the call.
    if (ids.isEmpty())
        return []() -> QCoro::Task<QList<std::optional<Row>>> { co_return {}; }();
    return m_db->run<QList<std::optional<Row>>>(what("gets"), [this, ids](MyDBConnection &) { return getsSync(ids); });
}

// Gives assignIds its starting point; an empty collection leaves m_highest without a value, so
// numbering starts at 1. It overwrites m_highest, so ids already assigned to rows still waiting to
// be written would be forgotten. The query runs before the lock is taken, which keeps assignIds
// from waiting on the database.
template <typename Row>
void MyIsarDBManager<Row>::learnHighestId(MyDBConnection &conn)
{
    const std::optional<qint64> highest = MyDBTable::highestId(conn, Row::collection());
    const std::lock_guard lock(m_idMutex);
    m_highest = highest;
}

// Replaces automatic ids with real ones, and lets explicit ids raise the highest too. With highest
// 10, rows with ids automatic, 20, automatic get 11, 20, 21. The lock spans the whole list, so two
// threads can't be given the same id. Deleting rows doesn't lower m_highest.
template <typename Row>
void MyIsarDBManager<Row>::assignIds(QList<Row> &rows)
{
    const std::lock_guard lock(m_idMutex);
    for (Row &row : rows) {
        if (row.id == MyEntityDBObj_c::autoIncrement) {
            if (m_highest && *m_highest == std::numeric_limits<qint64>::max())
                continue;   // none left: the write fails on the database thread, as setsSync does
            // Automatic ids start at 1, as SQLite's own do.
            row.id = m_highest ? std::max<qint64>(*m_highest + 1, 1) : 1;
        }
        if (!m_highest || row.id > *m_highest)
            m_highest = row.id;
    }
}

template <typename Row>
QCoro::Task<QList<qint64>> MyIsarDBManager<Row>::sets(const QList<Row> &rows)
{
    // The job may run after the caller's list is gone, so it works on a copy whose ids are already
    // set.
    QList<Row> copy = rows;
    assignIds(copy);
    return m_db->run<QList<qint64>>(what("sets"), [this, copy](MyDBConnection &) mutable { return setsSync(copy); });
}

// Writes the new ids into the caller's list before the write is queued, so the caller can use them
// without waiting for the task.
template <typename Row>
QCoro::Task<QList<qint64>> MyIsarDBManager<Row>::sets(QList<Row> &rows)
{
    assignIds(rows);
    // as_const picks the overload that queues the write; without it this method would call itself
    // without end. The second assignIds there keeps ids that are already set.
    return sets(std::as_const(rows));
}

template <typename Row>
QCoro::Task<QList<qint64>> MyIsarDBManager<Row>::sets(Row &row)
{
    QList<Row> one{row};
    assignIds(one);
    // Only the id goes back into the caller's row, before the write has run.
    row.id = one.first().id;
    return sets(std::as_const(one));
}

template <typename Row>
QCoro::Task<qint64> MyIsarDBManager<Row>::removes(QList<qint64> ids)
{
    return m_db->run<qint64>(what("removes"), [this, ids](MyDBConnection &) { return removesSync(ids); });
}

template <typename Row>
QCoro::Task<qint64> MyIsarDBManager<Row>::addUses(QList<qint64> ids)
{
    return m_db->run<qint64>(what("addUses"), [this, ids](MyDBConnection &) { return addUsesSync(ids); });
}

template <typename Row>
QCoro::Task<> MyIsarDBManager<Row>::clear()
{
    return m_db->run<void>(what("clear"), [this](MyDBConnection &) { clearSync(); });
}

template <typename Row>
QCoro::Task<QList<Row>> MyIsarDBManager<Row>::findAll()
{
    return m_db->run<QList<Row>>(what("findAll"), [this](MyDBConnection &) { return findAllSync(); });
}

template <typename Row>
QCoro::Task<QList<qint64>> MyIsarDBManager<Row>::clearAndSets(QList<Row> rows)
{
    // Numbering goes on above the highest id although the table is about to be emptied: with
    // highest 10, the first automatic row becomes 11.
    assignIds(rows);
    return m_db->run<QList<qint64>>(what("clearAndSets"),
                                    [this, rows](MyDBConnection &) mutable { return clearAndSetsSync(rows); });
}

// The write leaves its checkpoint to a separate job, so the returned task completes without
// waiting for it.
template <typename Row>
QCoro::Task<QList<qint64>> MyIsarDBManager<Row>::replaceAll(QList<Row> rows)
{
    // The write is queued when run is called; the checkpoint right behind it.
    QCoro::Task<QList<qint64>> written = m_db->run<QList<qint64>>(
        what("replaceAll"), [this, rows](MyDBConnection &) mutable { return replaceAllSync(rows); });
    m_db->checkpointLater();
    return written;
}

template <typename Row>
const MyDBCollection &MyIsarDBManager<Row>::stagedCollection()
{
    // Static, because the description below keeps a pointer into these bytes; it must also be
    // declared first.
    static const QByteArray name = QByteArray(Row::collection().name) + "_staged";
    static const MyDBCollection staged{name.constData(), Row::collection().extraColumns, nullptr};
    // The staged table is created without a unique index, so after the swap such a collection
    // would no longer have its uniqueness enforced.
    if (Row::collection().uniqueColumn)
        throw MyException(QStringLiteral("%1 has a unique column: its rows cannot be staged")
                              .arg(QLatin1String(Row::collection().name)));
    return staged;
}

template <typename Row>
QCoro::Task<> MyIsarDBManager<Row>::beginStaged()
{
    return m_db->run<void>(what("beginStaged"), [this](MyDBConnection &) { beginStagedSync(); });
}

template <typename Row>
QCoro::Task<> MyIsarDBManager<Row>::stage(QList<Row> rows)
{
    // Must happen here: stageSync writes ids as they stand and, unlike setsIn, doesn't replace
    // automatic ones.
    assignIds(rows);
    return m_db->run<void>(what("stage"), [this, rows](MyDBConnection &) mutable { stageSync(rows); });
}

template <typename Row>
QCoro::Task<bool> MyIsarDBManager<Row>::replaceWithStaged(QList<Row> rows, QList<qint64> removed, qint64 stagedCount)
{
    assignIds(rows);
    return m_db->run<bool>(what("replaceWithStaged"), [this, rows, removed, stagedCount](MyDBConnection &) mutable {
        return replaceWithStagedSync(rows, removed, stagedCount);
    });
}

template <typename Row>
QCoro::Task<> MyIsarDBManager<Row>::dropStaged()
{
    // The checkpoint held back since beginStaged follows the drop, as a job of its own.
    QCoro::Task<> dropped = m_db->run<void>(what("dropStaged"), [this](MyDBConnection &) { dropStagedSync(); });
    m_db->checkpointLater();
    return dropped;
}

// Gives the stored row, or a default one when the id has none. The id is set in both cases, and
// nothing is written to the database.
template <typename Row>
QCoro::Task<Row> MyIsarDBManager<Row>::loadOrNew(qint64 id)
{
    const QList<std::optional<Row>> rows = co_await gets(id);
    Row row = rows.value(0).value_or(Row());
    row.id = id;
    co_return row;
}

template <typename Row>
QList<std::optional<Row>> MyIsarDBManager<Row>::getsSync(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    MyDBConnection &conn = m_db->connection();
    return conn.read([&] {
        return MyDBTable::lookupIn<Row>(conn, "id", ids);
    });
}

template <typename Row>
QList<qint64> MyIsarDBManager<Row>::setsSync(QList<Row> &rows)
{
    // With no rows, no write is started. Otherwise setsIn puts ids it assigns into the caller's
    // list as well as into the result.
    if (rows.isEmpty())
        return {};
    MyDBConnection &conn = m_db->connection();
    return conn.write([&] { return MyDBTable::setsIn(conn, rows); });
}

template <typename Row>
qint64 MyIsarDBManager<Row>::removesSync(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return 0;
    MyDBConnection &conn = m_db->connection();
    return conn.write([&] { return MyDBTable::removesIn(conn, Row::collection(), ids); });
}

template <typename Row>
qint64 MyIsarDBManager<Row>::addUsesSync(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return 0;
    MyDBConnection &conn = m_db->connection();
    // The time is taken once, so the rows counted in one call share the same useTime.
    return conn.write([&] { return MyDBTable::addUsesIn(conn, Row::collection(), ids, MyEntityDBBase::now()); });
}

template <typename Row>
void MyIsarDBManager<Row>::clearSync()
{
    MyDBConnection &conn = m_db->connection();
    conn.write([&] { MyDBTable::clearIn(conn, Row::collection()); });
}

template <typename Row>
QList<Row> MyIsarDBManager<Row>::findAllSync()
{
    MyDBConnection &conn = m_db->connection();
    return conn.read([&] {
        // The count only reserves room in the list; the rows returned depend on the select alone.
        return MyDBTable::selectIn<Row>(conn, QStringLiteral("ORDER BY id"), {},
                                        conn.queryInt(QStringLiteral("SELECT count(*) FROM \"%1\"")
                                                          .arg(QLatin1String(Row::collection().name))));
    });
}

template <typename Row>
QList<qint64> MyIsarDBManager<Row>::clearAndSetsSync(QList<Row> &rows)
{
    MyDBConnection &conn = m_db->connection();
    // Clearing and inserting share one write, so a reader doesn't find the collection empty
    // between the two steps.
    return conn.write([&] {
        MyDBTable::clearIn(conn, Row::collection());
        return MyDBTable::setsIn(conn, rows);
    });
}

// Does the same work as clearAndSetsSync but holds the checkpoint back; replaceAll queues that
// afterwards, and a direct caller has to arrange it.
template <typename Row>
QList<qint64> MyIsarDBManager<Row>::replaceAllSync(QList<Row> &rows)
{
    MyDBConnection &conn = m_db->connection();
    return conn.writeHoldingCheckpoint([&] {
        MyDBTable::clearIn(conn, Row::collection());
        return MyDBTable::setsIn(conn, rows);
    });
}

namespace {

QString quotedName(const char *name) { return u'"' + QLatin1String(name) + u'"'; }

bool tableExists(MyDBConnection &conn, const char *name)
{
    MyDBStatement s = conn.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    s.bind(0, QString::fromLatin1(name));
    return s.step();
}

} // namespace

template <typename Row>
void MyIsarDBManager<Row>::beginStagedSync()
{
    MyDBConnection &conn = m_db->connection();
    conn.write([&] {
        // Clears what an earlier staging left behind, since CREATE TABLE fails when the table
        // already exists.
        dropStagedIn(conn);
        for (const QString &sql : MyDBTable::createSql(stagedCollection()))
            conn.exec(sql);
    });
    // Counting starts once the table is there; dropStagedIn has just set the count to -1, which
    // stands for no staging in progress.
    m_stagedRows = 0;
    // The staged pages pile up in the write-ahead log (also through the other writes meanwhile,
    // the swap's own and those right after it) until dropStaged, which checkpoints them once.
    conn.holdCheckpoints();
}

template <typename Row>
void MyIsarDBManager<Row>::stageSync(QList<Row> &rows)
{
    if (rows.isEmpty())
        return;
    MyDBConnection &conn = m_db->connection();
    conn.write([&] {
        MyDBTable::Writer writer(conn, stagedCollection());
        for (const Row &row : std::as_const(rows))
            writer.put(row);
    });
    // Reached only when the write succeeded, so a failed batch stays uncounted and the swap is
    // later refused. The count is of rows handed in, not of distinct ids: two batches of 500 that
    // share an id count as 1000.
    if (m_stagedRows >= 0)
        m_stagedRows += rows.size();
}

template <typename Row>
void MyIsarDBManager<Row>::stageUtf8Sync(const QList<std::pair<qint64, QByteArray>> &rows)
{
    if (rows.isEmpty())
        return;
    // One envelope is made for the batch, so its rows carry the same times.
    MyEntityDBBase envelope;
    envelope.updateChangerTime();
    MyDBConnection &conn = m_db->connection();
    conn.write([&] {
        MyDBTable::Writer writer(conn, stagedCollection());
        for (const auto &[id, data] : rows)
            writer.putUtf8(id, envelope, data);
    });
    if (m_stagedRows >= 0)
        m_stagedRows += rows.size();
}

// Swaps the staged table in, or returns false and leaves the live table alone when the count
// doesn't match. Batches of 500, 500 and 200 need a stagedCount of 1200; if the second one failed,
// only 700 were counted and nothing changes.
template <typename Row>
bool MyIsarDBManager<Row>::replaceWithStagedSync(QList<Row> &rows, const QList<qint64> &removed, qint64 stagedCount)
{
    const MyDBCollection &staged = stagedCollection();
    const QString name = quotedName(Row::collection().name);
    MyDBConnection &conn = m_db->connection();
    const bool swapped = conn.write([&] {
        // The batches committed are counted as they are written: counting the table's rows
        // would visit every page of it.
        if (m_stagedRows != stagedCount || !tableExists(conn, staged.name))
            return false;
        // Removals go before the late rows, so an id found in both lists ends up stored.
        MyDBTable::removesIn(conn, staged, removed);
        MyDBTable::Writer writer(conn, staged);
        for (const Row &row : std::as_const(rows))
            writer.put(row);
        // The old rows are dropped by dropStaged, after the swap: renaming costs nothing, while
        // dropping a table visits every page of it.
        const QString old = quotedName(replacedName().constData());
        // The order matters: a rename fails while its target name is taken. A leftover old table
        // goes first, then the live table gives up its name, and then the staged one takes it.
        conn.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(old));
        conn.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(name, old));
        conn.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedName(staged.name), name));
        // Ends this staging, so another swap with a real count is refused until beginStaged runs
        // again.
        m_stagedRows = -1;
        return true;
    });
    return swapped;
}

template <typename Row>
void MyIsarDBManager<Row>::dropStagedSync()
{
    MyDBConnection &conn = m_db->connection();
    // Done before the drop, so checkpoints are no longer held back even if the drop throws.
    conn.releaseCheckpoints();
    conn.write([&] { dropStagedIn(conn); });
}

// Removes both side tables, inside a write the caller opened. The staged one is still there when
// no swap took place, the replaced one holds the old rows after a swap, and IF EXISTS covers
// whichever is missing.
template <typename Row>
void MyIsarDBManager<Row>::dropStagedIn(MyDBConnection &conn)
{
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quotedName(stagedCollection().name)));
    m_stagedRows = -1;
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quotedName(replacedName().constData())));
}

template <typename Row>
QByteArray MyIsarDBManager<Row>::replacedName()
{
    return QByteArray(Row::collection().name) + "_replaced";
}

// The template bodies are in this source file, so a collection with a new row type needs its own
// line here, or its manager won't link.
template class MyIsarDBManager<PlaylistEntityDB>;
template class MyIsarDBManager<WebdavEntityDB>;
template class MyIsarDBManager<SongEntityDB>;
template class MyIsarDBManager<SingletionEntityDB>;
template class MyIsarDBManager<LocalSongEntityDB>;
template class MyIsarDBManager<HistorySongEntityDB>;
template class MyIsarDBManager<FileCacheEntityDB>;
template class MyIsarDBManager<LyricEntityDB>;
template class MyIsarDBManager<LyricSrcEntityDB>;
template class MyIsarDBManager<LocalLyricEntityDB>;
template class MyIsarDBManager<PluginEntityDB>;
template class MyIsarDBManager<SongHashEntityDB>;

// Queues texts for the staged table under the same log name as stage. The ids are written as
// given, without assignIds, and the rows count towards the stagedCount that replaceWithStaged
// checks.
QCoro::Task<> LocalSongIsarDBManager::stageTexts(QList<std::pair<qint64, QByteArray>> songs)
{
    return database().run<void>(what("stage"), [this, songs](MyDBConnection &) { stageUtf8Sync(songs); });
}
