/*
 * Opens an SQLite file through Qt's driver and runs statements on the raw handle taken from that
 * driver. Queries and commands go through prepare, which checks the calling thread and gives a
 * fresh MyDBStatement. The header's transaction templates send their BEGIN through exec and end in
 * commit or rollback here. The handle is borrowed from the QSqlDatabase, so statements must be
 * gone before the connection closes.
 */
#include "MyDBConnection.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDBConnection"));
    return logger;
}

QString nextConnectionName()
{
    // Qt keeps connections by name for the whole process, and adding a name already in use
    // replaces the older one. The atomic counter keeps names apart across threads; the first is
    // tesselo-db-1.
    static std::atomic<int> counter{0};
    return QStringLiteral("tesselo-db-%1").arg(++counter);
}

} // namespace

MyDBConnection::MyDBConnection(QString filePath)
    : m_filePath(std::move(filePath))
    , m_name(nextConnectionName())
    , m_thread(QThread::currentThread())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    try {
        if (!m_db.isValid())
            throw MyException(QStringLiteral("Qt's SQLite driver is missing"));
        // SQLite would create the file readable by everyone (0644 under the usual mask); an
        // empty file is a new database to it.
        QFile created(m_filePath);
        // The second exists() covers another process creating the file between the check and the
        // open: NewOnly then fails, but the file is there to be used.
        if (!created.exists() && !created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
            && !created.exists())
            throw MyException(QStringLiteral("cannot create the file: %1").arg(created.errorString()));
        created.close();
        m_db.setDatabaseName(m_filePath);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!m_db.open())
            throw MyException(m_db.lastError().text());
        const QVariant handle = m_db.driver()->handle();
        // The QVariant's data is the address of the pointer, hence the extra dereference. The type
        // name must be compared first, as the cast itself checks nothing.
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3 *const *>(handle.constData()))
            throw MyException(QStringLiteral("the driver gave no SQLite handle"));
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        // The first statement reads the file: a file that is not a database fails here.
        const QString journal = queryText(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            mylog().warning(MyLogItem(QStringLiteral("no WAL journal"), QStringList{m_filePath, journal}));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A negative size counts KiB, so 16384 KiB are 16 MiB; a positive one would count pages.
        exec(QStringLiteral("PRAGMA cache_size=-16384"));
    } catch (const MyException &e) {
        // A constructor that throws gets no destructor call, so the named Qt connection has to be
        // removed here.
        close();
        throw MyException(QStringLiteral("cannot open the database %1: %2").arg(m_filePath, e.message()));
    }
}

MyDBConnection::~MyDBConnection() { close(); }

void MyDBConnection::close() noexcept
{
    m_handle = nullptr;
    m_db.close();
    // removeDatabase expects no QSqlDatabase still referring to the name, so the member lets go of
    // it first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void MyDBConnection::checkThread() const
{
    if (QThread::currentThread() != m_thread)
        throw MyException(QStringLiteral("the database %1 was used from a thread that does not own it")
                              .arg(QFileInfo(m_filePath).fileName()));
}

MyDBStatement MyDBConnection::prepare(const QString &sql)
{
    checkThread();
    return MyDBStatement(m_handle, sql);
}

void MyDBConnection::exec(const QString &sql) { prepare(sql).run(); }

qint64 MyDBConnection::queryInt(const QString &sql)
{
    MyDBStatement s = prepare(sql);
    return s.step() ? s.int64(0) : 0;
}

QString MyDBConnection::queryText(const QString &sql)
{
    MyDBStatement s = prepare(sql);
    return s.step() ? s.text(0) : QString();
}

MyDBConnection::CheckpointHold::CheckpointHold(MyDBConnection &conn)
    : m_conn(conn)
    , m_pages(conn.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")))
{
    // Throwing here leaves the checkpoint setting as it was, which matters because the destructor
    // will not run to restore it.
    if (m_conn.m_depth > 0)
        throw MyException(QStringLiteral("a checkpoint cannot be held back inside a transaction"));
    sqlite3_wal_autocheckpoint(m_conn.m_handle, 0);
}

MyDBConnection::CheckpointHold::~CheckpointHold()
{
    if (m_conn.m_handle)
        sqlite3_wal_autocheckpoint(m_conn.m_handle, int(m_pages));
}

void MyDBConnection::checkpoint()
{
    checkThread();
    if (const int rc = sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        rc != SQLITE_OK)
        throw MyException(QStringLiteral("checkpoint of %1 failed: %2").arg(m_filePath, QString::fromUtf8(sqlite3_errstr(rc))));
}

void MyDBConnection::holdCheckpoints()
{
    checkThread();
    // Without this return a second hold would read back the 0 set by the first and lose the page
    // count to restore.
    if (m_heldPages)
        return;
    m_heldPages = queryInt(QStringLiteral("PRAGMA wal_autocheckpoint"));
    sqlite3_wal_autocheckpoint(m_handle, 0);
}

void MyDBConnection::releaseCheckpoints()
{
    checkThread();
    if (const std::optional<qint64> pages = std::exchange(m_heldPages, std::nullopt))
        sqlite3_wal_autocheckpoint(m_handle, int(*pages));
}

void MyDBConnection::commit()
{
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT can fail with the transaction still open, for example on a busy file. After
        // this rollback the one in inTransaction finds autocommit on again and does nothing.
        rollback();
        throw;
    }
}

void MyDBConnection::rollback() noexcept
{
    // After some errors SQLite has already rolled back; a second ROLLBACK then fails harmlessly.
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}
