#pragma once

#include "MyListStore.h"
#include "MyObj_c.h"
#include "MyQmlTask.h"
#include "WebdavFolderListCtrl.h"
#include "WebdavUploadController.h"

#include <QObject>
#include <QPointer>

class WebdavUploadSheetCtrl;

// The list of the upload sheet: the queue's items, the current one marked and the locate button
// on it; no ticks, dragging or edit mode.
class WebdavUploadListCtrl : public MyListWidgetCtrl<WebdavUploadEntity_c> {
    Q_OBJECT
public:
    WebdavUploadListCtrl(WebdavUploadSheetCtrl *sheet, MyListStore<WebdavUploadEntity_c> *store);

protected:
    TestFn selectedFun() override;
    CtrlBtn<std::function<void()>> onPositionTapFun() override;
    CtrlBtn<AsyncFn> onEditOpenFun() override { return CtrlBtn<AsyncFn>::hidden(); }
    CtrlBtn<EditFn> onEditSaveFun() override { return CtrlBtn<EditFn>::hidden(); }
    CtrlBtn<EditFn> onEditCancelFun() override { return CtrlBtn<EditFn>::hidden(); }

private:
    WebdavUploadSheetCtrl *m_sheet;
};

// The upload sheet "Webdav上传任务" of one call of WebdavBottomSheet::uploadWebdavSong
// (WebdavUploadSheet.qml reads it): the queue, the current item's progress (0 … 1) and state,
// the status line and a list store over the queue's items. Only its buttons close it:
//   Pause      " 开始 " (start)
//   Uploading  "全部取消" (stop) and " 暂停 " (pause)
//   Stop       " 已完成 " (the sheet closes)
class WebdavUploadSheetCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *queue READ queueObject CONSTANT)
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(QObject *listCtrl READ listCtrl CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int itemState READ itemState NOTIFY stateChanged)
    Q_PROPERTY(int uploadState READ uploadState NOTIFY stateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)

public:
    WebdavUploadSheetCtrl(WebdavEntity_c webdav, QString folder, QList<SongEntity_c> infoSongs, std::function<void()> onEnd,
                          QObject *parent = nullptr);

    WebdavUploadController_c *queue() const { return m_queue; }
    QObject *queueObject() const { return m_queue; }
    QObject *storeObject() const { return m_store; }
    QObject *listCtrl() const { return m_listCtrl; }
    double progress() const { return m_progress; }
    int itemState() const { return int(m_itemState); }
    int uploadState() const { return m_queue->uploadStateCode(); }
    int currentIndex() const { return m_queue->currentIndex(); }
    // "请保持应用前台运行上传，等待上传完成\n" + the status + "\n". Stopped, the status is
    // "已取消上传" after "全部取消", "上传结束（n首上传失败）" when n songs failed, else "已全部完成上传".
    QString statusText() const;
    const QList<SongEntity_c> &infoSongs() const { return m_infoSongs; }

    Q_INVOKABLE void start() { m_queue->start(); }
    Q_INVOKABLE void pause() { m_queue->pause(); }
    // "全部取消": the queue stops; the status says the upload was cancelled.
    Q_INVOKABLE void cancelAll();
    // The list store starts: it follows the current index, and scrolls to it 500 ms later.
    Q_INVOKABLE void storeStarted();

signals:
    void progressChanged();
    void stateChanged();

private:
    QCoro::Task<> onSuccess(WebdavUploadEntity_c item, MyDirEntity_c entry);
    void showItems();

    WebdavEntity_c m_webdav;
    QString m_folder;
    QList<SongEntity_c> m_infoSongs;
    std::function<void()> m_onEnd;
    WebdavUploadController_c *m_queue;
    MyListStore<WebdavUploadEntity_c> *m_store;
    WebdavUploadListCtrl *m_listCtrl;
    double m_progress = 0;
    WebdavUploadItemState_e m_itemState = WebdavUploadItemState_e::Wait;
    bool m_cancelled = false;
};

// The WebDAV sheets: the upload of local songs into a folder, and the picker of song files.
// Also the QML singleton "WebdavBottomSheet".
class WebdavBottomSheet : public QObject {
    Q_OBJECT

public:
    static WebdavBottomSheet *instance();

    // The local songs to upload (the sheet "选择本地歌曲", several at once, without its
    // deduplication and info switches); nothing when the user picked none. Installed by the song
    // lists; unset: nothing can be picked.
    using SelectLocalSongs = std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>()>;
    static void setSelectLocalSongs(SelectLocalSongs select);

    // Picks local songs and uploads them into the folder (the sheet "Webdav上传任务"); onEnd runs
    // after every run of the queue, once the folder's song-info file is rewritten. False when the
    // user picked nothing, or when the folder's song-info file exists but cannot be read (it is
    // never written over: nothing is uploaded); true once the sheet is closed.
    static QCoro::Task<bool> uploadWebdavSong(WebdavEntity_c webdav, QString folder, std::function<void()> onEnd);
    Q_INVOKABLE MyQmlTask uploadWebdavSong(const QVariant &webdav, const QString &folder, const QJSValue &onEnd);

    // The picker: a connection (sheet "Webdav 选择连接"), then song files of it (sheet "Webdav
    // 选择文件"). The chosen File entries with their songs, in the order chosen; nothing when the
    // user leaves without confirming. reDoDedup carries the deduplication switch in and out.
    static QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectPopup(bool enableCheckDoDedup = false,
                                                                            bool enableMulit = false,
                                                                            MyObj_c<bool> *reDoDedup = nullptr);
    // QML: {enableCheckDoDedup, enableMulit, reDoDedup (a yes/no)} → {entries, reDoDedup} or null.
    Q_INVOKABLE MyQmlTask showSelectPopup(const QJSValue &options);

    // Copies songs into a playlist the user picks (the sheet of the song lists); answers whether
    // they were added. Installed by the song lists; unset: nothing is added.
    using AppendSongsToList = std::function<QCoro::Task<bool>(QList<SongEntity_c> songs)>;
    static void setAppendSongsToList(AppendSongsToList append);
    // QML: the songs of a folder list's "添加到歌单".
    Q_INVOKABLE void appendSongsToList(const QVariantList &songs);

    static QUrl uploadSheetUrl();
    static QUrl selectConnectionSheetUrl();

private:
    using QObject::QObject;
};
