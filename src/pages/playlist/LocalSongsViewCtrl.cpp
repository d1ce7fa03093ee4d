/*
 * Carries out what one local songs view asks of the library: loading, playing, sorting, and
 * removing songs with or without their files. The library is reached through library(), which is
 * null once the store is gone, so the removal coroutines look it up again after a wait. Files are
 * deleted on a worker thread, while library changes, saving and toasts follow after that wait. The
 * removal paths finish alike: songs leave the library, the list is saved, then the load categories
 * are cleared.
 */
#include "LocalSongsViewCtrl.h"

#include "GlobalStore.h"
#include "LocalScanOptionsCtrl.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistStore.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QtConcurrent>

namespace {

struct FileDeletion {
    enum class Kind { Deleted, Failed, Missing } kind;
    // Filled only for Failed, with the text QFile gave.
    QString error;
};

FileDeletion deleteFile(const QString &path)
{
    // isFile() is false for a directory as well as for a path that does not exist, so both count
    // as Missing and nothing is removed.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {FileDeletion::Kind::Missing, {}};
    QFile file(path);
    if (!file.remove())
        return {FileDeletion::Kind::Failed, file.errorString()};
    return {FileDeletion::Kind::Deleted, {}};
}

// first() needs a non-empty list, so a song without audio gives an empty path, which deleteFile
// answers with Missing.
QString firstPath(const SongEntity_c &song) { return song.audio.isEmpty() ? QString() : song.audio.first().src; }

} // namespace

QString LocalSongsViewCtrl::DeleteResult::toastText() const
{
    // Missing files count as succeeded in deleteSongFiles, so 3 songs with one deleted, one
    // missing and one failed give "共3 | 2删除成功, 1删除失败".
    return QStringLiteral("共%1 | %2删除成功, %3删除失败").arg(selected).arg(succeeded).arg(failed);
}

LocalSongsViewCtrl::LocalSongsViewCtrl(PlaylistStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store ? store : (MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr))
{
}

const MyLogger &LocalSongsViewCtrl::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

PlaylistStore *LocalSongsViewCtrl::queue() const { return m_store; }

PlaylistLocalLibrary *LocalSongsViewCtrl::library() const { return m_store ? m_store->localLibrary() : nullptr; }

void LocalSongsViewCtrl::setLoading(bool on)
{
    // The signal goes out only on a real change, so repeating a value notifies nobody.
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    emit isLoadingChanged();
}

LocalScanOptionsCtrl *LocalSongsViewCtrl::makeScanOptions()
{
    auto *options = new LocalScanOptionsCtrl(library(), this);
    QQmlEngine::setObjectOwnership(options, QQmlEngine::JavaScriptOwnership);
    return options;
}

void LocalSongsViewCtrl::startTask(QCoro::Task<bool> task)
{
    myDetach(std::move(task), QStringLiteral("LocalSongsViewCtrl"), mylog());
}

// --- loading --------------------------------------------------------------------------------

QCoro::Task<bool> LocalSongsViewCtrl::loadSongs(LoadLocalSongsType_e type)
{
    PlaylistLocalLibrary *lib = library();
    if (!lib)
        co_return false;
    // Nothing is loaded for this type, so the answer is false even when the view was asked to open
    // the options.
    if (type == LoadLocalSongsType_e::ShowPopupScan) {
        if (!m_isLoading)
            emit scanOptionsRequested();
        co_return false;
    }
    if (type == LoadLocalSongsType_e::AutoScan && m_isLoading)
        co_return false;
    // The flag is raised for a rescan, for songs not yet available, or for a load already running
    // in the library. With songs available and the library idle, a cache load passes without
    // touching isLoading.
    const bool loads = type == LoadLocalSongsType_e::AutoScan || !lib->songAvailable() || lib->isLoadingLocalSongs();
    QPointer<LocalSongsViewCtrl> self(this);
    if (loads)
        setLoading(true);
    bool result = false;
    // An exception is kept until the flag is lowered and only then thrown on to the caller.
    // Otherwise a failed load would leave isLoading true and block later rescans and sorting.
    std::exception_ptr failure;
    try {
        result = co_await lib->loadSongs(type);
    } catch (...) {
        failure = std::current_exception();
    }
    // The view may be destroyed during the wait, so self is tested before a member is touched.
    if (self && loads)
        setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void LocalSongsViewCtrl::refresh()
{
    PlaylistLocalLibrary *lib = library();
    if (!lib || m_isLoading)
        return;
    if (lib->songCount() > 0)
        startTask(loadSongs(LoadLocalSongsType_e::AutoScan));
    else
        emit scanOptionsRequested();
}

// --- playing --------------------------------------------------------------------------------

QCoro::Task<bool> LocalSongsViewCtrl::playLibrary()
{
    PlaylistLocalLibrary *lib = library();
    if (!lib || lib->localSongs().song.isEmpty())
        co_return false;
    const PlaylistEntity_c &songs = lib->localSongs();
    const qsizetype n = songs.song.size();
    // The check above guarantees that n is at least 1, so index 0 exists when the mode is not
    // Rand.
    const qsizetype k = m_store->playModel() == MyPlayModel_e::Rand ? qsizetype(m_store->randomBelow(quint32(n))) : 0;
    co_return co_await m_store->play_ssong(songs, songs.song[k], false, true);
}

// --- order ----------------------------------------------------------------------------------

QCoro::Task<> LocalSongsViewCtrl::sortBy(MyLocalFileSortType_e key, MySortOrder_e order)
{
    if (PlaylistLocalLibrary *lib = library(); lib && !m_isLoading)
        co_await lib->setLocalSongSort(key, order);
}

MyQmlTask LocalSongsViewCtrl::sort(int key, int order)
{
    // The number is brought into the enum's range: -1 becomes 0 and a number above Rand becomes
    // Rand, so Rand has to stay the last value. An order other than Desc's number is taken as Asc.
    const auto type = MyLocalFileSortType_e(std::clamp(key, 0, int(MyLocalFileSortType_e::Rand)));
    return sortBy(type, order == int(MySortOrder_e::Desc) ? MySortOrder_e::Desc : MySortOrder_e::Asc);
}

// --- removing and deleting ------------------------------------------------------------------

QList<SongEntity_c> LocalSongsViewCtrl::songsAt(const QList<int> &rows) const
{
    QList<SongEntity_c> out;
    // Songs come back in the order of the rows, and a row given twice yields its song twice.
    if (PlaylistLocalLibrary *lib = library())
        for (const int row : rows)
            if (row >= 0 && row < lib->songCount())
                out << lib->localSongs().song[row];
    return out;
}

QString LocalSongsViewCtrl::deleteQuestion(const QList<SongEntity_c> &songs)
{
    QStringList lines;
    for (qsizetype i = 0; i < songs.size(); ++i)
        lines << QString::number(i + 1) + u'.' + songs[i].name;
    return QStringLiteral("这真的会彻底失去它们的！\n") + lines.join(u'\n');
}

QCoro::Task<LocalSongsViewCtrl::DeleteResult> LocalSongsViewCtrl::deleteSongFiles(QList<SongEntity_c> selected)
{
    DeleteResult result;
    result.selected = int(selected.size());
    if (needsLoadingOverlay(selected.size()))
        MyPopup::showEasyLoading(QStringLiteral("正在删除歌曲文件..."));
    // paths runs parallel to selected: a song without audio adds an empty path instead of being
    // skipped, so index i means the same song in selected, paths and done.
    QStringList paths;
    for (const SongEntity_c &song : std::as_const(selected))
        paths << firstPath(song);
    // The files go on a worker, one after the other, from the last selected to the first.
    QFuture<QList<FileDeletion>> deleting = QtConcurrent::run([paths] {
        // The list gets its full size first, so results written from the end still land at the
        // index of their path.
        QList<FileDeletion> out(paths.size());
        for (qsizetype i = paths.size() - 1; i >= 0; --i)
            out[i] = deleteFile(paths[i]);
        return out;
    });
    const QList<FileDeletion> done = co_await deleting;
    PlaylistLocalLibrary *lib = library();
    for (qsizetype i = selected.size() - 1; i >= 0; --i) {
        // A failed file keeps its song in the library; the loop goes on with the remaining songs.
        if (done[i].kind == FileDeletion::Kind::Failed) {
            mylog().severe(MyLogItem(QStringLiteral("删除歌曲文件失败"), QStringList{done[i].error, paths[i]}));
            ++result.failed;
            continue;
        }
        if (lib)
            lib->removeFirstSongByAudio(selected[i].audio);
        ++result.succeeded;
    }
    if (lib && result.succeeded > 0) {
        co_await lib->saveLocalSonglist();
        // The store may be gone after the save, so the library is fetched anew instead of using
        // lib.
        if (PlaylistLocalLibrary *still = library())
            still->clearLoadCategories();
    }
    MyPopup::showSWinToast(result.toastText());
    co_return result;
}

QCoro::Task<LocalSongsViewCtrl::DeleteOne> LocalSongsViewCtrl::deleteSongFile(SongEntity_c song)
{
    const QString path = firstPath(song);
    QFuture<FileDeletion> deleting = QtConcurrent::run([path] { return deleteFile(path); });
    const FileDeletion done = co_await deleting;
    switch (done.kind) {
    // Unlike in deleteSongFiles, a missing file ends the action here and the song stays in the
    // library.
    case FileDeletion::Kind::Missing:
        MyPopup::showSWinToast(QStringLiteral("该歌曲文件不存在"));
        co_return DeleteOne::Missing;
    case FileDeletion::Kind::Failed:
        MyPopup::showSWinToast(QStringLiteral("删除失败"));
        mylog().severe(MyLogItem(QStringLiteral("删除歌曲文件失败"), QStringList{done.error, path}));
        co_return DeleteOne::Failed;
    case FileDeletion::Kind::Deleted:
        break;
    }
    if (PlaylistLocalLibrary *lib = library()) {
        lib->removeFirstSongByAudio(song.audio);
        co_await lib->saveLocalSonglist();
        if (PlaylistLocalLibrary *still = library())
            still->clearLoadCategories();
    }
    MyPopup::showSWinToast(QStringLiteral("已删除"));
    co_return DeleteOne::Deleted;
}

QCoro::Task<> LocalSongsViewCtrl::ignoreSongs(QList<SongEntity_c> songs)
{
    PlaylistLocalLibrary *lib = library();
    if (!lib)
        co_return;
    for (qsizetype i = songs.size() - 1; i >= 0; --i) {
        // Without audio there is nothing to match in the library and no path to ignore, and
        // first() below needs an element.
        if (songs[i].audio.isEmpty())
            continue;
        lib->removeFirstSongByAudio(songs[i].audio);
        lib->addIgnorePath(songs[i].audio.first().src);
    }
    lib->saveLocalSongsConfig();
    co_await lib->saveLocalSonglist();
    if (PlaylistLocalLibrary *still = library())
        still->clearLoadCategories();
}
