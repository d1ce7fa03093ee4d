/*
 * Takes local songs from the picker into the cloud's upload queue and starts the upload. doUpload
 * leads: it has the user pick songs, passes them to queueSongs, opens the upload sheet and starts
 * the queue a moment later. The queue is shared through the slot in PluginsCloud, so a second
 * round of picking adds to the queue already there. A loaded root folder is required, since its
 * file names are given to the queue.
 */
#include "MusicCloudUploadFlow.h"

#include "GlobalStore.h"
#include "MusicCloudUploadController.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PluginsCloud.h"
#include "SongBottomSheet.h"

#include <QPointer>
#include <QTimer>

namespace MusicCloudUploadFlow {

QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectLocalSong()
{
    SongSelectOptions_c options;
    options.multiple = true;
    options.enableCheckLoadInfo = false;
    std::optional<QList<SongEntity_c>> picked = co_await SongBottomSheet::showSelectLocalSong(std::move(options));
    // An empty choice is turned into none, so callers have one case for "nothing to do".
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    co_return picked;
}

bool queueSongs(const QList<SongEntity_c> &songs)
{
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud || !cloud->rootDir()) {
        MyPopup::showSWinToast(QStringLiteral("还未成功加载目录"));
        return false;
    }
    std::shared_ptr<MusicCloudUploadController_c> queue = cloud->uploadController();
    // Remembered because only a queue made by this call is released on failure or set up with
    // initDo; one found in the slot stays there.
    const bool isNew = !queue;
    if (isNew) {
        queue = MusicCloudUploadController_c::createForRootDir();
        cloud->setUploadController(queue);
    }
    // Filled anew on each call, so names of files since removed from the folder do not linger.
    queue->cloudFileMap.clear();
    const std::optional<QList<MusicCloudFileEntity_c>> files = cloud->rootDir()->parseContentFiles();
    if (!files) {
        MyPopup::showSWinToast(QStringLiteral("文件列表获取失败"));
        if (isNew)
            cloud->releaseUploadController(queue.get());
        return false;
    }
    for (const MusicCloudFileEntity_c &file : *files)
        queue->cloudFileMap.insert(file.fileNameId);
    queue->addUploadSongList(songs);
    // Runs once per queue, after its first songs have been added.
    if (isNew)
        queue->initDo();
    return true;
}

QCoro::Task<> doUpload(MusicCloudListStore *list)
{
    Q_UNUSED(list);   // the reloaded folder reaches every open list (PluginsCloud::rootDirReloaded)
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud || !cloud->rootDir()) {
        MyPopup::showSWinToast(QStringLiteral("还未成功加载目录"));
        co_return;
    }
    // The picker can stay open for long, and the plugin object may be gone when it returns.
    QPointer<PluginsCloud> guard(cloud);
    const std::optional<QList<SongEntity_c>> songs = co_await showSelectLocalSong();
    if (!guard || !songs || songs->isEmpty())
        co_return;
    MyPopup::showEasyLoading(QStringLiteral("正在分析..."));
    if (!queueSongs(*songs))
        co_return;   // its toast took the loading indicator's place
    MyPopup::closeEasy();
    guard->showUploadList();
    QTimer::singleShot(1000, guard, [guard] {
        if (!guard)
            return;
        // Looked up when the timer fires, as the slot may have been emptied or given another queue
        // within that second.
        const std::shared_ptr<MusicCloudUploadController_c> queue = guard->uploadController();
        if (queue && queue->uploadState() != MusicCloudUploadState_e::Uploading)
            queue->start();
    });
}

QCoro::Task<bool> appendSongsToList(QList<SongEntity_c> songs)
{
    co_return co_await SongBottomSheet::showAppendSongToList(std::move(songs));
}

} // namespace MusicCloudUploadFlow
