#pragma once

#include "MusicCloudEntity.h"
#include "MyLogger.h"
#include "MyNetTypes.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// The queue's state and one song's state, in this order.
enum class MusicCloudUploadState_e { Pause, Stop, Uploading };
enum class MusicCloudUploadItemState_e { Wait, SumHash, UploadingLyric, UploadingIcon, UPloadingFile, Success, Faild, Ignore };

// One queued song.
struct MusicCloudUploadEntity_c {
    SongEntity_c song;
    MusicCloudUploadItemState_e itemState = MusicCloudUploadItemState_e::Wait;
    bool operator==(const MusicCloudUploadEntity_c &) const = default;
};

// A lyric found for a local file: its parsed record's JSON text (what the lyric's hash is taken
// of) and the number of its lines.
struct MusicCloudFoundLyric_c {
    QString srcJson;
    int lineCount = 0;
};

// The upload queue of the music cloud: puts a batch of local songs into the user's root folder,
// one song at a time, on the GUI thread. There is at most one queue: PluginsCloud's upload slot
// holds it from its creation by the list's upload until closeDo.
//
// Queue:  Pause --start--> Uploading --pause--> Pause (the current item back to Wait)
//         Uploading --last item done--> Stop, closed;  Pause|Uploading --stop--> Stop, closed
// Items:  Wait -> SumHash -> Ignore | Success | UploadingLyric -> UploadingIcon -> UPloadingFile
//         -> Success | Faild; an interrupted item returns to Wait. Faild and Ignore items are
//         passed over and not retried in the same run.
//
// One song: 100 ms after its start, its first audio source must be a readable, non-empty local
// file; both digests are taken in one pass over the file on a worker (never the file in memory)
// and a song-hash row is written without waiting. A name the folder holds (cloudFileMap) is
// Ignore; a file the service holds already is Success with the service's record; otherwise the
// lyric (embedded, else the ".lrc" beside it) is created on the service unless the user has it
// (lrcidMap), the embedded cover goes to the object storage, and the file is streamed to the
// cloud (PluginsCloud::cloud_netUpload). Progress runs 0, 5, 10, 20, 20–30 (cover), 30, 30–100
// (file), 100. A pause or stop is seen at the start of a song, after the lyric and after the
// cover, and cancels the transfer through the queue's cancel token.
//
// onSuccess (awaited) hands every uploaded file to the owner; onLoopEnd runs when a run of the
// loop ends. The sheet's callbacks (onItemStart, onItemStateChange, onItemProgress) belong to the
// upload sheet opened last. While it exists the queue keeps a message in the in-window message
// list ("正在上传：" index "/" count); a tap on it opens the upload sheet.
//
// A start while a paused run still winds down its item does not begin a second loop: the running
// loop takes the interrupted item again.
class MusicCloudUploadController_c : public QObject, public std::enable_shared_from_this<MusicCloudUploadController_c> {
    Q_OBJECT
    Q_PROPERTY(int uploadState READ uploadStateInt NOTIFY uploadStateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int successNum READ successNum NOTIFY currentIndexChanged)

public:
    using OnLoopEnd = std::function<void(MusicCloudUploadController_c *queue)>;
    using OnSuccess = std::function<QCoro::Task<>(MusicCloudUploadEntity_c item, MusicCloudFileEntity_c file)>;
    using ProgressFn = std::function<void(double progress)>;

    static constexpr int waitBeforeItemMs = 100;

    // The steps the queue takes through the other stores; absent members use the program's.
    struct Env {
        // The user's own lyrics on the service: lyric-text hash → lyric id. Absent: none.
        std::function<QHash<QString, qint64>()> lyricIdsByHash;
        // The lyric of a local file (embedded, else the ".lrc" beside it). Absent: none.
        std::function<QCoro::Task<std::optional<MusicCloudFoundLyric_c>>(SongAudioSrc_c source)> findLyric;
        // Creates the song's lyric on the service (access 200, copyright 20, no description,
        // available); its new id or none. Absent: none.
        std::function<QCoro::Task<std::optional<qint64>>(SongEntity_c song, MusicCloudFoundLyric_c lyric)> createLyric;
        // The file's embedded cover put into the object storage; its source or none. Absent: the
        // cover is extracted into the image cache and uploaded with cos_upload.
        std::function<QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>>(SongAudioSrc_c source, MyProgressFn progress)> uploadCover;
    };

    MusicCloudUploadController_c(OnLoopEnd onLoopEnd, OnSuccess onSuccess, QObject *parent = nullptr);
    ~MusicCloudUploadController_c() override;

    // A queue with the owner's callbacks of the music-cloud list (see PluginsCloud): each file
    // goes first into the root folder held when it is done, the audio cache learns that the local
    // file serves the cloud file, and the folder is written; a run's end reloads the root folder.
    static std::shared_ptr<MusicCloudUploadController_c> createForRootDir();

    Env env;

    MusicCloudUploadState_e uploadState() const { return m_state; }
    int uploadStateInt() const { return int(m_state); }
    int currentIndex() const { return m_currentIndex; }
    int count() const { return int(m_uploadList.size()); }
    int successNum() const { return m_successNum; }
    int ignoreNum() const { return m_ignoreNum; }
    const QList<MusicCloudUploadEntity_c> &uploadList() const { return m_uploadList; }
    bool isLoopRunning() const { return m_loopRunning; }
    // Stopped with songs left (by "全部取消"), not at the end of the list.
    bool isCancelled() const { return m_state == MusicCloudUploadState_e::Stop && m_currentIndex < count(); }

    QSet<QString> cloudFileMap;         // names already in the target folder; the owner fills it
    QSet<QString> addedSrcMap;          // first audio source values of the queued songs
    QHash<QString, qint64> lrcidMap;    // lyric-text hash → lyric id
    std::optional<int> msgId;

    // The upload sheet's callbacks.
    std::function<void(int index)> onItemStart;
    std::function<void(MusicCloudUploadItemState_e state)> onItemStateChange;
    std::function<void(int index, double value, double total)> onItemProgress;

    // Queues the songs in order: a song without audio sources, or whose first source's value is
    // queued already, is passed over.
    void addUploadSongList(const QList<SongEntity_c> &songs);
    // Puts the queue's message into the message list (once per queue).
    void initDo();
    // Uploading, and the loop started without waiting (unless one still runs).
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    // Removes the message and empties the plugin store's slot; items, counts and state stay.
    void closeDo();

    QCoro::Task<> _loopUpload();
    QCoro::Task<std::optional<MusicCloudFileEntity_c>> _doUploadItem(int index, std::shared_ptr<MyCancelToken_c> cancelToken,
                                                                   ProgressFn progress);

    // "正在上传：" + index + "/" + count.
    QString msgLabel() const;

    static const MyLogger &mylog();

signals:
    void uploadStateChanged();
    void currentIndexChanged();
    void countChanged();
    void itemStateChanged(int index);

private:
    void setUploadState(MusicCloudUploadState_e state);
    void setCurrentIndex(int index);
    // Sets the item's state and tells the sheet.
    void report(int index, MusicCloudUploadItemState_e state);
    void setItemState(int index, MusicCloudUploadItemState_e state);
    void refreshMsg();
    QCoro::Task<std::optional<MusicCloudFoundLyric_c>> findLyric(SongAudioSrc_c source);
    QCoro::Task<std::optional<qint64>> createLyric(SongEntity_c song, MusicCloudFoundLyric_c lyric);
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> uploadCover(SongAudioSrc_c source, MyProgressFn progress);

    OnLoopEnd m_onLoopEnd;
    OnSuccess m_onSuccess;
    MusicCloudUploadState_e m_state = MusicCloudUploadState_e::Pause;
    QList<MusicCloudUploadEntity_c> m_uploadList;
    int m_currentIndex = -1;
    int m_successNum = 0;
    int m_ignoreNum = 0;
    std::shared_ptr<MyCancelToken_c> m_cancelToken;
    bool m_loopRunning = false;
    QMetaObject::Connection m_indexWorker;
    QMetaObject::Connection m_countWorker;
};

Q_DECLARE_METATYPE(MusicCloudUploadEntity_c)
