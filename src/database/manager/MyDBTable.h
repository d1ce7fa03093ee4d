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

inline constexpr int firstExtraColumn = 7;

// "CREATE TABLE ..." and, for a collection with a unique column, its index.
QStringList createSql(const MyDBCollection &c);
QString selectSql(const MyDBCollection &c, const QString &tail);

// Reads the envelope of the current result row (columns 1 to 6). A value of the wrong kind (a
// file written by another tool, say) is logged and read as absent; it never fails the read.
MyEntityDBBase readEnvelope(const MyDBStatement &s, const MyDBCollection &c);
// Logs that row id of the collection held a value of the wrong kind (one warning, "malformed
// row"); for a collection's own columns, whose reader keeps the default in its place.
void logMalformedRow(const MyDBCollection &c, qint64 id);
// Binds id and envelope to the insert statement (values 0 to 6).
void bindEnvelope(MyDBStatement &s, qint64 id, const MyEntityDBBase &info);

template <typename Row>
Row readRow(const MyDBStatement &s, const MyDBCollection &c)
{
    Row row;
    row.id = s.int64(0);
    row.info = readEnvelope(s, c);
    row.readExtra(s, firstExtraColumn);
    return row;
}

// Writes rows, in order: each inserts, or replaces the row of its id and, where the collection
// has a unique column, the row holding the same value there.
// The highest id stored in the collection; none when it is empty.
std::optional<qint64> highestId(MyDBConnection &conn, const MyDBCollection &c);

class Writer {
public:
    Writer(MyDBConnection &conn, const MyDBCollection &c);
    // An id larger than every id stored now or put before through this writer.
    qint64 nextAutoId();

    template <typename Row>
    void put(const Row &row)
    {
        bindEnvelope(m_insert, row.id, row.info);
        row.bindExtra(m_insert, firstExtraColumn);
        m_insert.run();
        m_insert.reset();
        if (m_highestKnown && (!m_highest || row.id > *m_highest))
            m_highest = row.id;
    }

    // A row of a collection without columns of its own, its data given in UTF-8 (the envelope's
    // data is not used).
    void putUtf8(qint64 id, const MyEntityDBBase &envelope, const QByteArray &data);

private:
    MyDBConnection &m_conn;
    const MyDBCollection &m_c;
    MyDBStatement m_insert;
    std::optional<qint64> m_highest;   // known once an automatic id was needed
    bool m_highestKnown = false;
};

qint64 removesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids);
// One more use of each stored row of the ids: useNum + 1 and useTime = now; nothing else of
// the rows is touched. The number of rows counted.
qint64 addUsesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids, qint64 now);
void clearIn(MyDBConnection &conn, const MyDBCollection &c);

// The rows that `SELECT ... <tail>` gives, with the values bound in order; `expected` rows are
// made room for at once.
template <typename Row>
QList<Row> selectIn(MyDBConnection &conn, const QString &tail, const QVariantList &values = {}, qsizetype expected = 0)
{
    const MyDBCollection &c = Row::collection();
    MyDBStatement s = conn.prepare(selectSql(c, tail));
    for (qsizetype i = 0; i < values.size(); ++i)
        s.bind(int(i), values[i]);
    QList<Row> rows;
    rows.reserve(expected);
    while (s.step())
        rows.append(readRow<Row>(s, c));
    return rows;
}

// One entry per key, in the keys' order, absent where no row has the key.
template <typename Row, typename Key>
QList<std::optional<Row>> lookupIn(MyDBConnection &conn, const char *column, const QList<Key> &keys)
{
    const MyDBCollection &c = Row::collection();
    MyDBStatement s = conn.prepare(selectSql(c, QStringLiteral("WHERE %1 = ?").arg(QLatin1String(column))));
    QList<std::optional<Row>> rows;
    rows.reserve(keys.size());
    for (const Key &key : keys) {
        s.bind(0, key);
        rows.append(s.step() ? std::optional<Row>(readRow<Row>(s, c)) : std::nullopt);
        s.reset();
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
        writer.put(row);
        ids.append(row.id);
    }
    return ids;
}

} // namespace MyDBTable
