#pragma once

// Shared by every area: the one database and its managers, with the start-up check of its file
// (MyDataBaseCheck, beside it).

#include "MyDataBaseCheck.h"
#include "MyDataBase_c.h"
#include "MyStore.h"

// A field that initDataBase sets once: using it before that throws instead of crashing.
template <typename T>
class MyDBRef {
public:
    T *operator->() const { return &get(); }
    T &operator*() const { return get(); }
    T &get() const
    {
        if (!m_p)
            throw MyException(QStringLiteral("the database is not open yet"));
        return *m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

private:
    friend class DataBaseStore;
    T *m_p = nullptr;
};

// Opens the program's one database at start-up and holds the managers of its twelve
// collections. Every other store reaches the database through these fields, e.g.
//   co_await GlobalStore::database_s()->singletion->getValues(1400000, 1400001);
class DataBaseStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;
    ~DataBaseStore() override;

    static DataBaseStore *to();

    // Opens the database in its folder under the documents folder, creating the folder; throws
    // when it cannot, and when called a second time. A file the program cannot use (damaged, of
    // a newer version, or with tables not its own) is kept aside under a new name
    // (MyDataBaseCheck_c) and a fresh one is made: setAsideFile names where the old one went.
    QCoro::Task<> initDataBase();
    // The database this start kept aside; empty when there was none.
    QString setAsideFile() const { return m_setAside; }
    // What the user is told of it once the window shows (why, and where it went); empty when
    // nothing was kept aside.
    QString setAsideToast() const;
    // Runs every write already queued, then closes the database (it stays on disk).
    void onClose() override;
    // Removes every row of every collection, settings included, in one transaction. The stores
    // keep the values they hold in memory.
    QCoro::Task<> clearDataBase();
    // Bytes taken by the stored data.
    QCoro::Task<qint64> getSize();

    QString folder() const { return m_folder; }

    MyDBRef<MyDataBase_c> database;
    MyDBRef<PlaylistIsarDBManager> playlist;
    MyDBRef<WebdavDBManager> webdav;
    MyDBRef<SongDBManager> song;
    MyDBRef<SingletionDBManager> singletion;
    MyDBRef<LocalSongIsarDBManager> localSong;
    MyDBRef<HistorySongIsarDBManager> historySong;
    MyDBRef<FileCacheIsarDBManager> fileCache;
    MyDBRef<LyricIsarDBManager> lyric;
    MyDBRef<LyricSrcIsarDBManager> lyricSrc;
    MyDBRef<LocalLyricIsarDBManager> localLyric;
    MyDBRef<PluginIsarDBManager> plugins;
    MyDBRef<SongHashIsarDBManager> songHash;

private:
    bool m_initStarted = false;
    QString m_folder;
    QString m_setAside;
    MyDataBaseCheck_c::State m_setAsideState = MyDataBaseCheck_c::State::Missing;
    std::unique_ptr<MyDataBase_c> m_database;
};
