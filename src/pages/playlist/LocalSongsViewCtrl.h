#pragma once

#include "MyQmlTask.h"
#include "PlaylistLocalLibrary.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class LocalScanOptionsCtrl;
class PlaylistStore;

// The C++ half of a local songs list view: what the view's buttons, menu rows and removal
// confirmations do to the local library, with the view's own loading flag. One per view; the
// view shows the library's model (PlaylistLocalLibrary::songsModel), so a position the view hands
// over is a row of the library. The shared tip line is the library's tipString.
//
//   isLoading: false --loadSongs / a scan started here--> true --it ends--> false
//   While isLoading: the rescan and sort rows, the empty view's button and the pull to refresh
//   do nothing.
class LocalSongsViewCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(PlaylistLocalLibrary *library READ library CONSTANT)

public:
    // What deleting files did: "共" + selected + " | " + succeeded + "删除成功, " + failed + "删除失败".
    struct DeleteResult {
        int selected = 0;
        int succeeded = 0;
        int failed = 0;
        QString toastText() const;
    };
    enum class DeleteOne { Deleted, Failed, Missing };
    Q_ENUM(DeleteOne)

    // A view over the store's library; `store` is the play queue (for playing).
    // Without a store: the registered play queue's (so that a view can make one with no arguments).
    explicit LocalSongsViewCtrl(PlaylistStore *store = nullptr, QObject *parent = nullptr);

    static const MyLogger &mylog();   // "PlaylistStore"

    bool isLoading() const { return m_isLoading; }
    PlaylistLocalLibrary *library() const;
    PlaylistStore *queue() const;

    // --- loading ----------------------------------------------------------------------------
    // TryLoadCache and AutoScan through the library with this view's loading flag; ShowPopupScan
    // asks the view to open the scan options (scanOptionsRequested). A rescan while loading does
    // nothing.
    QCoro::Task<bool> loadSongs(LoadLocalSongsType_e type);
    Q_INVOKABLE void load(int type) { startTask(loadSongs(LoadLocalSongsType_e(type))); }
    // The pull to refresh: with songs an incremental scan, without the scan options.
    Q_INVOKABLE void refresh();
    // Marks this view loading while the scan options' scan runs.
    void setLoading(bool on);
    // The scan options of one opening of the sheet "扫描歌曲" over this view (owned by the caller;
    // from QML, by JavaScript).
    Q_INVOKABLE LocalScanOptionsCtrl *makeScanOptions();

    // --- playing ----------------------------------------------------------------------------
    // The play button: a random song of the library in the play mode Rand, else the first.
    // False without songs.
    QCoro::Task<bool> playLibrary();
    Q_INVOKABLE MyQmlTask play() { return playLibrary(); }

    // --- order --------------------------------------------------------------------------------
    // The sort sheet's choice; nothing while loading.
    QCoro::Task<> sortBy(MyLocalFileSortType_e key, MySortOrder_e order);
    // The sheet's numbers: MyLocalFileSortType_e and MySortOrder_e by position.
    Q_INVOKABLE MyQmlTask sort(int key, int order);

    // --- removing and deleting ------------------------------------------------------------------
    // The songs of library rows (rows out of range are left out).
    QList<SongEntity_c> songsAt(const QList<int> &rows) const;
    // The confirmation's content: "这真的会彻底失去它们的！\n" and "1.name" per song, one a line.
    static QString deleteQuestion(const QList<SongEntity_c> &songs);
    // The loading overlay "正在删除歌曲文件..." shows from 10 selected songs on.
    static bool needsLoadingOverlay(qsizetype selected) { return selected >= 10; }
    // "删除歌曲文件" after confirmation: the songs (in selection order) are handled from the last
    // position to the first: an existing file is deleted (a failure is logged and counted); after
    // a deletion, and when no file existed, the song leaves the library. When any succeeded, the
    // rows are saved and the categories dropped from memory. The toast takes the overlay's place.
    QCoro::Task<DeleteResult> deleteSongFiles(QList<SongEntity_c> selected);
    // "删除文件" of one song: its toast "已删除", "删除失败" or "该歌曲文件不存在".
    QCoro::Task<DeleteOne> deleteSongFile(SongEntity_c song);
    // The removal confirmed under "忽略歌曲": each song leaves the library and its path joins the
    // ignored paths; the rows and the configuration are saved, the categories dropped.
    QCoro::Task<> ignoreSongs(QList<SongEntity_c> songs);

signals:
    void isLoadingChanged();
    // The view opens the scan options ("扫描歌曲").
    void scanOptionsRequested();

private:
    void startTask(QCoro::Task<bool> task);

    QPointer<PlaylistStore> m_store;
    bool m_isLoading = false;
};
