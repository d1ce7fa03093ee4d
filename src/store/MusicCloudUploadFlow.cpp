/*
 * Takes local songs from the library through a picker sheet into the cloud upload queue. doUpload
 * drives the steps: it awaits showSelectLocalSong, passes the result to queueSongs, opens the
 * upload sheet and starts the queue a second later. The picker object lives only as long as its
 * sheet, while the queue sits in the plugin store's slot and is reused by later uploads. Because
 * the user can take any time in the picker, state read before that wait is checked again after it.
 */
#include "MusicCloudUploadFlow.h"

#include "GlobalStore.h"
#include "MusicCloudUploadController.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistStore.h"
#include "PluginsCloud.h"

#include <QPointer>
#include <QTimer>

MusicCloudLocalPick_c::MusicCloudLocalPick_c(QList<SongEntity_c> songs, QObject *parent)
    : QObject(parent)
{
    MyListStoreOptions_c options;
    options.enableAddScroll = false;
    m_store = std::make_unique<MySongListStore>(std::move(songs), std::move(options));
    // The tap handler captures this and reads m_store at tap time; the controller holding it is a
    // member, so it doesn't outlive the picker.
    MyListWidgetOptions_c<SongEntity_c> ctrl;
    // The rows are ticked, never played: edit mode from the start, without its buttons.
    ctrl.onItemTap = [this](const SongEntity_c &, int index) { m_store->toggleCheck(index); };
    ctrl.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    ctrl.onEditSave = MyListCtrlBtn_c<MySongListStore::EditHook>::hidden();
    ctrl.onEditCancel = MyListCtrlBtn_c<MySongListStore::EditHook>::hidden();
    ctrl.enableDrop = false;
    m_ctrl = std::make_unique<MyListWidgetCtrl<SongEntity_c>>(m_store.get(), std::move(ctrl));
    m_ctrl->init();
    m_store->editOpen(false);
}

MusicCloudLocalPick_c::~MusicCloudLocalPick_c()
{
    // The controller was built on the store's raw pointer, so it has to go first.
    m_ctrl.reset();
    m_store.reset();
}

QList<SongEntity_c> MusicCloudLocalPick_c::picked() const
{
    QList<int> ticked = m_store->checkIndexList();
    // Sorted so that the result follows the list and not the order of ticking: ticks on rows 4 and
    // then 1 give songs 1, 4.
    std::sort(ticked.begin(), ticked.end());
    QList<SongEntity_c> out;
    for (const int index : ticked)
        if (index >= 0 && index < m_store->count())
            out.append(m_store->at(index));
    return out;
}

QVariant MusicCloudLocalPick_c::answer() const
{
    const QList<SongEntity_c> songs = picked();
    // Nothing ticked gives an invalid QVariant, which showSelectLocalSong turns into nullopt just
    // like a cancelled sheet.
    return songs.isEmpty() ? QVariant() : QVariant::fromValue(songs);
}

QUrl MusicCloudLocalPick_c::sheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/plugins/MusicCloudLocalPickSheet.qml"));
}

namespace MusicCloudUploadFlow {

QCoro::Task<std::optional<QList<SongEntity_c>>> showSelectLocalSong()
{
    QList<SongEntity_c> songs;
    // Without a playlist store or a local library the list stays empty and the picker still opens.
    // A song whose first audio source is missing or not local is left out, even if a later source
    // is local.
    if (MyStoreRegistry::has<PlaylistStore>())
        if (PlaylistLocalLibrary *library = GlobalStore::playlist_s()->localLibrary())
            for (const SongEntity_c &song : library->localSongs().song)
                if (const std::optional<SongAudioSrc_c> first = song.tryGetAudioSrc(); first && first->info.type == MySrcType_e::Local)
                    songs.append(song);
    // Owned here while the sheet is open, since the sheet receives only a raw pointer; the local
    // must therefore stay alive across the co_await.
    auto pick = std::make_unique<MusicCloudLocalPick_c>(std::move(songs));
    MySheetOpt opt{.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheet_c::maxSize(h)); },
                   .contentProperties = {{QStringLiteral("pick"), QVariant::fromValue(static_cast<QObject *>(pick.get()))}}};
    const QVariant answer = co_await MyPopup::showBottomSheet(QVariant(MusicCloudLocalPick_c::sheetUrl()), QStringLiteral("选择本地歌曲"),
                                                              std::move(opt));
    pick.release()->deleteLater();   // the closing sheet's bindings may still read it
    // canConvert alone would also accept other types that can be converted to a song list, so the
    // exact type is required as well.
    if (!answer.canConvert<QList<SongEntity_c>>() || answer.metaType() != QMetaType::fromType<QList<SongEntity_c>>())
        co_return std::nullopt;
    const QList<SongEntity_c> picked = answer.value<QList<SongEntity_c>>();
    if (picked.isEmpty())
        co_return std::nullopt;
    co_return picked;
}

bool queueSongs(const QList<SongEntity_c> &songs)
{
    PluginsCloud *cloud = PluginsCloud::to();
    // Repeats doUpload's check because the root folder may have gone while the picker was open.
    if (!cloud || !cloud->rootDir()) {
        MyPopup::showSWinToast(QStringLiteral("还未成功加载目录"));
        return false;
    }
    std::shared_ptr<MusicCloudUploadController_c> queue = cloud->uploadController();
    // Remembers whether this call created the queue: only then is it released on failure and
    // initialised at the end. A queue that was already in the slot stays there with its songs.
    const bool isNew = !queue;
    if (isNew) {
        queue = MusicCloudUploadController_c::createForRootDir();
        cloud->setUploadController(queue);
    }
    queue->cloudFileMap.clear();
    const std::optional<QList<MusicCloudFileEntity_c>> files = cloud->rootDir()->parseContentFiles();
    if (!files) {
        MyPopup::showSWinToast(QStringLiteral("文件列表获取失败"));
        if (isNew)
            cloud->releaseUploadController(queue.get());
        return false;
    }
    // The folder's current file names go in before the songs are added, replacing those from an
    // earlier call.
    for (const MusicCloudFileEntity_c &file : *files)
        queue->cloudFileMap.insert(file.fileNameId);
    queue->addUploadSongList(songs);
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
    // The plugin store can be destroyed during the co_await, so the plain pointer must not be used
    // after it.
    QPointer<PluginsCloud> guard(cloud);
    const std::optional<QList<SongEntity_c>> songs = co_await showSelectLocalSong();
    if (!guard || !songs || songs->isEmpty())
        co_return;
    MyPopup::showEasyLoading(QStringLiteral("正在分析..."));
    if (!queueSongs(*songs))
        co_return;   // its toast took the loading indicator's place
    MyPopup::closeEasy();
    // Not awaited, so the timer below is set right away and not once the sheet has closed.
    myDetach(guard->showUploadList(), QStringLiteral("showUploadList"), PluginsCloud::mylog());
    // With guard as context the timer is dropped if the store dies first. The queue is fetched
    // again when it fires, as the slot may have been emptied or refilled in that second, and a
    // queue already uploading is not started twice.
    QTimer::singleShot(1000, guard, [guard] {
        if (!guard)
            return;
        const std::shared_ptr<MusicCloudUploadController_c> queue = guard->uploadController();
        if (queue && queue->uploadState() != MusicCloudUploadState_e::Uploading)
            queue->start();
    });
}

QCoro::Task<bool> appendSongsToList(QList<SongEntity_c> songs)
{
    Q_UNUSED(songs);
    MyPopup::showSWinToast(QStringLiteral("暂不支持添加到其他歌单"));
    co_return false;
}

} // namespace MusicCloudUploadFlow
