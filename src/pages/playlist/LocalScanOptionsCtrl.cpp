/*
 * Holds the choices of a scan sheet and passes them to the local library. Path edits go through
 * edit(), which writes and saves them at once, while the size, find type and digest choices wait
 * in members until scan() hands them over. The library and the view are held by guarded pointers,
 * as either may go away while the sheet or a scan is still running. scan() closes the sheet first
 * and from then on works only with local copies.
 */
#include "LocalScanOptionsCtrl.h"

#include "GlobalStore.h"
#include "LocalSongsViewCtrl.h"
#include "MyUrl_e.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistLocalLibrary.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

LocalScanOptionsCtrl::LocalScanOptionsCtrl(PlaylistLocalLibrary *library, LocalSongsViewCtrl *view, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_view(view)
{
    if (library) {
        const MyLocalFileConfig_c &config = library->localSongsConfig();
        // The configuration keeps a number but the sheet a switch: any limit above 0 turns it on,
        // 0 turns it off.
        limitSizeOn = config.limitSize > 0;
        findType = config.findType;
        hashType = config.calcHashType;
        connect(library, &PlaylistLocalLibrary::configChanged, this, &LocalScanOptionsCtrl::pathsChanged);
    }
}

void LocalScanOptionsCtrl::setFindTypeInt(int v)
{
    // A value other than FastBySystem falls back to BySoft, so an unknown number from QML cannot
    // become an invalid enum value.
    findType = v == int(MyLocalFileFindType_e::FastBySystem) ? MyLocalFileFindType_e::FastBySystem
                                                             : MyLocalFileFindType_e::BySoft;
    emit optionsChanged();
}

void LocalScanOptionsCtrl::setHashTypeInt(int v)
{
    // Clamped before the cast: 5 becomes 2 and -1 becomes 0.
    hashType = SongHashCalcType_e(std::clamp(v, 0, 2));
    emit optionsChanged();
}

QStringList LocalScanOptionsCtrl::paths() const { return m_library ? m_library->scanPaths() : QStringList(); }
QStringList LocalScanOptionsCtrl::ignorePaths() const { return m_library ? m_library->ignorePaths() : QStringList(); }

QString LocalScanOptionsCtrl::ignoreCountText() const
{
    return QStringLiteral("忽略的位置（%1）").arg(ignorePaths().size());
}

QStringList LocalScanOptionsCtrl::withoutRows(QStringList list, QList<int> rows)
{
    // Removing from the highest row down keeps the remaining row numbers valid, and dropping
    // duplicates keeps one row from costing two entries. For a list a, b, c, d and rows 1, 3, 1
    // the rows become 3, 1, and a, c is left.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : std::as_const(rows))
        if (row >= 0 && row < list.size())
            list.removeAt(row);
    return list;
}

// Reads the current list from the library, applies the change and writes the outcome back, so an
// edit builds on the latest state rather than on a copy held by the sheet. The change runs before
// this returns, which is what lets the callers capture their arguments by reference.
void LocalScanOptionsCtrl::edit(List which, const std::function<QStringList(QStringList)> &change)
{
    if (!m_library)
        return;
    if (which == List::Scan)
        m_library->setScanPaths(change(m_library->scanPaths()));
    else
        m_library->setIgnorePaths(change(m_library->ignorePaths()));
    m_library->saveLocalSongsConfig();
}

void LocalScanOptionsCtrl::addPath(const QString &path)
{
    if (!path.isEmpty())
        edit(List::Scan, [&path](QStringList list) { return list.prepend(path), list; });
}

void LocalScanOptionsCtrl::removePaths(QList<int> rows)
{
    edit(List::Scan, [&rows](QStringList list) { return withoutRows(std::move(list), rows); });
}

void LocalScanOptionsCtrl::addIgnorePath(const QString &path)
{
    if (!path.isEmpty())
        edit(List::Ignore, [&path](QStringList list) { return list.prepend(path), list; });
}

void LocalScanOptionsCtrl::removeIgnorePaths(QList<int> rows)
{
    edit(List::Ignore, [&rows](QStringList list) { return withoutRows(std::move(list), rows); });
}

void LocalScanOptionsCtrl::setIgnorePaths(const QStringList &paths)
{
    if (!m_library)
        return;
    m_library->setIgnorePaths(paths);
    m_library->saveLocalSongsConfig();
}

QString LocalScanOptionsCtrl::checkTypedFolder(const QString &text)
{
    // Surrounding blanks are ignored in both checks, so a text of spaces counts as empty.
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入文件夹路径");
    if (!QFileInfo(text.trimmed()).isDir())
        return QStringLiteral("该文件夹不存在");
    return {};
}

QString LocalScanOptionsCtrl::dialogFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The reported music location may name a folder that does not exist, hence the check on disk.
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QCoro::Task<bool> LocalScanOptionsCtrl::pickFolder(bool ignored)
{
    QPointer<LocalScanOptionsCtrl> self(this);
    std::optional<QString> picked;
    const QString startIn = dialogFolder();
    if (picker) {
        QCoro::Task<std::optional<QString>> picking = picker(startIn);
        picked = co_await std::move(picking);
    } else if (MyStoreRegistry::has<GlobalStore>()) {
        QCoro::Task<std::optional<QString>> picking = GlobalStore::global_s()->pickDirectory(startIn);
        picked = co_await std::move(picking);
    }
    // Picked stays unset when there is neither a picker nor a global store, and that counts as
    // nothing picked. The sheet may also be gone by the time the dialog answers, so it is checked
    // before a path is added.
    if (!self || !picked || picked->isEmpty())
        co_return false;
    if (ignored)
        addIgnorePath(*picked);
    else
        addPath(*picked);
    co_return true;
}

QString LocalScanOptionsCtrl::helpUrl()
{
    return MyUrl_e::myUrl_referer + QStringLiteral("help/localSongs");
}

void LocalScanOptionsCtrl::close()
{
    // A scan closes the sheet itself, so the view may call this again; the flag limits saving and
    // the closed signal to the first call.
    if (m_closed)
        return;
    m_closed = true;
    if (m_library)
        m_library->saveLocalSongsConfig();
    emit closed();
}

QCoro::Task<bool> LocalScanOptionsCtrl::scan()
{
    QPointer<PlaylistLocalLibrary> lib = m_library;
    QPointer<LocalSongsViewCtrl> view = m_view;
    if (!lib)
        co_return false;
    if (view)
        view->setLoading(true);
    lib->setTipString(MyViewStr_e::tip_loading_localSongs());
    // Has to come before close(), whose save then includes these options.
    lib->setScanOptions(limitSizeOn, findType, hashType);
    // Taken before close(), because a receiver of closed may destroy this object; no member is
    // used after that call.
    const SongHashCalcType_e hash = hashType;
    const bool increment = incrementScan;
    close();

    const PlaylistLocalLibrary::OnSuccess progress = [lib](qsizetype position, qsizetype total) {
        if (lib)
            lib->setTipString(QStringLiteral("正在计算摘要（%1/%2）...").arg(position).arg(total));
    };
    bool result = false;
    std::exception_ptr failure;
    try {
        // (Made in a statement of its own: GCC 12 destroys a lambda made inside a co_await
        // expression twice.)
        QCoro::Task<bool> loading = lib->load_localSongs(hash, true, false, true, increment, {}, progress);
        result = co_await std::move(loading);
    } catch (...) {
        // The exception is kept until the tip and the loading flag are reset, then thrown on to
        // the caller. As result is still false, the failure tip is shown in this case too.
        failure = std::current_exception();
    }
    if (lib) {
        lib->setTipString(QString());
        lib->showTip(result ? MyViewStr_e::tip_loadSucc_localSongs() : MyViewStr_e::tip_loadError_localSongs());
    }
    if (view)
        view->setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void LocalScanOptionsCtrl::startScan()
{
    myDetach(scan(), QStringLiteral("LocalScanOptionsCtrl.scan"), PlaylistLocalLibrary::mylog());
}
