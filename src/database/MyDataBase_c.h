#pragma once

#include "FileCacheIsarDBManager.h"
#include "HistorySongIsarDBManager.h"
#include "MyCollectionManagers.h"
#include "MyDBConnection.h"
#include "MyDBThread.h"
#include "SingletionDBManager.h"
#include "SongHashIsarDBManager.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QCoroFuture>
#include <QCoroTask>

#include <functional>
#include <memory>

// The open database: one SQLite file with the twelve collections, the thread its connection
// lives on, and one manager per collection.
//
// Every operation is a job run on the database thread, one at a time, in the order the calls
// were made; the caller's task completes on the caller's thread. close() runs every job queued
// before it, then closes the file. A database opened with openHere keeps its connection on the
// opening thread and runs each job at once (tests and tools).
//
// The schema carries its version in PRAGMA user_version; opening brings an older file up to the
// current version, each step in one transaction, and refuses a file of a newer version.
class MyDataBase_c {
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char *fileName = "tesselo.db";

    // Opens (creating when missing) the file `fileName` in the folder, which must exist, on a
    // new database thread. Throws MyException when the file cannot be opened or is not a
    // database of this program.
    static QCoro::Task<std::unique_ptr<MyDataBase_c>> open(QString folder);
    // Opens the file with its connection on the calling thread.
    static std::unique_ptr<MyDataBase_c> openHere(const QString &filePath);
    // The database folder holds the user's record and playlists: creates it (with its parents)
    // when missing, and makes it the user's alone (0700) and every file in it too (0600), as
    // older versions left them readable by every local user. Throws MyException when the folder
    // cannot be created; a mode that cannot be set (a file system without modes) is logged.
    static void makePrivateFolder(const QString &folder);

    ~MyDataBase_c();
    MyDataBase_c(const MyDataBase_c &) = delete;
    MyDataBase_c &operator=(const MyDataBase_c &) = delete;

    // The twelve collections in the order the database is opened with them.
    static const QList<const MyDBCollection *> &collections();

    PlaylistIsarDBManager playlist;
    WebdavDBManager webdav;
    SongDBManager song;
    SingletionDBManager singletion;
    LocalSongIsarDBManager localSong;
    HistorySongIsarDBManager historySong;
    FileCacheIsarDBManager fileCache;
    LyricIsarDBManager lyric;
    LyricSrcIsarDBManager lyricSrc;
    LocalLyricIsarDBManager localLyric;
    PluginIsarDBManager plugins;
    SongHashIsarDBManager songHash;

    // Removes every row of every collection, settings included, in one transaction.
    QCoro::Task<> clearAll();
    void clearAllSync();
    // Bytes of the pages that hold data (pages freed by deletions not counted).
    QCoro::Task<qint64> getSize();
    qint64 getSizeSync();

    // Queues a checkpoint (MyDBConnection::checkpoint) after the jobs queued so far, for a write
    // that held it back; not waited for, a failure is logged.
    void checkpointLater();

    // Runs the queued jobs, then closes the file. Later operations fail. Idempotent.
    void close();
    const QString &filePath() const { return m_filePath; }

    // Queues job (see the class comment); `what` names it in the log when it fails.
    template <typename R>
    QCoro::Task<R> run(QString what, std::function<R(MyDBConnection &)> job);

    // The connection; only on its own thread, while open.
    MyDBConnection &connection();

    // The database that row operations such as SingletionEntityDB::syncGetDB use when they are
    // given no manager: the one DataBaseStore opened.
    static MyDataBase_c *active();
    static MyDataBase_c *activeOrThrow();
    static void setActive(MyDataBase_c *db);

private:
    explicit MyDataBase_c(QString filePath);
    void openConnection();
    template <typename R>
    R runLogged(const QString &what, const std::function<R(MyDBConnection &)> &job);
    static void logFailure(const QString &what, std::exception_ptr error);

    QString m_filePath;
    std::unique_ptr<MyDBThread> m_thread;     // none: the connection lives on the opening thread
    std::unique_ptr<MyDBConnection> m_conn;   // created, used and destroyed on its own thread
};

template <typename R>
R MyDataBase_c::runLogged(const QString &what, const std::function<R(MyDBConnection &)> &job)
{
    try {
        return job(connection());
    } catch (...) {
        logFailure(what, std::current_exception());
        throw;
    }
}

template <typename R>
QCoro::Task<R> MyDataBase_c::run(QString what, std::function<R(MyDBConnection &)> job)
{
    if (!m_thread)
        co_return runLogged<R>(what, job);
    QFuture<R> future;
    try {
        future = m_thread->submit<R>([this, what, job = std::move(job)]() { return runLogged<R>(what, job); });
    } catch (...) {
        logFailure(what, std::current_exception());
        throw;
    }
    co_return co_await future;
}
