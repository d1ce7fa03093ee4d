/*
 * Shows the user's cloud root folder as an editable list and writes the changes back through
 * PluginsCloud, which holds the folder itself. The constructor builds the store, then the list
 * control on top of it, and launches start() detached to fetch the first rows. Deleting and
 * editing both end in saveRows, which lets filesToSave merge the rows with the folder's present
 * files before the folder is written. The coroutines here can outlive the objects they began with,
 * so what they use after a wait is guarded by a QPointer or looked up again.
 */
#include "MusicCloudPageCtrl.h"

#include "MyPopup.h"
#include "MyTask.h"
#include "PluginsCloud.h"

#include <QPointer>

std::unique_ptr<MusicCloudListStore> MusicCloudPageCtrl::createController()
{
    MyListStoreOptions_c options;
    // The list begins as a shimmer because the rows come later; start() switches it off.
    options.isAllShimmer = true;
    options.layoutType = MyListLayoutArg_c::userDefault();
    return std::make_unique<MusicCloudListStore>(QList<MusicCloudListItem_c>(), std::move(options));
}

MusicCloudPageCtrl::MusicCloudPageCtrl(QObject *parent)
    : QObject(parent)
    , m_store(createController())
{
    MyListWidgetOptions_c<MusicCloudListItem_c> options;
    // Deletion and saving are handed to the list control as hooks, so it needs no knowledge of
    // PluginsCloud.
    options.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown(
        [this](QList<int> rows) { return removeRows(std::move(rows)); });
    options.onEditSave = MyListCtrlBtn_c<MusicCloudListStore::EditHook>::shown(
        [this](const QList<MusicCloudListItem_c> &rows, const std::optional<QList<MusicCloudListItem_c>> &backup, bool) {
            return saveRows(rows, backup);
        });
    m_list = std::make_unique<MusicCloudListCtrl>(m_store.get(), std::move(options));
    m_list->init();
    if (PluginsCloud *cloud = PluginsCloud::to()) {
        // A reload after an upload run: shown unless the user is editing the rows (the edit's
        // save keeps files that joined meanwhile).
        m_store->addWorker(connect(cloud, &PluginsCloud::rootDirReloaded, m_store.get(), [this] {
            PluginsCloud *c = PluginsCloud::to();
            if (!c || m_store->isEditing())
                return;
            // An unreadable folder gives no rows, and the ones on screen then stay.
            if (const std::optional<QList<MusicCloudListItem_c>> rows = c->rootRows())
                m_store->update_list(*rows);
        }));
    }
    myDetach(start(), QStringLiteral("music cloud page start"), PluginsCloud::mylog());
}

MusicCloudPageCtrl::~MusicCloudPageCtrl()
{
    // The list control works on a raw pointer to the store, so it has to be destroyed first.
    m_list.reset();
    m_store.reset();
}

QCoro::Task<> MusicCloudPageCtrl::start()
{
    // The page can be closed while the folder is being read; after the wait, members may be
    // touched only if this pointer is still set.
    QPointer<MusicCloudPageCtrl> self(this);
    MusicCloudListCtrl::watchPlayingFile(m_store.get());
    if (PluginsCloud *cloud = PluginsCloud::to()) {
        const std::optional<MusicCloudEntity_c> dir = co_await cloud->cloud_netGetRootDir();
        if (!self)
            co_return;
        // The reply only tells whether the read succeeded. The rows come from the plugin object,
        // fetched anew because it may have gone during the wait.
        if (dir)
            if (PluginsCloud *now = PluginsCloud::to())
                if (const std::optional<QList<MusicCloudListItem_c>> rows = now->rootRows())
                    m_store->update_list(*rows, false);
    }
    // Reached without a plugin object and after a failed read too, so the shimmer does not stay on
    // for a page that is still open.
    m_store->setIsAllShimmer(false);
}

QCoro::Task<bool> MusicCloudPageCtrl::removeRows(QList<int> ascending)
{
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud || !cloud->rootDir()) {
        MyPopup::showSWinToast(QStringLiteral("请刷新文件列表后重试"));
        co_return false;
    }
    QPointer<MusicCloudPageCtrl> self(this);
    QStringList names;
    // Indexes out of range and rows without a file add no name to the request.
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
        if (*it >= 0 && *it < m_store->count() && m_store->at(*it).file)
            names.append(m_store->at(*it).file->fileNameId);
    const bool removed = co_await cloud->cloud_netRemoveFile(names);
    if (!self || !removed)
        co_return false;
    PluginsCloud *now = PluginsCloud::to();
    // Going from the last row up keeps the remaining indexes valid. With {1, 3}, row 3 goes first
    // and row 1 is still row 1; the other way round, the old row 3 would have moved to 2.
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it) {
        if (*it < 0 || *it >= m_store->count())
            continue;
        // The size is taken off before removeAt, while the row can still be read; a row without a
        // file counts as 0.
        if (now && now->rootDir())
            now->rootDir()->size -= m_store->at(*it).file ? m_store->at(*it).file->size : 0;
        m_store->removeAt({*it});
    }
    m_store->setEditChange(true);
    co_await m_store->editSave([this](const QList<MusicCloudListItem_c> &rows,
                                      const std::optional<QList<MusicCloudListItem_c>> &backup,
                                      bool) { return saveRows(rows, backup); });
    co_return false;
}

QList<MusicCloudFileEntity_c> MusicCloudPageCtrl::filesToSave(const QList<MusicCloudListItem_c> &rows,
                                                               const std::optional<QList<MusicCloudListItem_c>> &backup,
                                                               const QList<MusicCloudFileEntity_c> &held)
{
    // Every name the edit has seen, whether its row was kept or deleted. A held file missing from
    // this set must have joined later. With held D, A, B, backup A, B and rows B, the set is A, B,
    // so D is new and the result is D, B; A stays deleted.
    QSet<QString> known;
    for (const MusicCloudListItem_c &row : rows)
        if (row.file)
            known.insert(row.file->fileNameId);
    if (backup)
        for (const MusicCloudListItem_c &row : *backup)
            if (row.file)
                known.insert(row.file->fileNameId);
    QList<MusicCloudFileEntity_c> files;
    // Files that joined the folder while the rows were edited (an upload finishing) stay in
    // front: the edit never saw them, so it cannot have removed them.
    if (backup)
        for (const MusicCloudFileEntity_c &file : held)
            if (!known.contains(file.fileNameId))
                files.append(file);
    // Without a backup the rows alone decide the result, and `held` is not consulted.
    for (const MusicCloudListItem_c &row : rows)
        if (row.file)
            files.append(*row.file);
    return files;
}

QCoro::Task<bool> MusicCloudPageCtrl::saveRows(QList<MusicCloudListItem_c> rows, std::optional<QList<MusicCloudListItem_c>> backup)
{
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud || !cloud->rootDir())
        co_return false;
    QPointer<PluginsCloud> guard(cloud);
    const QList<MusicCloudFileEntity_c> held = cloud->rootDir()->parseContentFiles().value_or(QList<MusicCloudFileEntity_c>());
    QList<MusicCloudFileEntity_c> files = filesToSave(rows, backup, held);
    // The request below takes no file list, so the folder must carry the new one before it is
    // sent.
    cloud->rootDir()->setFileList(std::move(files));
    const bool written = co_await cloud->cloud_netSetRootDir();
    // Views are told after a failed write as well, because the folder in memory has changed either
    // way. The guard covers a plugin object destroyed during the write.
    if (guard)
        guard->notifyRootDir();
    co_return written;
}
