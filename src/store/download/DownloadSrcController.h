#pragma once

#include "DownloadSrcListModel.h"
#include "MyFileCacheManager_c.h"
#include "MyLogger.h"
#include "SongEntity.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

// The state of the queue and of one queued song ("DownloadSrcState_e.Pause" …).
enum class DownloadSrcState_e { Downloading, Pause };
enum class DownloadSrcItemState_e { Wait, Success, Faild, Ignore };
struct DownloadSrcState_c {
    static QString toString(DownloadSrcState_e state);
    static QString toString(DownloadSrcItemState_e state);
};

// One queued song.
struct DownloadSrcEntity_c {
    DownloadSrcItemState_e state = DownloadSrcItemState_e::Wait;
    SongEntity_c song;
    bool operator==(const DownloadSrcEntity_c &) const = default;
};

// The download queue: saves songs as audio files (and their lyrics as ".lrc" files beside them)
// in the download base's "/music/" folder, one song at a time in the order received. One queue
// exists per run, held by SrcStore (getDownloadController); it lives only in memory.
//
// Queue:  Pause --start / addDownloadSongList--> Downloading
//         Downloading --pause / clearUploadList / last item passed--> Pause
// Items:  Wait --worked on--> Success | Faild | Ignore;  back to Wait when the queue is paused
//         before or during their turn and they did not succeed.
// `index` (the item worked on, or next) only moves forward: a finished run stays finished, new
// items are worked on from where the last run stopped; -1 before the first run and after a clear.
//
// One loop at a time: a start while a paused loop still finishes its item does not begin a second
// loop; the running one sees the state and goes on. A clear during an item drops that item's
// outcome: the finishing loop leaves the emptied queue (and anything added after) untouched.
//
// Per item: after 100 ms, the file name is the song's name + " - " + its artist without
// * ? : " < > | . / \; the extension is the one the first audio source's path or address ends in
// when the local-file filter knows it as a media extension, else "flac" from 12 MiB of recorded
// size, else "mp3". A name that exists is never overwritten (Ignore). Otherwise the audio is saved
// (SrcStore::saveAudioSrcToFile), registered in the audio cache and, with an MD5, in the song-hash
// rows, and the lyric step runs: a lyric found is written as base name + ".lrc" beside the song.
//
// Page (QML): binds `state` (0 Downloading, 1 Pause), `downloading`, `index`, `count`,
// `progress` (0..1 of the item at `index`), `model` (the rows, DownloadSrcListModel) and
// `musicFolder` (the "下载位置" row's second line, "" without a download base); calls start(),
// pause(), clearUploadList() (the bar's " 开始 ", " 暂停 ", "取消并清空"), tapItem(i) and
// openMusicFolder() (the "下载位置" row). The signals are the page's callbacks: itemStarted
// (scroll to the item), itemStateChanged, loopEnded, progressChanged.
class DownloadSrcController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateInt NOTIFY stateChanged)
    Q_PROPERTY(bool downloading READ isDownloading NOTIFY stateChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString musicFolder READ musicFolder NOTIFY musicFolderChanged)
    Q_PROPERTY(DownloadSrcListModel *model READ model CONSTANT)

public:
    static constexpr qint64 flacMinSize = 12582912;   // 12 MiB
    static constexpr int waitBeforeItemMs = 100;

    // The steps the queue takes through the stores; absent members use the program's stores.
    struct Env {
        // SrcStore::saveAudioSrcToFile.
        std::function<QCoro::Task<std::optional<QString>>(SongAudioSrc_c, QString, MyCacheProgressFn)> saveAudioSrcToFile;
        // The song's lyric as LRC text, its lines already moved by the song's lyric offset;
        // nothing when the song has none. Absent: LyricStore::lyricLrcText.
        std::function<QCoro::Task<std::optional<QString>>(SongEntity_c, SongAudioSrc_c)> lyricLrcText;
        // Shows that songs were added; absent: the snack bar "已添加下载" + n + "首" with the button
        // "查看" opening "/DownloadSrc".
        std::function<void(QString title)> showAdded;
    };

    explicit DownloadSrcController(QObject *parent = nullptr);
    ~DownloadSrcController() override;

    Env env;

    DownloadSrcState_e state() const { return m_state; }
    int stateInt() const { return int(m_state); }
    bool isDownloading() const { return m_state == DownloadSrcState_e::Downloading; }
    int index() const { return m_index; }
    int count() const { return int(m_list.size()); }
    double progress() const { return m_progress; }
    const QList<DownloadSrcEntity_c> &list() const { return m_list; }
    DownloadSrcListModel *model() const { return m_model; }
    // download base + "/" + "music" + "/"; "" without a download base.
    QString musicFolder() const;
    // Whether a loop is working (also while it finishes an item after a pause).
    bool isLoopRunning() const { return m_loopRunning; }

    // Appends one Wait item per song, starts the queue unless it is downloading, and shows that
    // the songs were added.
    void addDownloadSongList(const QList<SongEntity_c> &songs);
    // Downloading, then works through the items from `index` (joining a loop still running).
    Q_INVOKABLE void start();
    // Pause: the item in progress runs to its end; the loop stops after it.
    Q_INVOKABLE void pause();
    // Pause, empty the queue, index -1.
    Q_INVOKABLE void clearUploadList();
    // A tap on a row: a saved (Success) or existing (Ignore) song plays in the current playlist,
    // and the now-playing page opens when the setting asks for it. Other rows do nothing.
    Q_INVOKABLE void tapItem(int i);
    // Opens the music folder with the system's handler when it is a folder; otherwise a toast
    // ("下载位置不存在") and a log entry.
    Q_INVOKABLE void openMusicFolder();

    // The loop (start runs it without waiting); completes when this loop has ended, at once when
    // another loop is running.
    QCoro::Task<> _loopDownload();
    // Works on item i (the progress of the item in hundredths): the item on success, else nothing.
    QCoro::Task<std::optional<DownloadSrcEntity_c>> _doDownloadItem(int i);

    // name + " - " + artist without the characters a file name must not hold.
    static QString fileBaseName(const SongEntity_c &song);
    // "flac"/"mp3" by the rule above; the source's own media extension when it has one.
    static QString fileExtension(const SongAudioSrc_c &source);

    static const MyLogger &mylog();

signals:
    void stateChanged();
    void indexChanged(int index);
    // Work on item i begins (after the queue's state was checked, before the 100 ms wait).
    void itemStarted(int index);
    void countChanged();
    void itemStateChanged(int index, int state);
    void loopEnded();
    // value out of total (always 100) for the item at index.
    void progressChanged(int index, double value, double total);
    void musicFolderChanged();

private:
    // A tap on a saved song: it plays in the current playlist, and the now-playing page may open.
    static QCoro::Task<> playSaved(SongEntity_c song);
    void setState(DownloadSrcState_e state);
    void setIndex(int index);
    void setItemState(int i, DownloadSrcItemState_e state);
    void setProgress(int i, double value);
    QCoro::Task<std::optional<QString>> saveAudio(SongAudioSrc_c source, QString file, MyCacheProgressFn progress);
    void registerSaved(const SongAudioSrc_c &source, const QString &path);
    QCoro::Task<> lyricStep(const SongEntity_c &song, const SongAudioSrc_c &source, const QString &baseName);

    DownloadSrcState_e m_state = DownloadSrcState_e::Pause;
    int m_index = -1;
    double m_progress = 0;
    QList<DownloadSrcEntity_c> m_list;
    DownloadSrcListModel *m_model = nullptr;
    bool m_loopRunning = false;
    // Grows with every clear: work begun before it is dropped when it ends.
    quint64 m_generation = 0;
};
