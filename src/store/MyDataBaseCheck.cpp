#include "MyDataBaseCheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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
        out.why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *statement = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            const QString line = QString::fromUtf8(text ? text : "");
            if (line != QLatin1String("ok") && problems.size() < 5)
                problems << line;
        }
    }
    const int finished = rc;
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);

    if (!problems.isEmpty()) {
        out.state = State::Damaged;
        out.why = problems.join(QStringLiteral("; "));
    } else if (finished == SQLITE_DONE) {
        out.state = State::Sound;
    } else {
        out.state = isDamage(finished) ? State::Damaged : State::Unchecked;
        out.why = error;
    }
    return out;
}

QString MyDataBaseCheck_c::setAside(const QString &file, QString *why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    QFile main(file);
    if (!main.rename(target)) {
        *why = main.errorString();
        return {};
    }
    // The journals belong to the file: a fresh database must not pick them up. The write-ahead
    // log holds data and goes with the file; the shared-memory index is rebuilt from it.
    QFile wal(file + QStringLiteral("-wal"));
    if (wal.exists() && !wal.rename(target + QStringLiteral("-wal"))
        && !(QFile::copy(wal.fileName(), target + QStringLiteral("-wal")) && wal.remove()))
        *why = QStringLiteral("the journal %1 stayed: %2").arg(wal.fileName(), wal.errorString());
    QFile shm(file + QStringLiteral("-shm"));
    if (shm.exists() && !shm.rename(target + QStringLiteral("-shm")))
        shm.remove();
    return target;
}
