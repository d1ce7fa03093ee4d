#pragma once

// The play queue as the program runs it: a real database in the test's documents folder, the
// audio store over the player facade with a scripted engine, a lyric store that records the
// lookups, and the playlist store on top. A second open() is the next start on the same file.
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "DbTestSupport.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyFakeAudioEngine.h"
#include "MyPopup.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QSet>
#include <QStandardPaths>

// The fake engine, refusing the addresses in `failing`. Those in `failingAtOnce` are taken and
// fail before the open answers (libmpv reports a file it cannot read in the same drain as the
// load's answer).
class QueueEngine : public MyFakeAudioEngine {
    Q_OBJECT
public:
    using MyFakeAudioEngine::MyFakeAudioEngine;
    QSet<QString> failing;
    QSet<QString> failingAtOnce;
    QStringList opened;   // the addresses opened, in order
    QCoro::Task<bool> open(MyEngineMedia_c media) override
    {
        lastMedia = media;
        calls << QStringLiteral("open ") + media.address;
        if (failing.contains(media.address))
            co_return false;
        if (failingAtOnce.contains(media.address)) {
            emitError(QStringLiteral("Failed to recognize file format."));
            co_return true;
        }
        opened << media.address;
        co_return true;
    }
};

// Lookups that finish only when the test releases them; a found lyric becomes current only while
// the song is still current, as the real lookup must do.
class RecordingLyric : public LyricStore {
    Q_OBJECT
public:
    bool holdLookups = false;
    QStringList started;        // song names, in order
    QStringList applied;        // the songs whose lyric became current, in order
    QCoro::Task<> lookupSongLyric(SongEntity_c song, SongAudioSrc_c, SongAudioSrc_c, std::function<bool()> isCurrent) override
    {
        started << song.name;
        if (holdLookups)
            co_await qCoro(this, &RecordingLyric::released);
        if (isCurrent())
            applied << song.name;
    }
signals:
    void released();
};

inline SongAudioSrc_c localSource(const QString &path)
{
    SongAudioSrc_c s(path);
    s.info.type = MySrcType_e::Local;
    return s;
}

// The folder of the test songs' files (empty files: the scripted engine reads nothing, but the
// player only opens local files that exist).
inline QString musicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/music");
}
inline QString pathOf(int i) { return musicFolder() + QStringLiteral("/s%1.mp3").arg(i); }
inline QString addressOf(int i) { return QUrl::fromLocalFile(pathOf(i)).toString(); }

// Song i of a test list: name "s<i>", sid 100 + i, one local source (none for noSource).
inline SongEntity_c testSong(int i, bool noSource = false)
{
    SongEntity_c song{.sid = 100 + i, .name = QStringLiteral("s%1").arg(i), .artist = QStringLiteral("a"), .type = 101};
    if (!noSource)
        song.audio = {localSource(pathOf(i))};
    return song;
}

inline PlaylistEntity_c testList(int n, qint64 pid = 1000001, const QSet<int> &noSource = {})
{
    PlaylistEntity_c list;
    list.pid = pid;
    list.name = QStringLiteral("list %1").arg(pid);
    list.state = 200;
    list.access = 200;
    list.type = 101;
    QList<SongEntity_c> songs;
    for (int i = 0; i < n; ++i)
        songs << testSong(i, noSource.contains(i));
    list.setSongs(songs);
    return list;
}

class QueueRun {
public:
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<AudioStore> audio;
    std::unique_ptr<RecordingLyric> lyric;
    std::unique_ptr<PlaylistStore> queue;
    QueueEngine *engine = nullptr;

    ~QueueRun() { close(); }

    // Registers the stores in start-up order (registering runs each onInit); the queue's initDo
    // is left to the test. With `libmpv` the player plays through the real engine (engine stays
    // null).
    void open(bool libmpv = false)
    {
        close();
        QDir().mkpath(musicFolder());
        for (int i = 0; i < 100; ++i) {
            QFile f(pathOf(i));
            if (!f.exists() && f.open(QIODevice::WriteOnly))
                f.close();
        }
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        MyAudioPlayer_c *player = nullptr;
        if (libmpv) {
            engine = nullptr;
            player = new MyAudioPlayer_c();
        } else {
            auto e = std::make_unique<QueueEngine>();
            engine = e.get();
            player = new MyAudioPlayer_c(std::move(e));
        }
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        audio = std::make_unique<AudioStore>(player);
        MyStoreRegistry::put<AudioStore>(audio.get());
        lyric = std::make_unique<RecordingLyric>();
        MyStoreRegistry::put<LyricStore>(lyric.get());
        queue = std::make_unique<PlaylistStore>();
        MyStoreRegistry::put<PlaylistStore>(queue.get());
    }
    // open(), then the queue's start-up restore of a start without files to play.
    void start()
    {
        open();
        GlobalStore::appArg.clear();
        dbWait(queue->initDo());
    }
    void close()
    {
        if (!db)
            return;
        queue->onClose();
        audio->onClose();
        db->onClose();
        MyStoreRegistry::reset();
        queue.reset();
        lyric.reset();
        audio.reset();
        db.reset();
        engine = nullptr;
    }
    // Forgets every stored row (a first start).
    static void wipe()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database"))
            .removeRecursively();
    }
    MyAudioPlayer_c *player() const { return audio->player(); }
    std::optional<QString> stored(qint64 id) const
    {
        return dbWait(db->singletion->getValues(QList<qint64>{id})).value(0);
    }
    void store(qint64 id, const QString &value) const { dbWait(db->singletion->setValue(id, value)); }
    // Lets queued steps, timers of 0 ms and database jobs run.
    static void settle(int ms = 50) { QTest::qWait(ms); }
    // The name of the current song.
    QString current() const { return queue->ssong().name; }
};
