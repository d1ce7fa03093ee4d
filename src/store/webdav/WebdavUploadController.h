#pragma once

#include "MyDirEntity.h"
#include "MyNetTypes.h"
#include "SongEntity.h"
#include "WebdavEntity.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The state of the upload queue, in this order.
enum class WebdavUploadState_e { Pause, Stop, Uploading };
// The state of one item, in this order (this queue never sets Ignore).
enum class WebdavUploadItemState_e { Wait, SumHash, UploadingLyric, UploadingIcon, UPloadingFile, Success, Faild, Ignore };

// One song of the queue (QML reads its number, names and state).
struct WebdavUploadEntity_c {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(int itemStateCode READ itemStateCode CONSTANT)

public:
    SongEntity_c song;
    WebdavUploadItemState_e itemState = WebdavUploadItemState_e::Wait;

    QString name() const { return song.name; }
    QString artist() const { return song.artist; }
    int itemStateCode() const { return int(itemState); }
    bool operator==(const WebdavUploadEntity_c &o) const { return song.sid == o.song.sid && itemState == o.itemState; }
};
Q_DECLARE_METATYPE(WebdavUploadEntity_c)

// Uploads local songs, one at a time, into one folder of one WebDAV connection
// (WebdavUploadController_c). For each song: its MD5 and SHA-1 from one streamed read on a worker
// (recorded in the song-hash table), its lyric on the maker's service, its embedded cover into the
// folder's ".lorimel/icon/" under the file's MD5 hex (so that no tag names a path, and two songs of
// one name keep their own covers), then the file itself, streamed from the disk with its MIME
// type. Each uploaded song gives a folder entry whose song points at the new file.
//
// Queue: Pause (made) --start--> Uploading --pause--> Pause; --stop or the last item done--> Stop
// (final). start resumes at currentIndex. pause and stop cancel a running file upload at once and
// are seen by the run before the cover, before the file and after each item; the item being
// worked on goes back to Wait. Item: Wait → SumHash → UploadingLyric → UploadingIcon →
// UPloadingFile → Success, or Faild (not a local file, empty or unreadable, the upload failed).
// A restarted run passes over items in Success without counting them again; a Faild item before
// currentIndex is not retried.
//
// Runs on the GUI thread; hashing on a worker; everything else is awaited network work.
class WebdavUploadController_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(int uploadState READ uploadStateCode NOTIFY uploadStateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    using OnLoopEnd = std::function<void(WebdavUploadController_c *queue)>;
    using OnSuccess = std::function<QCoro::Task<>(WebdavUploadEntity_c item, MyDirEntity_c entry)>;

    // The lyric of a local song for the lyric step: its id on the service (one found by the
    // lyric's key among the user's lyrics, else a new one), or -1 without a lyric or on failure.
    // Unset: no song has a lyric.
    using LyricStep = std::function<QCoro::Task<qint64>(SongEntity_c song, QString songName, QHash<QString, qint64> lrcidMap)>;
    static void setLyricStep(LyricStep step);
    // The user's lyrics as (MD5 of the lyric's JSON text, lyric id), read at the start of a run.
    using LyricIds = std::function<QList<std::pair<QString, qint64>>()>;
    static void setLyricIds(LyricIds ids);

    WebdavUploadController_c(QString dirPath, OnLoopEnd onLoopEnd, OnSuccess onSuccess, WebdavEntity_c webdav,
                             QObject *parent = nullptr);

    WebdavUploadState_e uploadState() const { return m_uploadState; }
    int uploadStateCode() const { return int(m_uploadState); }
    int currentIndex() const { return m_currentIndex; }
    int count() const { return int(m_uploadList.size()); }
    const QList<WebdavUploadEntity_c> &uploadList() const { return m_uploadList; }
    const QString &dirPath() const { return m_dirPath; }
    const WebdavEntity_c &webdav() const { return m_webdav; }
    int successNum() const { return m_successNum; }

    // Set and cleared by the owner.
    std::function<void(int index)> onItemStart;
    std::function<void(WebdavUploadItemState_e state)> onItemStateChange;
    std::function<void(int index, double progress, double total)> onItemProgress;

    // Queues each song whose first audio source's value is not queued yet (for the queue's whole
    // life); songs without an audio source are left out.
    void addUploadSongList(const QList<SongEntity_c> &songs);
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    void closeDo() {}

    // One item's work; the folder entry of the uploaded song, or nothing.
    QCoro::Task<std::optional<MyDirEntity_c>> _doUploadItem(int index, std::shared_ptr<MyCancelToken_c> cancelToken,
                                                            std::function<void(double progress, double total)> progress);

signals:
    void uploadStateChanged();
    void currentIndexChanged();
    void itemsChanged();
    void itemChanged(int index);

private:
    QCoro::Task<> _loopUpload();
    void setUploadState(WebdavUploadState_e state);
    void setCurrentIndex(int index);
    void setItemState(int index, WebdavUploadItemState_e state);
    void cancelRunning();

    WebdavUploadState_e m_uploadState = WebdavUploadState_e::Pause;
    QList<WebdavUploadEntity_c> m_uploadList;
    WebdavEntity_c m_webdav;
    QString m_dirPath;
    QHash<QString, bool> m_addedSrcMap;
    QHash<QString, qint64> m_lrcidMap;
    int m_successNum = 0;
    int m_currentIndex = -1;
    std::shared_ptr<MyCancelToken_c> m_cancelToken;
    OnLoopEnd m_onLoopEnd;
    OnSuccess m_onSuccess;
    bool m_running = false;
};
