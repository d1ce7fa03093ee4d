#pragma once

// The stores the settings pages work over, as the program registers them: a real database in the
// test's documents folder, the source store, the settings store, the audio store over a recording
// engine (or the real one), the lyric and play-queue stores and the WebDAV store. A second open()
// is the next start on the same database file.
#include "AudioTestSupport.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "SettingStore.h"
#include "WebdavStore.h"

#include <QTest>

class PageRun {
public:
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<GlobalStore> global;
    std::unique_ptr<SrcStore> src;
    std::unique_ptr<SettingStore> setting;
    std::unique_ptr<AudioStore> audio;
    std::unique_ptr<LyricStore> lyric;
    std::unique_ptr<PlaylistStore> playlist;
    std::unique_ptr<WebdavStore> webdav;
    RecordingEngine *engine = nullptr;

    ~PageRun() { close(); }

    // Registers the stores in start-up order and restores them (initDo), as a start does.
    // fakeEngine false: the audio store gets the real player of MyAudioPlayer_c::audioUseLib.
    void open(bool fakeEngine = true)
    {
        close();
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        dbWait(AudioStore::initAudioUseLib());   // the engine of this run, from row 1130011
        global = std::make_unique<GlobalStore>();
        MyStoreRegistry::put<GlobalStore>(global.get());
        src = std::make_unique<SrcStore>();
        MyStoreRegistry::put<SrcStore>(src.get());
        dbWait(src->initDo());
        setting = std::make_unique<SettingStore>();
        MyStoreRegistry::put<SettingStore>(setting.get());
        if (fakeEngine) {
            auto e = std::make_unique<RecordingEngine>();
            engine = e.get();
            audio = std::make_unique<AudioStore>(new MyAudioPlayer_c(std::move(e)));
        } else {
            engine = nullptr;
            audio = std::make_unique<AudioStore>();
        }
        MyStoreRegistry::put<AudioStore>(audio.get());
        lyric = std::make_unique<LyricStore>();
        MyStoreRegistry::put<LyricStore>(lyric.get());
        playlist = std::make_unique<PlaylistStore>();
        MyStoreRegistry::put<PlaylistStore>(playlist.get());
        webdav = std::make_unique<WebdavStore>();
        MyStoreRegistry::put<WebdavStore>(webdav.get());
        dbWait(setting->initDo());
        dbWait(webdav->initDo());
        dbWait(audio->initDo());
        dbWait(playlist->initDo());
    }
    void close()
    {
        if (!db)
            return;
        const QList<MyStore *> stores = MyStoreRegistry::all();
        for (auto it = stores.crbegin(); it != stores.crend(); ++it)
            (*it)->onClose();
        MyStoreRegistry::reset();
        webdav.reset();
        playlist.reset();
        lyric.reset();
        audio.reset();
        setting.reset();
        src.reset();
        global.reset();
        db.reset();
        engine = nullptr;
    }
    // Closes and opens again: the next start.
    void restart(bool fakeEngine = true)
    {
        close();
        open(fakeEngine);
    }
    static void wipe() { AudioRun::wipe(); }
    std::optional<QString> stored(qint64 id) const
    {
        return dbWait(db->singletion->getValues(QList<qint64>{id})).value(0);
    }
    void store(qint64 id, const QString &value) const { dbWait(db->singletion->setValue(id, value)); }
    // Lets unawaited writes reach the database.
    static void settle(int ms = 50) { QTest::qWait(ms); }
};

// The toast shown last (MyPopup), and a reset between checks.
inline QString lastToast()
{
    return MyPopup::instance()->kind() == MyPopup::Kind::Toast ? MyPopup::instance()->text() : QString();
}
inline void clearToast() { MyPopup::closeEasy(); }
