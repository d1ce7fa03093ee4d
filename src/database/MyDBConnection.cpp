#include "MyDBConnection.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QFileInfo>
#include <QSqlError>
#include <QThread>

#include <atomic>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDBConnection"));
    return logger;
}

QString nextConnectionName()
{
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
    if (!m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw MyException(QStringLiteral("cannot open the database %1: Qt's SQLite driver is missing").arg(m_filePath));
    }
    m_db.setDatabaseName(m_filePath);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    try {
        if (!m_db.open())
            fail(QStringLiteral("open"), m_db.lastError().text());
        // The first statement reads the file: a file that is not a database fails here.
        QSqlQuery mode = exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        const QString journal = mode.next() ? mode.value(0).toString() : QString();
        if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            mylog().warning(MyLogItem(QStringLiteral("no WAL journal"), QStringList{m_filePath, journal}));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (...) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

MyDBConnection::~MyDBConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void MyDBConnection::checkThread() const
{
    if (QThread::currentThread() != m_thread)
        throw MyException(QStringLiteral("the database %1 was used from a thread that does not own it")
                              .arg(QFileInfo(m_filePath).fileName()));
}

QSqlQuery MyDBConnection::prepare(const QString &sql)
{
    checkThread();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("prepare"), query.lastError().text());
    return query;
}

void MyDBConnection::exec(QSqlQuery &query)
{
    if (!query.exec())
        fail(QStringLiteral("run a statement on"), query.lastError().text());
}

QSqlQuery MyDBConnection::exec(const QString &sql)
{
    QSqlQuery query = prepare(sql);
    exec(query);
    return query;
}

qint64 MyDBConnection::queryInt(const QString &sql)
{
    QSqlQuery query = exec(sql);
    return query.next() ? query.value(0).toLongLong() : 0;
}

void MyDBConnection::commit()
{
    QSqlQuery query = prepare(QStringLiteral("COMMIT"));
    if (!query.exec()) {
        const QString text = query.lastError().text();
        rollback();
        fail(QStringLiteral("commit to"), text);
    }
}

void MyDBConnection::rollback() noexcept
{
    // After some errors SQLite has already rolled back; a second ROLLBACK then fails harmlessly.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK"));
}

void MyDBConnection::fail(const QString &doing, const QString &driverText) const
{
    throw MyException(QStringLiteral("cannot %1 the database %2: %3").arg(doing, m_filePath, driverText));
}
