/*
 * Wraps one compiled SQLite statement through its round of binding, stepping, reading columns and
 * resetting. SQLite gets pointers to bound texts instead of copies, so m_texts must hold those
 * bytes for as long as they are bound. After stepping, reset has to come before new bindings.
 * Error codes from preparing, binding and stepping end in fail, which throws.
 */
#include "MyDBStatement.h"

#include "MyStackTrace.h"

#include <sqlite3.h>

#include <cmath>

MyDBStatement::MyDBStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // PERSISTENT tells SQLite that the statement may be kept and reused for long. The null last
    // argument drops the unparsed tail, so only the first statement of the SQL is compiled.
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

MyDBStatement::~MyDBStatement() { sqlite3_finalize(m_stmt); }

MyDBStatement::MyDBStatement(MyDBStatement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_texts(std::move(other.m_texts))
{
}

MyDBStatement &MyDBStatement::operator=(MyDBStatement &&other) noexcept
{
    if (this != &other) {
        // The old statement is finalized while m_texts still holds the bytes bound to it.
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

void MyDBStatement::fail(int rc) const
{
    // sqlite3_errmsg describes the connection's latest call, so fail must run before anything else
    // uses the connection.
    const char *message = m_db ? sqlite3_errmsg(m_db) : nullptr;
    throw MyException(QStringLiteral("SQLite: ") + QString::fromUtf8(message ? message : sqlite3_errstr(rc)));
}

void MyDBStatement::bind(int index, qint64 value)
{
    // SQLite numbers parameters from 1, so index 0 here is its parameter 1.
    if (const int rc = sqlite3_bind_int64(m_stmt, index + 1, value); rc != SQLITE_OK)
        fail(rc);
}

void MyDBStatement::bind(int index, std::optional<qint64> value)
{
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

void MyDBStatement::bind(int index, const QString &value)
{
    // When the list grows, the byte arrays move but their heap bytes stay put, so texts bound
    // earlier remain valid.
    m_texts.append(value.toUtf8());
    const QByteArray &utf8 = m_texts.constLast();
    // The bytes stay alive in m_texts until reset(), so SQLite need not copy them. A null
    // pointer would bind NULL: the empty text gets a real one.
    const char *bytes = utf8.isNull() ? "" : utf8.constData();
    if (const int rc = sqlite3_bind_text(m_stmt, index + 1, bytes, int(utf8.size()), SQLITE_STATIC); rc != SQLITE_OK)
        fail(rc);
}

void MyDBStatement::bindUtf8(int index, QByteArray utf8)
{
    m_texts.append(std::move(utf8));
    const QByteArray &kept = m_texts.constLast();
    const char *bytes = kept.isNull() ? "" : kept.constData();
    if (const int rc = sqlite3_bind_text(m_stmt, index + 1, bytes, int(kept.size()), SQLITE_STATIC); rc != SQLITE_OK)
        fail(rc);
}

void MyDBStatement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_stmt, index + 1); rc != SQLITE_OK)
        fail(rc);
}

void MyDBStatement::bind(int index, const QVariant &value)
{
    switch (value.typeId()) {
    // An invalid QVariant binds NULL, while one holding a null QString reaches the default branch
    // and binds the empty text.
    case QMetaType::UnknownType:
        bindNull(index);
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
        if (const int rc = sqlite3_bind_double(m_stmt, index + 1, value.toDouble()); rc != SQLITE_OK)
            fail(rc);
        return;
    default:
        bind(index, value.toString());
    }
}

bool MyDBStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void MyDBStatement::run()
{
    while (step()) {
    }
}

void MyDBStatement::reset()
{
    // The result is ignored because sqlite3_reset only repeats the error of the last step, which
    // has been thrown already. Bindings are cleared before the texts so that SQLite keeps no
    // pointer to freed bytes.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_texts.clear();
}

bool MyDBStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

qint64 MyDBStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString MyDBStatement::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its byte count.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? QString::fromUtf8(bytes, size) : QString();
}

std::optional<qint64> MyDBStatement::lenientInt(int column, bool &malformed) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(m_stmt, column);
        // The largest qint64 is about 9.22e18, so this bound keeps the cast in range.
        if (std::isfinite(d) && std::abs(d) < 9.2e18)
            return qint64(d);
        break;
    }
    default: {
        bool ok = false;
        // A text such as " 42 " gives 42; "4x" fails to parse and counts as malformed.
        const qint64 n = text(column).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    }
    // The flag is set but never cleared here, so one variable can gather the outcome of several
    // columns.
    malformed = true;
    return std::nullopt;
}

// The count belongs to the connection, so read it before another statement there changes rows.
qint64 MyDBStatement::changes() const { return sqlite3_changes64(m_db); }
