#pragma once

#include "MyDBConnection.h"
#include "MyEntityDBObj_c.h"

#include <optional>

// The statements on one collection's table, shared by every manager. Each function runs on the
// connection's thread; the *In functions run inside a transaction that the caller opened.
//
// Table layout: id INTEGER PRIMARY KEY, then the envelope (createdTime, changeTime, useTime,
// useNum, syncTime, data), then the collection's own columns in the order of its extraColumns.
namespace MyDBTable {

// "CREATE TABLE ..." and, for a collection with a unique column, its index.
QStringList createSql(const MyDBCollection &c);
QString selectSql(const MyDBCollection &c, const QString &tail);

// Reads the envelope of the current result row (columns 1 to 6). A value of the wrong kind (a
// file written by another tool, say) is logged and read as absent; it never fails the read.
MyEntityDBBase readEnvelope(const QSqlQuery &q, const MyDBCollection &c);
QVariantList readExtra(const QSqlQuery &q, const MyDBCollection &c);

// Writes rows, in order: each inserts, or replaces the row of its id and, where the collection
// has a unique column, the row holding the same value there. Rows are written in groups of
// rowsPerStatement; flush() writes the last group.
class Writer {
public:
    Writer(MyDBConnection &conn, const MyDBCollection &c);
    // An id larger than every id stored now or put before through this writer.
    qint64 nextAutoId();
    void put(qint64 id, const MyEntityDBBase &info, const QVariantList &extra);
    void flush();

private:
    QSqlQuery &statementFor(qsizetype rows);

    MyDBConnection &m_conn;
    const MyDBCollection &m_c;
    qsizetype m_columns;
    QSqlQuery m_full;                  // rowsPerStatement rows
    QSqlQuery m_part;                  // the last, shorter group
    QVariantList m_pending;            // bound values of the rows not yet written
    std::optional<qint64> m_highest;   // known once an automatic id was needed
    bool m_highestKnown = false;
};

qint64 removesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids);
void clearIn(MyDBConnection &conn, const MyDBCollection &c);

template <typename Row>
Row readRow(const QSqlQuery &q, const MyDBCollection &c)
{
    Row row;
    row.id = q.value(0).toLongLong();
    row.info = readEnvelope(q, c);
    if (!c.extraColumns.isEmpty())
        row.setExtraValues(readExtra(q, c));
    return row;
}

// The rows that `SELECT ... <tail>` gives, with the values bound in order.
template <typename Row>
QList<Row> selectIn(MyDBConnection &conn, const QString &tail, const QVariantList &values = {})
{
    const MyDBCollection &c = Row::collection();
    QSqlQuery q = conn.prepare(selectSql(c, tail));
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    conn.exec(q);
    QList<Row> rows;
    while (q.next())
        rows.append(readRow<Row>(q, c));
    return rows;
}

// How many keys one lookup statement carries, and how many rows one insert statement writes:
// Qt sets up each statement run anew (bindings, a record of its columns), so fewer and larger
// runs are much faster than one per key or row; SQLite's limit of bound values stays far off.
inline constexpr qsizetype keysPerStatement = 256;
inline constexpr qsizetype rowsPerStatement = 64;

// SELECT <row columns>, k.pos FROM (VALUES (0,?),(1,?),...) AS k(pos, key) JOIN <table> ON <column> = k.key
QString lookupSql(const MyDBCollection &c, const char *column, qsizetype keys);

// One entry per key, in the keys' order, absent where no row has the key. Each statement binds
// keysPerStatement keys; every result row names the position of its key.
template <typename Row, typename Key>
QList<std::optional<Row>> lookupIn(MyDBConnection &conn, const char *column, const QList<Key> &keys)
{
    const MyDBCollection &c = Row::collection();
    const int posColumn = int(7 + c.extraColumns.size());
    QList<std::optional<Row>> rows(keys.size());
    QSqlQuery full;
    for (qsizetype from = 0; from < keys.size(); from += keysPerStatement) {
        const qsizetype n = std::min(keysPerStatement, keys.size() - from);
        QSqlQuery part;
        QSqlQuery &q = n == keysPerStatement ? full : part;
        if (q.lastQuery().isEmpty())
            q = conn.prepare(lookupSql(c, column, n));
        for (qsizetype i = 0; i < n; ++i)
            q.bindValue(int(i), keys[from + i]);
        conn.exec(q);
        while (q.next())
            rows[from + q.value(posColumn).toLongLong()] = readRow<Row>(q, c);
    }
    return rows;
}

// Writes the rows in order; a row with the automatic id gets its id here.
template <typename Row>
QList<qint64> setsIn(MyDBConnection &conn, QList<Row> &rows)
{
    Writer writer(conn, Row::collection());
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (Row &row : rows) {
        if (row.id == MyEntityDBObj_c::autoIncrement)
            row.id = writer.nextAutoId();
        writer.put(row.id, row.info, row.extraValues());
        ids.append(row.id);
    }
    writer.flush();
    return ids;
}

} // namespace MyDBTable
