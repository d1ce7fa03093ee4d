#pragma once

#include "MyLocalFileConfig.h"
#include "MyLocalScan.h"
#include "MyLogger.h"
#include "MySongsCategory.h"
#include "PlaylistEntity.h"
#include "PlaylistLocalSongsModel.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MySongRuns_c;

// How a local songs view loads the library: from the saved rows (or by waiting for the running
// load), by opening the scan options, or by an incremental scan.
enum class LoadLocalSongsType_e { TryLoadCache, ShowPopupScan, AutoScan };

// The local library of the play queue store (PlaylistStore::localLibrary): the playlist of the
// audio files on this machine (pid 101), its scan configuration, its three category indexes,
// and the operations that load, scan, sort, digest and save it.
//
// Settings rows (values as text):
//   1100005 scan configuration (JSON of MyLocalFileConfig_c; written by saveLocalSongsConfig)
//   1100006 folders index, 1100007 artists index, 1100008 albums index (JSON objects sid -> key)
// and the local-song collection: one row per song, id = sid, data = the song's JSON, rewritten
// whole, in one transaction, at every save.
//
// One load at a time: load_localSongs sets isLoadingLocalSongs for the whole run (load or scan,
// sort, digests, save). A second caller meanwhile starts nothing: it waits for loadFinished and
// gets that run's result and the library's songs; one that asks for a scan while the running load
// may not scan (the views' load of the saved rows) runs its own once that load ended.
//
// A scan walks on worker threads (MyLocalScan_c) and reads tags on every core; the songs arrive
// here in walk order, in batches, each batch appended to the library, filed in the categories
// and announced to the model once; a worker sorts each batch by the configured order as it
// comes and merges it with the ones before, so that the sort after the walk only merges the last
// runs and moves the songs into place. Sorting, parsing the saved rows and building the rows to
// save run on workers too; the GUI thread never waits for a file or for the database.
//
// Roots on Linux: with no custom scan folder, each root that SrcStore::getFilesDirectory gives
// (Downloads, home, mounted volumes) is walked itself, a root inside another one only once;
// never "/" and so never /proc, /sys, /dev or the system's folders. Their top-level entries
// whose names begin with "." or "$" are skipped. Permissions need no asking.
class PlaylistLocalLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingLocalSongs READ isLoadingLocalSongs NOTIFY loadingChanged)
    Q_PROPERTY(bool songAvailable READ songAvailable NOTIFY localSongsChanged)
    Q_PROPERTY(int songCount READ songCount NOTIFY localSongsChanged)
    Q_PROPERTY(QAbstractItemModel *songsModel READ songsModel CONSTANT)
    Q_PROPERTY(QString tipString READ tipString NOTIFY tipStringChanged)
    Q_PROPERTY(QStringList scanPaths READ scanPaths NOTIFY configChanged)
    Q_PROPERTY(QStringList ignorePaths READ ignorePaths NOTIFY configChanged)
    Q_PROPERTY(int sortType READ sortTypeInt NOTIFY configChanged)
    Q_PROPERTY(int sortOrder READ sortOrderInt NOTIFY configChanged)
    Q_PROPERTY(int calcHashType READ calcHashTypeInt NOTIFY configChanged)
    Q_PROPERTY(int findType READ findTypeInt NOTIFY configChanged)
    Q_PROPERTY(bool limitSizeOn READ limitSizeOn NOTIFY configChanged)

public:
    explicit PlaylistLocalLibrary(QObject *parent = nullptr);
    ~PlaylistLocalLibrary() override;

    static const MyLogger &mylog();   // "PlaylistStore"

    static constexpr qint64 kIdLocalSongsConfig = 1100005;
    static constexpr qint64 kIdFloders = 1100006;
    static constexpr qint64 kIdArtists = 1100007;
    static constexpr qint64 kIdAlbums = 1100008;
    static constexpr double defaultLimitSize = 512000;

    // Called with the library's songs whenever they change (nothing after the library was
    // emptied), so that a view can follow a scan as it grows. A callee that keeps the list keeps
    // a shared copy, which the next change then copies whole: views follow songsModel instead.
    using OnUpdate = std::function<void(const std::optional<QList<SongEntity_c>> &songs)>;
    // Digest progress: the position of the file just done (from 1) and the number to read.
    using OnSuccess = std::function<void(qsizetype position, qsizetype total)>;

    // --- state --------------------------------------------------------------------------------
    const PlaylistEntity_c &localSongs() const { return m_localSongs; }
    bool songAvailable() const { return m_localSongs.songAvailable; }
    int songCount() const { return int(m_localSongs.song.size()); }
    const MyLocalFileConfig_c &localSongsConfig() const { return m_config; }
    bool isLoadingLocalSongs() const { return m_isLoading; }
    QAbstractItemModel *songsModel() const { return m_model; }
    MySongsCategory_c localSongsFloders{kIdFloders};
    MySongsCategory_c localSongsArtists{kIdArtists, &MySongsCategory_c::splitArtists};
    MySongsCategory_c localSongsAlbums{kIdAlbums};
    // The library's position of a song, by sid; -1 when absent.
    qsizetype indexOfSid(qint64 sid) const;

    QStringList scanPaths() const { return m_config.paths; }
    QStringList ignorePaths() const { return m_config.ignorePaths; }
    int sortTypeInt() const { return int(m_config.type); }
    int sortOrderInt() const { return int(m_config.order); }
    int calcHashTypeInt() const { return int(m_config.calcHashType); }
    int findTypeInt() const { return int(m_config.findType); }
    bool limitSizeOn() const { return m_config.limitSize > 0; }

    // --- loading, scanning, saving ------------------------------------------------------------
    // One run (see the class comment). reload false returns at once when the library is loaded;
    // tryCache loads the saved rows; doScan scans when nothing was loaded; incrementScan keeps the
    // library and reads only files it does not hold. Then sorts by the configured key, digests by
    // hashType the songs without an MD5, and saves the rows when anything changed. True when the
    // library is loaded. Throws what a step threw, after ending the run.
    QCoro::Task<bool> load_localSongs(SongHashCalcType_e hashType, bool reload, bool tryCache, bool doScan = true,
                                      bool incrementScan = false, OnUpdate onUpdate = {}, OnSuccess onSuccess = {});
    // The playlist loader's part for pid 101: the library from its rows (no scan, no digests);
    // when it is loaded the playlist takes its songs and the songs are the result, else none.
    // `playlist` is the caller's, kept alive while this runs.
    QCoro::Task<std::optional<QList<SongEntity_c>>> loadForPlaylist(PlaylistEntity_c &playlist);
    // Writes one row per song, in list order, replacing the whole collection in one transaction.
    QCoro::Task<> saveLocalSonglist();
    // Starts writing the configuration to row 1100005 (not waited for).
    void saveLocalSongsConfig();
    // Makes key and order the library's (saved), sorts the library on a worker, then calls
    // onUpdate and notifies.
    QCoro::Task<> setLocalSongSort(MyLocalFileSortType_e key, MySortOrder_e order, OnUpdate onUpdate = {});
    // Digests the first audio source's file of each library song named (by sid), in order:
    // Increment first takes the digests the song-hash table holds for a path; All reads every
    // file. One streamed read per file gives both digests; several files are read at once, and
    // onSuccess reports them in list order. A missing file is skipped quietly; a failing one is
    // logged and skipped. Writes the digests into the songs and the table. The number read.
    QCoro::Task<qsizetype> calcSongsHash(QList<qint64> sids, SongHashCalcType_e mode, OnSuccess onSuccess = {});
    // The cover of a local song whose cached picture went missing: read from the file again
    // (FLAC picture blocks for ".flac", ID3 APIC frames otherwise), written into the image cache
    // below cacheBasePath (waited for), and its LocalCacheId reference given. Nothing when the
    // file is gone, holds no picture, or anything fails. Safe on a worker.
    static std::optional<MySrc_c<MySrcInfo_c>> loadLocalSongIcon(const QString &cacheBasePath,
                                                                   const SongAudioSrc_c &audioSrc);
    // The songs whose first audio source has a value and no MD5, in library order.
    QList<qint64> songsWithoutDigest() const;

    // --- the loads of the local songs views ----------------------------------------------------
    // TryLoadCache: unless the library is loaded and idle, loads it from the rows (waiting for a
    // running load) with the loading tip. AutoScan: an incremental scan with the configured digest
    // mode (All counts as Increment) and the tips "扫描完成" / "扫描失败". Without a view (start-up)
    // only the tip changes. ShowPopupScan belongs to the view and does nothing here.
    QCoro::Task<bool> loadSongs(LoadLocalSongsType_e type, OnUpdate onUpdate = {});
    // 1 s after the queue's restore: TryLoadCache, then AutoScan; a failure is logged.
    void scheduleStartupScan(int delayMs = 1000);

    // The text of the tip line above every local songs view.
    QString tipString() const { return m_tipString; }
    void setTipString(const QString &text);
    // Sets the tip; 5 s later clears it unless a load started through loadSongs runs.
    void showTip(const QString &text);
    int tipClearMs = 5000;

    // --- configuration ------------------------------------------------------------------------
    // Takes a restored configuration (its extension list is always the built-in one). No save.
    void setLocalSongsConfig(MyLocalFileConfig_c config);
    // The stored configuration text as a configuration with the built-in extension list; none
    // (and a log line) when it is not one.
    static std::optional<MyLocalFileConfig_c> configFromStored(const QString &text);
    // The configuration the play queue starts with: the stored one, else the default.
    static MyLocalFileConfig_c startConfig(const std::optional<QString> &stored);
    // Each puts the list into the configuration and notifies; the caller saves.
    void setScanPaths(QStringList paths);
    void setIgnorePaths(QStringList paths);
    // Appends a path to the ignored paths unless it is there already.
    void addIgnorePath(const QString &path);
    void setScanOptions(bool limitSizeOn, MyLocalFileFindType_e findType, SongHashCalcType_e hashType);

    // --- changes by the views -------------------------------------------------------------------
    // Removes the first song whose audio-source list matches; false when none does.
    bool removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio);
    // Drops the three indexes from memory (the next reader reloads them from their rows).
    void clearLoadCategories();

    // --- roots ----------------------------------------------------------------------------------
    // The roots to walk: each given root in order, except one inside an earlier or later root
    // that the walk of that root reaches (not below a top-level entry it skips).
    static QStringList scanRoots(const QStringList &roots);

    // --- seams for tests and benchmarks ---------------------------------------------------------
    // The roots (default SrcStore::getFilesDirectory) and the tag reader of scans.
    std::function<std::optional<QStringList>()> filesDirectory;
    MyLocalScan_c::Reader scanReader;
    int scanBatchSize = 256;
    int scanBatchMs = 100;
    int scanFilesPerTask = 64;
    // Files digested at once (0: one per core).
    int hashParallel = 0;

signals:
    // The library's songs changed (a batch, a removal, a load, a sort).
    void localSongsChanged();
    void loadingChanged();
    // A load_localSongs run ended with this result (false also when it failed).
    void loadFinished(bool result);
    void configChanged();
    void tipStringChanged();
    // A scan begins walking.
    void scanStarted();

private:
    QCoro::Task<bool> _load_localSongs(bool reload, bool doScan, bool incrementScan, OnUpdate onUpdate, bool *changed,
                                       bool tryCache);
    QCoro::Task<> walkFolders(QStringList roots, OnUpdate onUpdate, bool incrementScan);
    void addToLocalList(QList<MyLocalScanFound_c> found, const OnUpdate &onUpdate);
    QCoro::Task<> saveCategories();
    void setLoading(bool on);
    // A sort in two halves: the worker starts sorting a snapshot, or merging the runs a scan
    // sorted as its songs came (presorted: the songs' positions in order); the finish applies
    // its order when the list did not change meanwhile, else sorts the list as it is now.
    struct SortJob {
        QFuture<QList<SongEntity_c>> sorted;
        QFuture<std::vector<qsizetype>> positions;
        bool presorted = false;
        quint64 revision = 0;
        MyLocalFileSortType_e key = MyLocalFileSortType_e::Name;
        MySortOrder_e order = MySortOrder_e::Asc;
    };
    SortJob beginSort(MyLocalFileSortType_e key, MySortOrder_e order);
    QCoro::Task<> finishSort(const SortJob &job, OnUpdate onUpdate);
    // Replaces every song (none: empty and not loaded) and resets the model.
    void setLibrarySongs(std::optional<QList<SongEntity_c>> songs);
    // Lets a worker free what the holder holds (songs and rows let go of, thousands of them):
    // during a load once its songs are sorted (or it ended), so that the scan's readers keep the
    // cores meanwhile.
    void retire(std::function<void()> holder);
    void freeRetired();
    std::vector<std::function<void()>> m_retired;
    void notifySongs(const OnUpdate &onUpdate);
    QString cacheBasePath() const;

    PlaylistEntity_c m_localSongs;
    MyLocalFileConfig_c m_config;
    bool m_isLoading = false;
    bool m_loadScans = false;   // the running load walks the folders when nothing was loaded
    PlaylistLocalSongsModel *m_model = nullptr;
    QString m_tipString;
    int m_tipLoads = 0;
    quint64 m_tipSerial = 0;
    // Bumped by every change of the song list: a sort done on a worker applies only when the
    // list did not change meanwhile.
    quint64 m_revision = 0;
    void ensureSidIndex() const;
    mutable QHash<qint64, qsizetype> m_sidIndex;
    mutable bool m_sidIndexValid = false;
    // The running scan (destroyed with the library, which cancels it).
    QPointer<MyLocalScan_c> m_scan;
    // The rows' JSON (UTF-8) of songs a scan added, made by the readers, until the next save; a
    // song that changes loses its entry.
    QHash<qint64, QByteArray> m_rowText;
    // The rows of a scan's songs are staged in the database as their batches arrive
    // (MyIsarDBManager::stage); the save after the scan swaps them in with whatever changed
    // since, instead of writing every row again. The sids staged, while staging.
    bool m_staging = false;
    QSet<qint64> m_stagedSids;
    // The number of songs the library had when a full scan emptied it: what the scan makes room for.
    qsizetype m_expectedSongs = 0;
    void stopStaging();
    // A scan filed the categories anew: the next saveLocalSonglist writes them too.
    bool m_categoriesUnsaved = false;
    // The runs of the configured order a scan sorts as its batches come, while they follow the
    // list: they hold every song of revision m_runsRevision.
    std::shared_ptr<MySongRuns_c> m_runs;
    quint64 m_runsRevision = 0;
};
