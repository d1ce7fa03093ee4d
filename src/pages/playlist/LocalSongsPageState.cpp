/*
 * Keeps which view of the local songs is shown and turns the library's category indexes into
 * groups and trees for it. A view change goes through switchTo(), which also stores it, and
 * initContentType() replays the stored choice through the same path once the library is ready.
 * Grouped views take their data from groups() by way of categoryRoot(). The ignore action changes
 * the library and the index together, saves, and then drops the indexes. The library is reached
 * through the store on demand, so it can be null at any call.
 */
#include "LocalSongsPageState.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyNextSignal.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistStore.h"


LocalSongsPageState::LocalSongsPageState(PlaylistStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store ? store : (MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr))
{
}

PlaylistLocalLibrary *LocalSongsPageState::library() const { return m_store ? m_store->localLibrary() : nullptr; }

// The inverse of toCode(): codes start at 1 and the enum at 0, so 3 gives Aritsts, while 0 or 5
// gives no view.
std::optional<LocalSongsPageState::ShowType> LocalSongsPageState::toEnum(qint64 code)
{
    switch (code) {
    case 1: return ShowType::Songs;
    case 2: return ShowType::Folders;
    case 3: return ShowType::Aritsts;
    case 4: return ShowType::Album;
    default: return std::nullopt;
    }
}

QCoro::Task<> LocalSongsPageState::initContentType()
{
    QPointer<LocalSongsPageState> self(this);
    for (;;) {
        // Looked up on each pass, since the store may have gone during the wait. A wake-up only
        // means that loading changed, so both conditions are tested afresh.
        PlaylistLocalLibrary *lib = library();
        if (!lib)
            co_return;
        if (lib->songAvailable() && !lib->isLoadingLocalSongs())
            break;
        // A load starts or ends: look again.
        MyNextSignal next(lib, &PlaylistLocalLibrary::loadingChanged);
        co_await next.wait();
        if (!self)
            co_return;
    }
    const QList<qint64> ids{kIdShowType};
    const QList<std::optional<QString>> values = co_await GlobalStore::database_s()->singletion->getValues(ids);
    // value(0) yields an unset optional for an empty list as well as for a missing setting, so
    // both leave the default view.
    if (!self || !values.value(0))
        co_return;
    bool ok = false;
    const qint64 code = values.value(0)->toLongLong(&ok);
    const std::optional<ShowType> type = ok ? toEnum(code) : std::nullopt;
    // A stored "3" becomes Aritsts and is passed on as 2, the enum's number rather than the code.
    // Through clickTo() a load that began during the database read still refuses the switch.
    if (type && *type != ShowType::Songs)
        clickTo(int(*type));
}

void LocalSongsPageState::startInitContentType()
{
    myDetach(initContentType(), QStringLiteral("LocalSongsPage.initContentType"));
}

bool LocalSongsPageState::switchTo(ShowType type)
{
    m_showType = type;
    emit showTypeChanged();
    // The view has already changed by now; the write runs detached and stores the code, for
    // example "2" for Folders.
    myDetach(GlobalStore::setSettingValue(kIdShowType, QString::number(toCode(type))), QStringLiteral("LocalSongsPage"));
    return true;
}

void LocalSongsPageState::clickToSongs() { switchTo(ShowType::Songs); }

bool LocalSongsPageState::clickTo(int typeInt)
{
    // Numbers outside the enum are pulled to its ends: -1 shows Songs and 9 shows Album.
    const ShowType type = ShowType(std::clamp(typeInt, 0, 3));
    if (type == ShowType::Songs) {
        clickToSongs();
        return false;
    }
    PlaylistLocalLibrary *lib = library();
    // Tested before the check for the current view, so tapping the tab already shown also brings
    // the toast during a load.
    if (lib && lib->isLoadingLocalSongs()) {
        MyPopup::showSWinToast(QStringLiteral("请等待扫描本地歌曲完成..."));
        return false;
    }
    if (m_showType == type)
        return false;
    return switchTo(type);
}

// The result points into the library and lives only as long as it does; after a suspension the
// library must be checked before the pointer is used again. Null stands for the song view or a
// missing library.
MySongsCategory_c *LocalSongsPageState::categoryOf(ShowType type) const
{
    PlaylistLocalLibrary *lib = library();
    if (!lib)
        return nullptr;
    switch (type) {
    case ShowType::Folders: return &lib->localSongsFloders;
    case ShowType::Aritsts: return &lib->localSongsArtists;
    case ShowType::Album: return &lib->localSongsAlbums;
    case ShowType::Songs: return nullptr;
    }
    return nullptr;
}

QCoro::Task<QList<LocalSongGroup_c>> LocalSongsPageState::groups(ShowType type)
{
    QPointer<LocalSongsPageState> self(this);
    MySongsCategory_c *category = categoryOf(type);
    if (!category)
        co_return QList<LocalSongGroup_c>();
    if (!category->isLoaded())
        co_await category->loadFloders(library()->localSongs().song);
    // Fetched after the possible wait, during which the page or the library may have gone; the
    // category pointer is used again only once both are known to exist.
    PlaylistLocalLibrary *lib = library();
    QList<LocalSongGroup_c> out;
    if (!self || !lib)
        co_return out;
    for (const QString &key : category->keys()) {
        LocalSongGroup_c group;
        group.key = key;
        // For "/music/rock" the last separator is at 6, so the name starts at 7 and is "rock". A
        // key without a separator gives -1 + 1 = 0 and is kept whole.
        group.name = type == ShowType::Folders ? key.mid(std::max(key.lastIndexOf(u'/'), key.lastIndexOf(u'\\')) + 1) : key;
        // An id in the index with no song in the library is skipped, and a group left with no
        // songs gets no row.
        for (const qint64 sid : category->sidsOf(key))
            if (const qsizetype i = lib->indexOfSid(sid); i >= 0)
                group.songs << lib->localSongs().song[i];
        if (!group.songs.isEmpty())
            out << std::move(group);
    }
    co_return out;
}

MyDirEntity_c LocalSongsPageState::groupTree(const QList<LocalSongGroup_c> &groups)
{
    MyDirEntity_c root;
    QList<MyDirEntity_c> folders;
    folders.reserve(groups.size());
    for (const LocalSongGroup_c &group : groups) {
        MyDirEntity_c folder(group.key, group.name, MyDirType_e::Dir);
        QList<MyDirEntity_c> files;
        files.reserve(group.songs.size());
        for (const SongEntity_c &song : group.songs) {
            // A song without audio still gets its row, with an empty path.
            MyDirEntity_c file(song.audio.isEmpty() ? QString() : song.audio.first().src, song.name, MyDirType_e::File);
            file.setSong(song);
            files << std::move(file);
        }
        folder.setChildren(std::move(files));
        folder.setSongs(group.songs);
        folders << std::move(folder);
    }
    root.setChildren(std::move(folders));
    return root;
}

QCoro::Task<MyDirEntity_c> LocalSongsPageState::categoryRoot(ShowType type)
{
    QCoro::Task<QList<LocalSongGroup_c>> grouping = groups(type);
    const QList<LocalSongGroup_c> found = co_await std::move(grouping);
    co_return groupTree(found);
}

MyQmlTask LocalSongsPageState::initCategorayRoot(int type)
{
    // The guard and the type are parameters, not captures: a coroutine copies its parameters into
    // its frame, whereas captures would be destroyed with this temporary lambda while the task is
    // still suspended.
    return [](QPointer<LocalSongsPageState> self, ShowType t) -> QCoro::Task<QVariant> {
        if (!self)
            co_return QVariant();
        QCoro::Task<MyDirEntity_c> building = self->categoryRoot(t);
        const MyDirEntity_c root = co_await std::move(building);
        co_return QVariant::fromValue(root);
    }(QPointer<LocalSongsPageState>(this), ShowType(std::clamp(type, 0, 3)));
}

QCoro::Task<> LocalSongsPageState::ignoreEntries(ShowType type, QString shownKey, QList<LocalSongEntry_c> entries)
{
    PlaylistLocalLibrary *lib = library();
    MySongsCategory_c *category = categoryOf(type);
    if (!lib || !category)
        co_return;
    // Decides what is ignored. In the folder view one entry path is added per checked entry, so a
    // folder of ten songs adds one path; in the others each song adds its own file.
    const bool byPath = type != ShowType::Folders;
    // Takes the song out of the library and out of the index under the same key, so the two stay
    // in agreement. The song comes from the entries, which this task owns, so the reference
    // outlasts the removal.
    const auto leave = [&](const SongEntity_c &song, const QString &key) {
        if (byPath && !song.audio.isEmpty())
            lib->addIgnorePath(song.audio.first().src);
        lib->removeFirstSongByAudio(song.audio);
        category->removeSong(song.sid, key);
    };
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const LocalSongEntry_c &entry = entries[i];
        if (entry.song) {
            // A single song is filed under the group on display, while the songs of a checked
            // group are filed under that entry's own path.
            leave(*entry.song, shownKey);
        } else {
            for (qsizetype k = entry.songs.size() - 1; k >= 0; --k)
                leave(entry.songs[k], entry.path);
        }
        if (!byPath && !entry.path.isEmpty())
            lib->addIgnorePath(entry.path);
    }
    lib->saveLocalSongsConfig();
    // The library may be destroyed during the save, so it is checked before its indexes are
    // dropped; the page itself is not used after the wait.
    QPointer<PlaylistLocalLibrary> guard(lib);
    co_await lib->saveLocalSonglist();
    if (guard)
        guard->clearLoadCategories();
}

PlaylistEntity_c LocalSongsPageState::groupPlaylist(const QList<SongEntity_c> &songs)
{
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::tempLocalPid;
    list.type = 101;
    list.access = 200;
    list.state = 200;
    list.setSongs(songs);
    return list;
}

QCoro::Task<bool> LocalSongsPageState::playInGroup(QList<SongEntity_c> songs, SongEntity_c song)
{
    // Without a store nothing can play, and the caller gets false.
    if (!m_store)
        co_return false;
    co_return co_await m_store->play_ssong(groupPlaylist(songs), std::move(song), true, false);
}
