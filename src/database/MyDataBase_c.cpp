/*
 * Opens a database file, upgrades its schema and owns the connection, together with the thread it
 * lives on when opened through open. The collections are members that point back to this object.
 * Work reaches the file through connection(), which throws when the database is closed or the
 * calling thread is the wrong one. With openHere there is no database thread: m_thread stays null
 * and close and checkpointLater act directly on the caller's thread.
 */
#include "MyDataBase_c.h"

#include "MyDBTable.h"

#include <QDir>
#include <QFile>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyDataBase_c"));
    return logger;
}

// Borrowed, not owned; the destructor clears it, so active() gives null after the active database
// is destroyed.
MyDataBase_c *g_active = nullptr;

// Schema steps: step i brings a file of version i to version i + 1.
void createVersion1(MyDBConnection &conn)
{
    // The tables come from the collections' present definitions. A collection added to the list is
    // therefore created here for new files, while files already at version 1 need a further step.
    for (const MyDBCollection *c : MyDataBase_c::collections())
        for (const QString &sql : MyDBTable::createSql(*c))
            conn.exec(sql);
}

// The index is the version stored in the file: a new file reads 0 and starts with the first step.
// New steps go at the end, and the assertion stops the build until schemaVersion is raised with
// them.
const std::function<void(MyDBConnection &)> schemaSteps[] = {createVersion1};
static_assert(std::size(schemaSteps) == MyDataBase_c::schemaVersion);

void upgradeSchema(MyDBConnection &conn)
{
    const qint64 version = conn.queryInt(QStringLiteral("PRAGMA user_version"));
    // With schemaVersion 1, a file at 0 takes one step, a file at 1 takes none, and a file at 2 is
    // refused before anything is written to its tables.
    if (version > MyDataBase_c::schemaVersion || version < 0)
        throw MyException(QStringLiteral("the database %1 was written by a newer version of the program "
                                         "(schema %2; this version reads up to %3)")
                              .arg(conn.filePath())
                              .arg(version)
                              .arg(MyDataBase_c::schemaVersion));
    for (qint64 v = version; v < MyDataBase_c::schemaVersion; ++v) {
        conn.write([&] {
            schemaSteps[v](conn);
            conn.exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
        });
        mylog().info(MyLogItem(QStringLiteral("schema upgraded"),
                               QStringList{conn.filePath(), QString::number(v + 1)}));
    }
}

} // namespace

MyDataBase_c::MyDataBase_c(QString filePath)
    : playlist(this)
    , webdav(this)
    , song(this)
    , singletion(this)
    , localSong(this)
    , historySong(this)
    , fileCache(this)
    , lyric(this)
    , lyricSrc(this)
    , localLyric(this)
    , plugins(this)
    , songHash(this)
    , m_filePath(std::move(filePath))
{
}

MyDataBase_c::~MyDataBase_c()
{
    // Closing comes before the members are destroyed, because jobs still queued may use them.
    close();
    if (g_active == this)
        g_active = nullptr;
}

const QList<const MyDBCollection *> &MyDataBase_c::collections()
{
    // Schema creation and clearing both walk this list, so a collection left out gets neither its
    // table nor its clearing. openConnection names the collections on its own and needs a line for
    // a new one too.
    static const QList<const MyDBCollection *> all{
        &PlaylistEntityDB::collection(),   &WebdavEntityDB::collection(),
        &SongEntityDB::collection(),       &SingletionEntityDB::collection(),
        &LocalSongEntityDB::collection(),  &HistorySongEntityDB::collection(),
        &FileCacheEntityDB::collection(),  &LyricEntityDB::collection(),
        &LyricSrcEntityDB::collection(),   &LocalLyricEntityDB::collection(),
        &PluginEntityDB::collection(),     &SongHashEntityDB::collection(),
    };
    return all;
}

void MyDataBase_c::openConnection()
{
    auto conn = std::make_unique<MyDBConnection>(m_filePath);
    // The upgrade goes first, since the ids below are looked up in tables that a new file does not
    // have yet.
    upgradeSchema(*conn);
    // The automatic ids are given out by the calls themselves, above what the file holds.
    playlist.learnHighestId(*conn);
    webdav.learnHighestId(*conn);
    song.learnHighestId(*conn);
    singletion.learnHighestId(*conn);
    localSong.learnHighestId(*conn);
    historySong.learnHighestId(*conn);
    fileCache.learnHighestId(*conn);
    lyric.learnHighestId(*conn);
    lyricSrc.learnHighestId(*conn);
    localLyric.learnHighestId(*conn);
    plugins.learnHighestId(*conn);
    songHash.learnHighestId(*conn);
    // Stored last: if anything above throws, m_conn stays empty and the local pointer closes the
    // connection on the thread that opened it.
    m_conn = std::move(conn);
}

QCoro::Task<std::unique_ptr<MyDataBase_c>> MyDataBase_c::open(QString folder)
{
    std::unique_ptr<MyDataBase_c> db(new MyDataBase_c(QDir(folder).filePath(QLatin1String(fileName))));
    db->m_thread = std::make_unique<MyDBThread>();
    // The connection must be built inside a job, because MyDBConnection takes the thread that
    // constructs it as its owner. The coroutine keeps db alive while the job uses the raw pointer.
    MyDataBase_c *raw = db.get();
    // On failure the unique_ptr closes the thread; the connection never existed.
    co_await raw->m_thread->submit<void>([raw] { raw->openConnection(); });
    mylog().config(MyLogItem(QStringLiteral("database open"), QStringList{raw->m_filePath}));
    co_return db;
}

std::unique_ptr<MyDataBase_c> MyDataBase_c::openHere(const QString &filePath)
{
    std::unique_ptr<MyDataBase_c> db(new MyDataBase_c(filePath));
    db->openConnection();
    return db;
}

void MyDataBase_c::makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw MyException(QStringLiteral("cannot create the database folder %1").arg(folder));
    const auto restrict = [](const QString &path, QFile::Permissions mode) {
        if (!QFile::setPermissions(path, mode))
            mylog().warning(MyLogItem(QStringLiteral("permissions not set"), QStringList{path}));
    };
    // The owner needs the execute bit to enter the folder. A failed change of permissions is
    // logged and does not stop the rest.
    restrict(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir dir(folder);
    // Links are left out because setting permissions through one would change its target, which
    // may lie elsewhere.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        restrict(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
}

void MyDataBase_c::close()
{
    if (m_thread) {
        if (!m_thread->isStopped()) {
            // The connection is closed by a job, so it goes on its own thread and after the jobs
            // queued earlier. A second close finds the thread stopped and does nothing.
            m_thread->post([this] { m_conn.reset(); });
            m_thread->stop();
        }
    } else {
        m_conn.reset();
    }
}

void MyDataBase_c::checkpointLater()
{
    const QString what = QStringLiteral("checkpoint");
    // Failures are logged because the caller gets nothing to wait for. Looking up the connection
    // inside the try also covers a database that is closed by the time the job runs.
    const auto job = [this, what] {
        try {
            connection().checkpoint();
        } catch (...) {
            logFailure(what, std::current_exception());
        }
    };
    if (!m_thread) {
        job();
        return;
    }
    try {
        m_thread->post(job);
    } catch (...) {
        logFailure(what, std::current_exception());
    }
}

MyDBConnection &MyDataBase_c::connection()
{
    if (!m_conn)
        throw MyException(QStringLiteral("the database %1 is closed").arg(m_filePath));
    m_conn->checkThread();
    return *m_conn;
}

QCoro::Task<> MyDataBase_c::clearAll()
{
    return run<void>(QStringLiteral("clearDataBase"), [this](MyDBConnection &) { clearAllSync(); });
}

void MyDataBase_c::clearAllSync()
{
    MyDBConnection &conn = connection();
    // One transaction spans the collections: if clearing one throws, those cleared before it get
    // their rows back.
    conn.write([&] {
        for (const MyDBCollection *c : collections())
            MyDBTable::clearIn(conn, *c);
    });
}

QCoro::Task<qint64> MyDataBase_c::getSize()
{
    return run<qint64>(QStringLiteral("getSize"), [this](MyDBConnection &) { return getSizeSync(); });
}

qint64 MyDataBase_c::getSizeSync()
{
    MyDBConnection &conn = connection();
    const qint64 pages = conn.queryInt(QStringLiteral("PRAGMA page_count"));
    const qint64 freePages = conn.queryInt(QStringLiteral("PRAGMA freelist_count"));
    // Counts the pages in use, not the file's length. With 100 pages, 20 of them free, and 4096
    // bytes a page, the result is 80 * 4096 = 327680. Deleted rows can thus lower the size
    // although the file does not shrink.
    return (pages - freePages) * conn.queryInt(QStringLiteral("PRAGMA page_size"));
}

MyDataBase_c *MyDataBase_c::active() { return g_active; }

MyDataBase_c *MyDataBase_c::activeOrThrow()
{
    if (!g_active)
        throw MyException(QStringLiteral("the database is not open"));
    return g_active;
}

void MyDataBase_c::setActive(MyDataBase_c *db) { g_active = db; }

void MyDataBase_c::logFailure(const QString &what, std::exception_ptr error)
{
    const MyErrorInfo info = myErrorInfo(error);
    mylog().severe(MyLogItem(what, QStringList{info.text, info.trace}));
}
