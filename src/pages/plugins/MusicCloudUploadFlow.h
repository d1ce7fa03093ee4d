#pragma once

#include "MusicCloudListCtrl.h"
#include "MySongListItem.h"

#include <QCoroTask>
#include <optional>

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
// The local-song picker of the song lists, several songs at once, without its information
// switch; none when the user cancels or picks nothing.
QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectLocalSong();
// Adds songs in front of another playlist the user picks (the song lists' sheet).
QCoro::Task<bool> appendSongsToList(QList<SongEntity_c> songs);

} // namespace MusicCloudUploadFlow
