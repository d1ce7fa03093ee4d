/*
 * Judges a SQLite file over a read-only connection and, as a separate step, moves a file aside.
 * check opens the file, runs the quick check, and only when that reports nothing goes on to the
 * schema version and then, through notOurs, to the tables and columns. The connection is closed
 * before check returns, so setAside can rename the file afterwards, with the state that check
 * found.
 */
#include "MyDataBaseCheck.h"

#include "MyDataBase_c.h"

#include <QDateTime>
#include <QSet>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <optional>

namespace {

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The rows of a one-column query with one bound text (none bound when `bound` is null); nothing
// when it fails.
std::optional<QStringList> column(sqlite3 *db, const char *sql, const QByteArray *bound = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not depend
    // on the caller's buffer.
    if (bound)
        sqlite3_bind_text(statement, 1, bound->constData(), int(bound->size()), SQLITE_TRANSIENT);
    QStringList rows;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // A NULL value comes back as a null pointer; it becomes an empty string so that the row
        // still counts.
        rows << QString::fromUtf8(text ? text : "");
    }
    sqlite3_finalize(statement);
    // Only SQLITE_DONE means that all rows were read. After a lock or a read error the rows
    // gathered so far are dropped, so a partial list is not taken for the whole.
    return rc == SQLITE_DONE ? std::optional<QStringList>(rows) : std::nullopt;
}

// What keeps a readable file from being this program's database; empty when nothing does.
// Version 0 is a file the program has not set up yet: it must not hold a table of one of the
// collections. From version 1 on, every collection has its table with the columns it reads.
QString notOurs(sqlite3 *db, qint64 version)
{
    for (const MyDBCollection *c : MyDataBase_c::collections()) {
        const QByteArray name(c->name);
        const std::optional<QStringList> type = column(db, "SELECT type FROM sqlite_master WHERE name = ?1", &name);
        if (!type)
            return QString::fromUtf8(sqlite3_errmsg(db));
        if (version == 0) {
            if (!type->isEmpty())
                return QStringLiteral("a %1 named %2 before the program set the file up")
                                  .arg(type->constFirst(), QString::fromLatin1(name));
            continue;
        }
        // value(0) of an empty list is an empty string, so a missing name ends here just as a view
        // or an index of that name does.
        if (type->value(0) != QLatin1String("table"))
            return QStringLiteral("no table %1").arg(QString::fromLatin1(name));
        const std::optional<QStringList> present = column(db, "SELECT name FROM pragma_table_info(?1)", &name);
        if (!present)
            return QString::fromUtf8(sqlite3_errmsg(db));
        QStringList wanted{QStringLiteral("id"), QStringLiteral("createdTime"), QStringLiteral("changeTime"),
                           QStringLiteral("useTime"), QStringLiteral("useNum"), QStringLiteral("syncTime"),
                           QStringLiteral("data")};
        for (const MyDBColumn &extra : c->extraColumns)
            wanted << QString::fromLatin1(extra.name);
        const QSet<QString> have(present->cbegin(), present->cend());
        // Columns beyond the wanted ones do no harm; a missing one is enough to refuse the file.
        // Names are compared with letter case.
        for (const QString &col : std::as_const(wanted))
            if (!have.contains(col))
                return QStringLiteral("the table %1 has no column %2").arg(QString::fromLatin1(name), col);
    }
    return {};
}

} // namespace

MyDataBaseCheck_c MyDataBaseCheck_c::check(const QString &file)
{
    MyDataBaseCheck_c out;
    if (!QFileInfo::exists(file))
        return out;
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        out.state = isDamage(rc) ? State::Damaged : State::Unchecked;
        // A failed open may still leave a handle that carries the message and has to be closed;
        // without one the text comes from the code, and closing null does nothing.
        out.why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return out;
    }
    // Lets the queries wait up to 5 seconds for another connection's lock before they report the
    // file as busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *statement = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            const QString line = QString::fromUtf8(text ? text : "");
            // An intact file gives the single row "ok", otherwise there is a row for each problem.
            // Five are kept for the message, but the loop reads on so that rc ends as the final
            // code.
            if (line != QLatin1String("ok") && problems.size() < 5)
                problems << line;
        }
    }
    const int finished = rc;
    // Taken before the finalize and the later queries, which can replace the connection's last
    // error.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);

    // Reported problems outweigh the final code: a check that broke off after naming damage still
    // means Damaged.
    if (!problems.isEmpty()) {
        out.state = State::Damaged;
        out.why = problems.join(QStringLiteral("; "));
    } else if (finished == SQLITE_DONE) {
        out.state = State::Sound;
        bool ok = false;
        // A failed query gives an empty list, then an empty string, which is no number; so ok is
        // false and the state goes back to Unchecked.
        const qint64 version = column(db, "PRAGMA user_version").value_or(QStringList()).value(0).toLongLong(&ok);
        if (!ok) {
            out.state = State::Unchecked;
            out.why = QString::fromUtf8(sqlite3_errmsg(db));
        } else if (version > MyDataBase_c::schemaVersion || version < 0) {
            // Negative versions are caught here too, so notOurs sees only 0 to schemaVersion.
            out.state = State::Newer;
            out.why = QStringLiteral("schema %1; this version reads up to %2").arg(version).arg(MyDataBase_c::schemaVersion);
        } else if (const QString why = notOurs(db, version); !why.isEmpty()) {
            out.state = State::Unusable;
            out.why = why;
        }
    } else {
        out.state = isDamage(finished) ? State::Damaged : State::Unchecked;
        out.why = error;
    }
    sqlite3_close(db);
    return out;
}

// `why` is written without a null test, so the caller must pass a string. A state other than Newer
// or Unusable is named "damaged"; keptAside tells which states belong here.
QString MyDataBaseCheck_c::setAside(const QString &file, State state, QString *why)
{
    const QString kind = state == State::Newer      ? QStringLiteral("newer")
                         : state == State::Unusable ? QStringLiteral("unusable")
                                                    : QStringLiteral("damaged");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + u'.' + kind + u'-' + stamp;
    // The stamp counts in seconds, so two files set aside within one second clash; the second then
    // gets "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file + QStringLiteral(".%1-%2-%3").arg(kind, stamp).arg(n);
    QFile main(file);
    // The main file goes first: when it cannot be renamed, the journals have not been touched and
    // still fit it.
    if (!main.rename(target)) {
        *why = main.errorString();
        return {};
    }
    // The journals belong to the file: a fresh database must not pick them up. The write-ahead
    // log holds data and goes with the file; the shared-memory index is rebuilt from it.
    QFile wal(file + QStringLiteral("-wal"));
    // Copy and remove stand in when the rename fails. If they fail too, the new name is still
    // returned, so a result together with a text in `why` means that the file moved and its log
    // stayed.
    if (wal.exists() && !wal.rename(target + QStringLiteral("-wal"))
        && !(QFile::copy(wal.fileName(), target + QStringLiteral("-wal")) && wal.remove()))
        *why = QStringLiteral("the journal %1 stayed: %2").arg(wal.fileName(), wal.errorString());
    QFile shm(file + QStringLiteral("-shm"));
    if (shm.exists() && !shm.rename(target + QStringLiteral("-shm")))
        shm.remove();
    return target;
}
