#include "MyDBTable.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <cmath>
#include <limits>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDBTable"));
    return logger;
}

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

// Integers are read leniently: an integer, a whole real, or text of digits.
std::optional<qint64> readInt(const QVariant &v, bool &malformed)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::abs(d) < 9.2e18)
            return qint64(d);
        break;
    }
    default: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    }
    malformed = true;
    return std::nullopt;
}

// Text is bound as text, never as NULL: a value that is present stays present.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

QVariant bindableInt(std::optional<qint64> v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<qint64>());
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

MyEntityDBBase MyDBTable::readEnvelope(const QSqlQuery &q, const MyDBCollection &c)
{
    bool malformed = false;
    MyEntityDBBase::Init init;
    init.createdTime = readInt(q.value(1), malformed);
    init.changeTime = readInt(q.value(2), malformed);
    init.useTime = readInt(q.value(3), malformed);
    init.useNum = readInt(q.value(4), malformed).value_or(0);
    init.syncTime = readInt(q.value(5), malformed);
    const QVariant data = q.value(6);
    if (!data.isNull())
        init.data = data.typeId() == QMetaType::QByteArray ? QString::fromUtf8(data.toByteArray()) : data.toString();
    if (malformed)
        mylog().warning(MyLogItem(QStringLiteral("malformed row"),
                                  QStringList{QLatin1String(c.name), q.value(0).toString()}));
    return MyEntityDBBase(std::move(init));
}

QVariantList MyDBTable::readExtra(const QSqlQuery &q, const MyDBCollection &c)
{
    QVariantList values;
    values.reserve(c.extraColumns.size());
    for (qsizetype i = 0; i < c.extraColumns.size(); ++i)
        values.append(q.value(int(7 + i)));
    return values;
}

QString MyDBTable::lookupSql(const MyDBCollection &c, const char *column, qsizetype keys)
{
    QString values;
    values.reserve(8 * keys);
    for (qsizetype i = 0; i < keys; ++i)
        values += (i ? QStringLiteral(",(%1,?)") : QStringLiteral("(%1,?)")).arg(i);
    QString columns;
    for (const QString &name : columnList(c).split(u','))
        columns += QStringLiteral("t.%1,").arg(name);
    return QStringLiteral("WITH k(pos, key) AS (VALUES %1) SELECT %2k.pos FROM k JOIN %3 AS t ON t.%4 = k.key")
        .arg(values, columns, quoted(c.name), QLatin1String(column));
}

MyDBTable::Writer::Writer(MyDBConnection &conn, const MyDBCollection &c)
    : m_conn(conn)
    , m_c(c)
    , m_columns(7 + c.extraColumns.size())
{
    m_pending.reserve(m_columns * rowsPerStatement);
}

QSqlQuery &MyDBTable::Writer::statementFor(qsizetype rows)
{
    QSqlQuery &q = rows == rowsPerStatement ? m_full : m_part;
    if (q.lastQuery().isEmpty() || rows != rowsPerStatement) {
        QString row = QStringLiteral("(?");
        for (qsizetype i = 1; i < m_columns; ++i)
            row += QStringLiteral(",?");
        row += u')';
        QStringList values(rows, row);
        q = m_conn.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES %3")
                               .arg(quoted(m_c.name), columnList(m_c), values.join(u',')));
    }
    return q;
}

qint64 MyDBTable::Writer::nextAutoId()
{
    if (!m_highestKnown) {
        // Rows still pending are not in the table yet, but their ids are counted in m_highest
        // from here on: put() keeps it up to date.
        flush();
        QSqlQuery q = m_conn.exec(QStringLiteral("SELECT max(id) FROM %1").arg(quoted(m_c.name)));
        if (q.next() && !q.value(0).isNull())
            m_highest = q.value(0).toLongLong();
        m_highestKnown = true;
    }
    if (m_highest && *m_highest == std::numeric_limits<qint64>::max())
        throw MyException(QStringLiteral("no id is left above the highest id of %1").arg(QLatin1String(m_c.name)));
    // Automatic ids start at 1, as SQLite's own do.
    return m_highest ? std::max<qint64>(*m_highest + 1, 1) : 1;
}

void MyDBTable::Writer::put(qint64 id, const MyEntityDBBase &info, const QVariantList &extra)
{
    m_pending.append(id);
    m_pending.append(bindableInt(info.createdTime));
    m_pending.append(bindableInt(info.changeTime));
    m_pending.append(bindableInt(info.useTime));
    m_pending.append(info.useNum);
    m_pending.append(bindableInt(info.syncTime));
    m_pending.append(info.data ? bindable(QVariant(*info.data)) : QVariant(QMetaType::fromType<QString>()));
    for (const QVariant &v : extra)
        m_pending.append(bindable(v));
    if (m_highestKnown && (!m_highest || id > *m_highest))
        m_highest = id;
    if (m_pending.size() == m_columns * rowsPerStatement)
        flush();
}

void MyDBTable::Writer::flush()
{
    if (m_pending.isEmpty())
        return;
    QSqlQuery &q = statementFor(m_pending.size() / m_columns);
    for (qsizetype i = 0; i < m_pending.size(); ++i)
        q.bindValue(int(i), m_pending[i]);
    m_conn.exec(q);
    m_pending.clear();
}

qint64 MyDBTable::removesIn(MyDBConnection &conn, const MyDBCollection &c, const QList<qint64> &ids)
{
    QSqlQuery q = conn.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(c.name)));
    qint64 removed = 0;
    for (qint64 id : ids) {
        q.bindValue(0, id);
        conn.exec(q);
        removed += q.numRowsAffected();
    }
    return removed;
}

void MyDBTable::clearIn(MyDBConnection &conn, const MyDBCollection &c)
{
    conn.exec(QStringLiteral("DELETE FROM %1").arg(quoted(c.name)));
}
