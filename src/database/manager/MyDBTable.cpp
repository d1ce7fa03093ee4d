/*
 * Builds and runs the SQL on a collection's table from its MyDBCollection description. Column
 * order is the contract that holds it together: the column list, the insert and the envelope
 * functions agree on id at 0, the envelope at 1 to 6 and extra columns from 7. Writer reuses one
 * prepared insert for many rows and can number new ones. No function here opens a transaction, so
 * the caller decides which statements belong together.
 */
#include "MyDBTable.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <limits>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDBTable"));
    return logger;
}

// This order fixes the positions used by readEnvelope and bindEnvelope; moving a name without
// changing both puts values in the wrong column.
const char *const envelopeColumns[] = {"createdTime", "changeTime", "useTime", "useNum", "syncTime", "data"};

QString quoted(const char *name) { return u'"' + QLatin1String(name) + u'"'; }

QString columnList(const MyDBCollection &c)
{
    QString list = QStringLiteral("id");
    for (const char *name : envelopeColumns)
        list += u',' + QLatin1String(name);
    for (const MyDBColumn &col : c.extraColumns)
        list += u',' + QLatin1String(col.name);
    return list;
}

} // namespace

QStringList MyDBTable::createSql(const MyDBCollection &c)
{
    QString table = QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, createdTime INTEGER, "
                                   "changeTime INTEGER, useTime INTEGER, useNum INTEGER NOT NULL DEFAULT 0, "
                                   "syncTime INTEGER, data TEXT")
                        .arg(quoted(c.name));
    for (const MyDBColumn &col : c.extraColumns)
        table += QStringLiteral(", %1 %2").arg(QLatin1String(col.name), QLatin1String(col.sqlType));
    table += u')';
    QStringList out{table};
    // The index name starts with the collection's name because SQLite index names share one
    // namespace per database: table "a" with unique column "b" gets the index "a_b".
    if (c.uniqueColumn)
        out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                   .arg(quoted((QByteArray(c.name) + '_' + c.uniqueColumn).constData()), quoted(c.name),
                        QLatin1String(c.uniqueColumn));
    return out;
}

QString MyDBTable::selectSql(const MyDBCollection &c, const QString &tail)
{
    return QStringLiteral("SELECT %1 FROM %2 %3").arg(columnList(c), quoted(c.name), tail);
}

MyEntityDBBase MyDBTable::readEnvelope(const MyDBStatement &s, const MyDBCollection &c)
{
    // One flag serves the whole envelope, so a row with several bad values is logged once.
    bool malformed = false;
    MyEntityDBBase::Init init;
    init.createdTime = s.lenientInt(1, malformed);
    init.changeTime = s.lenientInt(2, malformed);
    init.useTime = s.lenientInt(3, malformed);
    init.useNum = s.lenientInt(4, malformed).value_or(0);
    init.syncTime = s.lenientInt(5, malformed);
    if (!s.isNull(6))
        init.data = s.text(6);
    if (malformed)
        logMalformedRow(c, s.int64(0));
    return MyEntityDBBase(std::move(init));
}

void MyDBTable::logMalformedRow(const MyDBCollection &c, qint64 id)
{
    mylog().warning(MyLogItem(QStringLiteral("malformed row"), QStringList{QLatin1String(c.name), QString::number(id)}));
}

void MyDBTable::bindEnvelope(MyDBStatement &s, qint64 id, const MyEntityDBBase &info)
{
    s.bind(0, id);
    s.bind(1, info.createdTime);
    s.bind(2, info.changeTime);
    s.bind(3, info.useTime);
    s.bind(4, info.useNum);
    s.bind(5, info.syncTime);
    if (info.data)
        s.bind(6, *info.data);
    else
        s.bindNull(6);
}

// Seven placeholders cover id and envelope, and each extra column adds one: two extras give nine.
// REPLACE deletes the conflicting row first, so nothing of the old row survives.
MyDBTable::Writer::Writer(MyDBConnection &conn, const MyDBCollection &c)
    : m_conn(conn)
    , m_c(c)
    , m_insert(conn.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (?,?,?,?,?,?,?%3)")
                                .arg(quoted(c.name), columnList(c), QStringLiteral(",?").repeated(c.extraColumns.size()))))
{
}

void MyDBTable::Writer::putUtf8(qint64 id, const MyEntityDBBase &envelope, const QByteArray &data)
{
    if (!m_c.extraColumns.isEmpty())
        throw MyException(QStringLiteral("%1 has columns of its own: its rows are not written from their data alone")
                              .arg(QLatin1String(m_c.name)));
    bindEnvelope(m_insert, id, envelope);
    // Must follow bindEnvelope, which has already bound value 6 from the envelope's own data.
    m_insert.bindUtf8(6, data);
    m_insert.run();
    m_insert.reset();
    // Needed only once the highest id was read; before that, the later query sees the rows already
    // written.
    if (m_highestKnown && (!m_highest || id > *m_highest))
        m_highest = id;
}

std::optional<qint64> MyDBTable::highestId(MyDBConnection &conn, const MyDBCollection &c)
{
    MyDBStatement max = conn.prepare(QStringLiteral("SELECT max(id) FROM %1").arg(quoted(c.name)));
    // max() over an empty table still gives one row, holding NULL, so a successful step alone
    // doesn't prove that an id exists.
    if (max.step() && !max.isNull(0))
        return max.int64(0);
    return std::nullopt;
}

// Highest 41 gives 42; an empty table or a highest of -5 gives 1. The call reserves nothing: until
// put stores the row, a second call gives the same id.
qint64 MyDBTable::Writer::nextAutoId()
{
    if (!m_highestKnown) {
        m_highest = highestId(m_conn, m_c);
        m_highestKnown = true;
    }
    if (m_highest && *m_highest == std::numeric_limits<qint64>::max())
        throw MyException(QStringLiteral("no id is left above the highest id of %1").arg(QLatin1String(m_c.name)));
    // Automatic ids start at 1, as SQLite's own do.
    return m_highest ? std::max<qint64>(*m_highest + 1, 1) : 1;
}

qint64 MyDBTable::removesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids)
{
    MyDBStatement s = conn.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(c.name)));
    qint64 removed = 0;
    // An id without a row adds 0, and a repeated id counts once because its row is already gone.
    for (qint64 id : ids) {
        s.bind(0, id);
        s.run();
        removed += s.changes();
        s.reset();
    }
    return removed;
}

qint64 MyDBTable::addUsesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids, qint64 now)
{
    MyDBStatement s = conn.prepare(
        QStringLiteral("UPDATE %1 SET useNum = useNum + 1, useTime = ? WHERE id = ?").arg(quoted(c.name)));
    qint64 counted = 0;
    // An id listed twice is counted twice, and its useNum rises by 2.
    for (qint64 id : ids) {
        s.bind(0, now);
        s.bind(1, id);
        s.run();
        counted += s.changes();
        s.reset();
    }
    return counted;
}

void MyDBTable::clearIn(MyDBConnection &conn, const MyDBCollection &c)
{
    conn.exec(QStringLiteral("DELETE FROM %1").arg(quoted(c.name)));
}
