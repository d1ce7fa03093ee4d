#pragma once

#include "LyricEntity.h"
#include "MyLocalFileConfig.h"
#include "MyLocalScan.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class LyricStore;

// The ".lrc" files of this machine as lyric records: `localLyrics`, found by a scan and kept in
// the local-lyric collection so that a later start shows them without one. Part of LyricStore,
// which owns one (LyricStore::local()).
//
// A record per file: lrcid 1,000,000 + its place in the scan's order, name = the file name
// without its extension, depict = the full path, state 200, type 101, infoAvailable true,
// lasted_time = the file's change time, src_info Local with the path. The text is read when
// the lyric is opened, not here.
//
// The scan (LyricStore's configuration, row 1110002; its extension is always "\.lrc", matched at
// the end of a path in any case): without folders of its own, each root SrcStore::getFilesDirectory
// gives (Downloads, home, mounted volumes; never "/") is walked as the local library walks it —
// its own entries whose names begin with "." or "$" are skipped, links are never followed, a
// folder that cannot be read is logged ("本地文件列表读取出错") and passed over — on workers
// (MyLocalScan_c); with folders of its own, those that exist are walked, nothing skipped. With
// findType FastBySystem nothing is walked. The list grows batch by batch while the scan runs
// (the callback and the views hear of each batch); the collection is written anew, in one
// transaction, when the scan ends. The ignored paths and the hash setting play no part.
//
// One load at a time: a load started while one runs waits for it and returns false.
class LyricLocalLibrary : public QObject {
    Q_OBJECT

public:
    // Called with nothing when the list is emptied and with the list whenever it grows or is
    // sorted.
    using Callback = std::function<void(const QList<LyricEntity_c> *list)>;

    explicit LyricLocalLibrary(LyricStore *store);
    ~LyricLocalLibrary() override;

    const QList<LyricEntity_c> &localLyrics() const { return m_localLyrics; }
    const MyLocalFileConfig_c &localLyricConfig() const { return m_config; }
    // The configuration edited in place by the scan settings sheet; save_localLyricConfig after.
    MyLocalFileConfig_c &localLyricConfigRef() { return m_config; }
    bool isLocalLyricLoaded() const { return m_isLoaded; }
    bool isLoadingLocalLyric() const { return m_isLoading; }

    // A stored configuration (row 1110002): read, its extension set to "\.lrc".
    void applyStoredConfig(const QString &text);
    void save_localLyricConfig();

    // Fills localLyrics (by a scan, or from the collection when useCache and it holds records),
    // then sorts it by the configuration's key and order. Without doFlush a list loaded in this
    // run stays as it is. Whether a list is loaded.
    QCoro::Task<bool> load_localLyric(bool doFlush, Callback callback = {}, bool useCache = true);
    // Stores the key and order (row 1110002) and sorts the list: Name by code unit, Artist,
    // CreatedTime and ChangedTime (a record without one first) by value, Rand a uniform shuffle,
    // the other keys leave the order; Desc reverses the comparison.
    QCoro::Task<> setLocalLyricSort(MyLocalFileSortType_e type, MySortOrder_e order, Callback callback = {});

    // Whether the rows of the last scan are still being written.
    bool savingRows() const { return m_savesRunning > 0 || m_rowsToSave; }

    // The roots of a scan without folders of its own (tests give their own).
    std::function<std::optional<QStringList>()> filesDirectory;

signals:
    void localLyricsChanged();
    void loadingChanged();
    void rowsSaved();   // a save of the rows ended (written, or left to a newer one)

private:
    QCoro::Task<bool> loadInline(bool doFlush, Callback callback, bool useCache);
    QCoro::Task<bool> scan(Callback callback);
    void addFound(QList<MyLocalScanFound_c> &&found, const Callback &callback);
    void notify(const Callback &callback, bool emptied = false);
    QCoro::Task<> saveRows();
    // The reader of the scan: a file's status as a song record that carries the path, the name
    // and the change time.
    static std::optional<SongEntity_c> readFile(const QStringList &pathAndBase);

    LyricStore *m_store;
    QList<LyricEntity_c> m_localLyrics;
    QSet<QString> m_paths;   // the paths of m_localLyrics, filled by the scan that adds to it
    MyLocalFileConfig_c m_config;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    QPointer<MyLocalScan_c> m_scan;
    // Saves of the rows under way, and the number of the newest: only the newest writes.
    int m_savesRunning = 0;
    bool m_rowsToSave = false;   // a scan found rows; saved once they are sorted
    quint64 m_saveNumber = 0;
};
