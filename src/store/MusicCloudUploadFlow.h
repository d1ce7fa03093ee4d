#pragma once

#include "MusicCloudListCtrl.h"
#include "MySongListItem.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

// The local-song picker "选择本地歌曲" while it is open: the library's local songs with tick
// boxes; a tap ticks a row. " 确定 " answers the ticked songs in list order, " 取消 " none.
class MusicCloudLocalPick_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyListCtrlBase *rowsCtrl READ rowsCtrl CONSTANT)
    Q_PROPERTY(MyListBaseStore *rows READ rows CONSTANT)

public:
    explicit MusicCloudLocalPick_c(QList<SongEntity_c> songs, QObject *parent = nullptr);
    ~MusicCloudLocalPick_c() override;

    MyListCtrlBase *rowsCtrl() const { return m_ctrl.get(); }
    MyListBaseStore *rows() const { return m_store.get(); }
    MySongListStore *typedRows() const { return m_store.get(); }
    // The ticked songs in list order.
    QList<SongEntity_c> picked() const;
    // The answer the sheet closes with: the ticked songs, or none when nothing is ticked.
    Q_INVOKABLE QVariant answer() const;

    static QUrl sheetUrl();

private:
    std::unique_ptr<MySongListStore> m_store;
    std::unique_ptr<MyListWidgetCtrl<SongEntity_c>> m_ctrl;
};

// How local songs get into the music cloud from a music-cloud list (its upload button and the
// empty view's "上传歌曲"), and the song sheets the list uses.
namespace MusicCloudUploadFlow {

// Without a loaded root folder: the toast "还未成功加载目录". Otherwise the local-song picker;
// nothing picked: nothing happens. Then ("正在分析...") the queue in the plugin store's slot, or a
// new one (its message entry made), learns the folder's file names (an unreadable list: the
// toast "文件列表获取失败", nothing queued) and queues the picked songs; the upload sheet opens
// and one second later the queue starts unless it is uploading.
QCoro::Task<> doUpload(MusicCloudListStore *list);
// Queues `songs` as doUpload does once they are picked; false (with its toast) when nothing was
// queued.
bool queueSongs(const QList<SongEntity_c> &songs);
// The picker over the library's local songs (first audio source the local file); none when the
// user cancels or picks nothing.
QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectLocalSong();
// Adds songs in front of another playlist chosen by the user. This build has no playlist chooser
// yet: the toast "暂不支持添加到其他歌单" and false.
QCoro::Task<bool> appendSongsToList(QList<SongEntity_c> songs);

} // namespace MusicCloudUploadFlow
