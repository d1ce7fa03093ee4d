/*
 * Checks the database file on a worker thread, moves an unusable one out of the way, opens the
 * database and points the field references at managers that live inside it. Until initDataBase has
 * opened the database those references throw; afterwards they are valid for as long as m_database
 * exists. What was set aside is remembered so that the window can report it later.
 */
#include "DataBaseStore.h"

#include "GlobalStore.h"
#include "MyDataBaseCheck.h"
#include "MyStackTrace.h"

#include <QCoroFuture>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("DataBaseStore"));
    return logger;
}

} // namespace

DataBaseStore::~DataBaseStore()
{
    // Clears the process-wide pointer only if it still names this store's database, so one made
    // active since is left alone. This runs before m_database is destroyed.
    if (m_database && MyDataBase_c::active() == m_database.get())
        MyDataBase_c::setActive(nullptr);
}

DataBaseStore *DataBaseStore::to() { return MyStoreRegistry::find<DataBaseStore>(); }

QCoro::Task<> DataBaseStore::initDataBase()
{
    if (m_initStarted)
        throw MyException(QStringLiteral("the database is already open"));
    // Set before the first wait, so a second call fails even while the first is suspended. A
    // failure does not reset it, so this store cannot retry the opening.
    m_initStarted = true;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw MyException(QStringLiteral("no documents folder for the database"));
    const QString dir = docs + QStringLiteral("/database/sqlite/");
    MyDataBase_c::makePrivateFolder(dir);
    const QString file = dir + QLatin1String(MyDataBase_c::fileName);
    // A named future: GCC 12 destroys a temporary inside co_await twice.
    QFuture<MyDataBaseCheck_c> checking = QtConcurrent::run([file] { return MyDataBaseCheck_c::check(file); });
    const MyDataBaseCheck_c checked = co_await checking;
    if (MyDataBaseCheck_c::keptAside(checked.state)) {
        QString why;
        m_setAside = MyDataBaseCheck_c::setAside(file, checked.state, &why);
        // An empty name means the old file was not moved; throwing here keeps open from running on
        // it.
        if (m_setAside.isEmpty())
            throw MyException(QStringLiteral("the database %1 cannot be used (%2) and cannot be kept aside: %3")
                                  .arg(file, checked.why, why));
        m_setAsideState = checked.state;
        const QString what = checked.state == MyDataBaseCheck_c::State::Newer      ? QStringLiteral("newer database kept aside")
                             : checked.state == MyDataBaseCheck_c::State::Unusable ? QStringLiteral("unusable database kept aside")
                                                                                   : QStringLiteral("damaged database kept aside");
        mylog().severe(MyLogItem(what, QStringList{file, checked.why, m_setAside, why}));
    } else if (checked.state == MyDataBaseCheck_c::State::Unchecked) {
        // An unchecked file is only logged, and opening goes on with it.
        mylog().warning(MyLogItem(QStringLiteral("database not checked"), QStringList{file, checked.why}));
    }
    m_database = co_await MyDataBase_c::open(dir);
    m_folder = dir;
    MyDataBase_c *db = m_database.get();
    MyDataBase_c::setActive(db);
    database.m_p = db;
    playlist.m_p = &db->playlist;
    webdav.m_p = &db->webdav;
    song.m_p = &db->song;
    singletion.m_p = &db->singletion;
    localSong.m_p = &db->localSong;
    historySong.m_p = &db->historySong;
    fileCache.m_p = &db->fileCache;
    lyric.m_p = &db->lyric;
    lyricSrc.m_p = &db->lyricSrc;
    localLyric.m_p = &db->localLyric;
    plugins.m_p = &db->plugins;
    songHash.m_p = &db->songHash;
}

void DataBaseStore::onClose()
{
    if (m_database)
        m_database->close();
}

QString DataBaseStore::setAsideToast() const
{
    // Tested first because the state's initial value, Missing, would otherwise fall into the
    // default text about damage.
    if (m_setAside.isEmpty())
        return {};
    switch (m_setAsideState) {
    case MyDataBaseCheck_c::State::Newer:
        return QStringLiteral("数据库文件来自更新版本的程序，已原样另存为 %1，并新建了数据库").arg(m_setAside);
    case MyDataBaseCheck_c::State::Unusable:
        return QStringLiteral("数据库文件无法使用（其中的表不属于本程序），已另存为 %1，并新建了数据库").arg(m_setAside);
    default:
        return QStringLiteral("数据库文件已损坏，已另存为 %1，并新建了数据库").arg(m_setAside);
    }
}

// Not a coroutine itself: before the database is open, the throw comes at the call, not at the
// co_await.
QCoro::Task<> DataBaseStore::clearDataBase() { return database->clearAll(); }

QCoro::Task<qint64> DataBaseStore::getSize() { return database->getSize(); }
