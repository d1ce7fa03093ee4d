#pragma once

#include "MyLocalFileConfig.h"
#include "MyLogger.h"
#include "SongEntity.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One song a scan found, and the absolute path of the folder that holds its file. The song has
// its id in the library already (the walk gives ids no library song has, ascending in walk order
// from a random start) and its append time;
// `row` is its JSON in UTF-8 (MyLocalSongRow_c::utf8), made on the reader thread for the
// library's saved rows, which store it as it is.
struct MyLocalScanFound_c {
    SongEntity_c song;
    QString folderPath;
    QByteArray row;
    // Whatever the owner's onRead derived from the song on the reader thread.
    QStringList derived;
};

// What one scan walks and which files it reads.
struct MyLocalScanPlan_c {
    // Folders whose own entries are the top level of the walk: an entry whose name begins with
    // "." or "$" is skipped there (only there, not further down).
    QStringList roots;
    // Folders or files walked as they are, without that rule (the user's own scan folders).
    QStringList entries;
    // Absolute paths that are not read again (the library's files in an incremental scan).
    QSet<QString> seen;
    // The ids the library's songs have: found songs get others.
    QSet<qint64> takenSids;
    // Paths kept out with everything below them, matched by whole path components: /m/Music
    // keeps out /m/Music/Live but not /m/Music2. Files and folders alike.
    QStringList ignorePaths;
    // The file filter: extension and minimum size.
    MyLocalFileConfig_c filter{{}, {}};
    // Where the tag reader writes the covers it finds.
    QString cacheBasePath;
    // Whether each found song comes with its JSON row (`row`): an owner that keeps no song rows
    // saves the work.
    bool withRows = true;
};

// A scan of local folders for audio files, run off the GUI thread:
//
//   walker thread --accepted files, in walk order--> reader pool (all cores) --songs-->
//   reorder buffer --batches, in walk order--> onBatch on this object's thread --> finished
//
// The walker lists each folder, sorts its entries by name and goes depth first, never following
// a symbolic link (a link to a file or a folder gives nothing, so loops cost nothing). Files are
// read by the tag reader (readSong by default) on the shared thread pool (a thread per core), a
// few dozen files per chunk, taken chunk after chunk by a pool's worth of reader loops; the walker
// keeps a bounded number of files in flight, so memory does not grow with the size of the tree.
// Songs reach this object's thread in the order the walker found them, in batches of up to
// batchSize songs or whatever is ready after batchMs.
//
// Bad input never stops a scan:
// - a folder that cannot be listed is logged ("本地文件列表读取出错") and gives nothing;
// - a file whose status cannot be read (gone, or a name in a legacy encoding that does not come
//   back to the same bytes) is logged ("文件读取错误") and skipped;
// - a reader that fails outright is logged ("文件读取错误") and the song is made from the file
//   alone: its name from the file name, no tags, no cover.
//
// The workers share nothing with the GUI thread but this object's queued calls; destroying the
// object cancels the walk and waits for the files being read (a few milliseconds).
class MyLocalScan_c : public QObject {
    Q_OBJECT

public:
    // Reads one file: its path and the cover folder, as MyLocalSongInfo_c::loadLocalSongInfo
    // takes them. Nothing when the file's status cannot be read; may throw.
    using Reader = std::function<std::optional<SongEntity_c>(const QStringList &pathAndBase)>;

    struct Summary {
        qsizetype found = 0;     // songs delivered
        qsizetype skipped = 0;   // accepted files that gave no song
        bool cancelled = false;
    };

    explicit MyLocalScan_c(MyLocalScanPlan_c plan, Reader reader = {}, QObject *parent = nullptr);
    ~MyLocalScan_c() override;

    static const MyLogger &mylog();   // "PlaylistStore"

    // Starts the walk; the signals follow on this object's thread. Once only.
    void start();
    // Stops the walk early; what was read is still delivered, then finished.
    void cancel();
    bool isFinished() const { return m_finished; }
    const Summary &summary() const { return m_summary; }

    // Tuning, before start.
    int batchSize = 256;
    int batchMs = 100;
    int filesPerTask = 64;

    // Whether `path` is `folder` or lies below it, by whole path components (both cleaned).
    static bool isSameOrInside(const QString &folder, const QString &path);
    // The scan's reader: the song of a file as MyLocalSongInfo_c::loadLocalSongInfo makes it
    // (its tag reader, the same record), from one status read, writing the cover only when the
    // image cache does not hold the same bytes already. Nothing when the status cannot be read.
    static std::optional<SongEntity_c> readSong(const QStringList &pathAndBase);
    // The song of a file whose tags could not be read: name from the file name, no tags.
    static std::optional<SongEntity_c> songFromFileName(const QString &path);

    // Called on the reader thread with each song found, before it is queued for delivery: the
    // owner derives there what it would otherwise compute on its own thread. Set before start.
    std::function<void(MyLocalScanFound_c &found)> onRead;
    // Takes each batch of found songs, on this object's thread, in walk order.
    std::function<void(QList<MyLocalScanFound_c> &&songs)> onBatch;

signals:
    void finished();

private:
    struct Shared;
    void deliver(QList<MyLocalScanFound_c> songs);
    void finish(Summary summary);

    std::unique_ptr<Shared> m_shared;
    bool m_started = false;
    bool m_finished = false;
    Summary m_summary;
};
