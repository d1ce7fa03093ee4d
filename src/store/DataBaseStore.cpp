#include "DataBaseStore.h"

#include "GlobalStore.h"
#include "MyStackTrace.h"

#include <QDir>
#include <QStandardPaths>

DataBaseStore::~DataBaseStore()
{
    if (m_database && MyDataBase_c::active() == m_database.get())
        MyDataBase_c::setActive(nullptr);
}

DataBaseStore *DataBaseStore::to() { return MyStoreRegistry::find<DataBaseStore>(); }

QCoro::Task<> DataBaseStore::initDataBase()
{
    if (m_initStarted)
        throw MyException(QStringLiteral("the database is already open"));
    m_initStarted = true;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw MyException(QStringLiteral("no documents folder for the database"));
    const QString dir = docs + QStringLiteral("/database/sqlite/");
    if (!QDir().mkpath(dir))
        throw MyException(QStringLiteral("cannot create the database folder %1").arg(dir));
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

QCoro::Task<> DataBaseStore::clearDataBase() { return database->clearAll(); }

QCoro::Task<qint64> DataBaseStore::getSize() { return database->getSize(); }
