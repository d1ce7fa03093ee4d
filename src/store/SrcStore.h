#pragma once

// The download area: this store; the source download queue and its settings in
// src/store/download/; the cache page's controller in src/pages/setting/ (the page in
// qml/pages/setting/); the download page in qml/pages/download/.

#include "DownloadSrcController.h"
#include "MyCacheConfig_c.h"
#include "MyDownloadQueue.h"
#include "MyFileCacheManager_c.h"
#include "MySrcFileOps_c.h"
#include "MySrcTransfer_c.h"
#include "MyStore.h"

struct MyAudioPlayerEnv_c;

// The store of files and sources: the program's folders, the cache and download settings (rows
// 1220000 and 1220001), the two disk caches, and the file operations the program shares. The
// static operations (folders, text decoding, MIME, the image cache files; downloads of sources
// to files and uploads to the object storage) come from its two bases and need no store.
//
// It is registered right after GlobalStore and its initDo runs before any later store is created:
// onInit fixes the temporary folder, initDo prepares the shader folder and restores the settings.
class SrcStore : public MyStore, public MySrcFileOps_c, public MySrcTransfer_c {
    Q_OBJECT
    // The download queue (created on first read).
    Q_PROPERTY(DownloadSrcController *downloadController READ getDownloadController CONSTANT)

public:
    explicit SrcStore(QObject *parent = nullptr);
    ~SrcStore() override;

    static SrcStore *to();

    MyCacheConfig_c cacheConfig;
    MyDownloadConfig_c downloadConfig;
    // The temporary folder, fixed by onInit.
    QString _localTemp;
    // Element 0 the audio cache, element 1 the image cache.
    MyFileCaches_c fileCacheManagers;

    // Fixes the temporary folder (creating it), points the picture references at the image cache
    // and becomes the lists' download queue (MyDownloadQueue_i). Throws when there is no temporary
    // folder.
    void onInit() override;
    // Prepares the shader folder, then restores the two settings rows. A row that does not hold
    // a valid configuration is logged and the defaults are kept; it does not stop the start.
    QCoro::Task<> initDo() override;
    // Creates the shader folder with its "low" and "high" folders when it is missing or empty and
    // copies in the shader files built into the program (none are: the user puts their own
    // there). Never fails outward.
    void ensureInitSrc();

    // cacheConfig's base path, else the temporary folder.
    QString getCacheBasePath() const { return cacheConfig.getCacheBasePath(_localTemp); }
    // downloadConfig's base path, else the first file root + "/lorimel/"; nothing without one.
    std::optional<QString> getDownloadBasePath() const { return downloadConfig.getDownloadBasePath(getFilesDirectory()); }
    // download base + subPath + "/" + name (see MySrcFileOps_c::saveFileIn).
    std::optional<QString> saveFile(const QString &name, const QString &subPath, bool doCreate = true) const
    {
        return saveFileIn(getDownloadBasePath(), name, subPath, doCreate);
    }

    // Notify the views, then write the row without waiting. Callers change the configuration
    // first.
    void saveCacheConfig();
    void saveDownloadConfig();

    // The cleaning operations of the cache page and of quitting (MyFileCaches_c).
    QCoro::Task<> clearCache(bool force) { return fileCacheManagers.clearCache(cacheConfig, force); }
    QCoro::Task<> autoClearCache() { return fileCacheManagers.autoClearCache(cacheConfig); }

    // Gives the player its hooks into the audio cache and the cache settings. AudioStore calls it
    // once, when it creates the player.
    void fillPlayerEnv(MyAudioPlayerEnv_c &env);

    // The run's one download queue, created by the first call.
    DownloadSrcController *getDownloadController();
    bool hasDownloadController() const { return m_downloadController != nullptr; }

    // Saves one song's audio into `file`; the file, or nothing. The source is first replaced by a
    // local copy when the player knows one (a file with the same hashes, the audio cache's file),
    // then resolved by the play queue (a failed resolution gives nothing). By the kind it comes to:
    //   network kinds   fetched (downAudioSrcToFile)
    //   LocalCacheId    the first file named "audio…" in that id's audio-cache folder is copied
    //   Local, LocalCache  the file at the value is copied, when it exists
    //   Asset, Undefined   nothing
    // A copy goes through a temporary file beside `file` on a worker: one that fails (logged
    // "文件复制失败" with the error, source and target) leaves no file at `file`.
    QCoro::Task<std::optional<QString>> saveAudioSrcToFile(SongAudioSrc_c source, QString file,
                                                           MyCacheProgressFn progress = {});
    // Copies a file on a worker as above; the empty text on success, else what went wrong.
    static QCoro::Task<QString> copyFileTo(QString from, QString to);

private:
    // What the lists hand songs to (MyDownloadQueue_i): the run's queue, made on first use.
    struct QueueHook : MyDownloadQueue_i {
        SrcStore *store = nullptr;
        void addDownloadSongList(const QList<SongEntity_c> &songs) override
        {
            store->getDownloadController()->addDownloadSongList(songs);
        }
    };
    QueueHook m_queueHook;

    // copyFileTo, a failure logged ("文件复制失败": error, source, target).
    static QCoro::Task<bool> copyLogged(QString from, QString to);

    DownloadSrcController *m_downloadController = nullptr;
};
