#pragma once

// The audio store as the program runs it: registered with the database store (a real database in
// the test's documents folder) and a play queue that records what the audio store asks of it.
#include "AudioStore.h"
#include "DataBaseStore.h"
#include "DbTestSupport.h"
#include "GlobalStore.h"
#include "MyFakeAudioEngine.h"
#include "PlaylistStore.h"
#include "SrcStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The fake engine, also recording the engine properties it is given.
class RecordingEngine : public MyFakeAudioEngine {
    Q_OBJECT
public:
    using MyFakeAudioEngine::MyFakeAudioEngine;
    QHash<QString, QString> properties;
    QCoro::Task<> setProperty(QString name, QString value) override
    {
        properties.insert(name, value);
        calls << name + u'=' + value;
        co_return;
    }
};

// The play queue's side of the audio store's calls.
class RecordingPlaylist : public PlaylistStore {
    Q_OBJECT
public:
    QStringList calls;
    void setSkipOnFailure(bool on) { m_doAutoNextWhenPlayFaild = on; }
    void setCurrent(PlaylistEntity_c list, SongEntity_c song)
    {
        m_slist = std::move(list);
        m_ssong = std::move(song);
    }
    void next_click(bool userAction, bool ignoreDisableResetSong) override
    {
        calls << QStringLiteral("next %1 %2").arg(userAction).arg(ignoreDisableResetSong);
    }
    void songSrcAvailableShiftItemNum(const SongEntity_c &song, std::optional<qint64> faildNum,
                                      std::optional<qint64> succNum) override
    {
        calls << QStringLiteral("count %1 failed %2 succeeded %3")
                     .arg(song.sid)
                     .arg(faildNum ? QString::number(*faildNum) : QStringLiteral("-"))
                     .arg(succNum ? QString::number(*succNum) : QStringLiteral("-"));
    }
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString src) override
    {
        calls << QStringLiteral("listen %1 [%2]").arg(playlist.pid).arg(src);
        co_return true;
    }
};

// One run of the program's stores: open() registers the database, audio and playlist stores as
// start-up does; close() closes them in reverse order (the database drains its writes). A second
// open() is the next start, on the same database file.
class AudioRun {
public:
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<AudioStore> audio;
    std::unique_ptr<RecordingPlaylist> playlist;
    RecordingEngine *engine = nullptr;

    ~AudioRun() { close(); }

    // engine: none gives the store its real player (the engine of MyAudioPlayer_c::audioUseLib).
    void open(bool fakeEngine = true)
    {
        close();
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        if (fakeEngine) {
            auto e = std::make_unique<RecordingEngine>();
            engine = e.get();
            audio = std::make_unique<AudioStore>(new MyAudioPlayer_c(std::move(e)));
        } else {
            engine = nullptr;
            audio = std::make_unique<AudioStore>();
        }
        MyStoreRegistry::put<AudioStore>(audio.get());
        playlist = std::make_unique<RecordingPlaylist>();
        MyStoreRegistry::put<PlaylistStore>(playlist.get());
    }
    void close()
    {
        if (!db)
            return;
        playlist->onClose();
        audio->onClose();
        db->onClose();
        MyStoreRegistry::reset();
        playlist.reset();
        audio.reset();
        db.reset();
        engine = nullptr;
    }
    // Forgets every stored row (a first start).
    static void wipe()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database")).removeRecursively();
    }
    std::optional<QString> stored(qint64 id) const
    {
        return dbWait(db->singletion->getValues(QList<qint64>{id})).value(0);
    }
    void store(qint64 id, const QString &value) const { dbWait(db->singletion->setValue(id, value)); }
};

// The shader folder as SrcStore prepares it at start, holding a file for every shader name in
// both its "low" and "high" folders (as a user who supplies the shaders fills it).
inline bool placeShaderFiles()
{
    SrcStore().ensureInitSrc();
    for (const QString &level : {QStringLiteral("low/"), QStringLiteral("high/")}) {
        for (const QString &name : SrcStore::shaderFileNames()) {
            QFile file(SrcStore::getShaderDirectory() + level + name);
            if (!file.open(QIODevice::WriteOnly) || file.write("// shader\n") < 0)
                return false;
        }
    }
    return true;
}

// The entries of a shader list (joined by `separator`) that name no existing file; the empty
// list counts as one missing entry.
inline QStringList missingShaderFiles(const QString &list, QChar separator)
{
    if (list.isEmpty())
        return {QStringLiteral("(empty list)")};
    QStringList missing;
    for (const QString &path : list.split(separator))
        if (!QFileInfo(path).isFile())
            missing << path;
    return missing;
}
