/*
 * Builds and caches one store and one list per playlist group and wires the group's differences
 * into the list's options. Calls with a plain number pass through groupOf(), which turns it into a
 * group or stops the call; the group then picks its place in the two arrays through slot().
 * storeOf() comes first in each path, since the list, the refill, the reload and the creation all
 * work on that one cached store. Tasks that wait for the database or the service check afterwards
 * that the store still exists before they fill it.
 */
#include "PlaylistManager.h"

#include "GlobalStore.h"
#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistRoutes.h"
#include "PlaylistStore.h"

namespace {

// The enum's value is the array index, so each group must stay within 0 to 2, the bounds of
// m_stores and m_details.
int slot(PlayListContentType_e group) { return int(group); }

// toEnum() counts from 1 while callers count from 0: number 0 asks for toEnum(1). An empty answer
// means no such group, and callers then do nothing or return null.
std::optional<PlayListContentType_e> groupOf(int number) { return PlayListContentType_c::toEnum(number + 1); }

} // namespace

PlaylistManager *PlaylistManager::instance()
{
    // Held by pointer and not deleted, so no destructor runs at exit and the stores and lists
    // parented to it stay for the whole run.
    static PlaylistManager *one = new PlaylistManager();
    return one;
}

MyPlaylistListStore *PlaylistManager::storeOf(PlayListContentType_e group)
{
    // A reference to the array element, so the assignment below fills the cache and the next call
    // finds the store made here.
    MyPlaylistListStore *&store = m_stores[slot(group)];
    if (!store) {
        MyListStoreOptions_c options;
        options.layoutType = MyListLayoutArg_c::userDefault();
        options.onInitFun = [](MyListBaseStore *s) { PlayListsDetail::initControllerWorker(s); };
        // The manager is the parent, which keeps the store alive for the lambdas in makeDetail()
        // that hold it as a plain pointer.
        store = new MyPlaylistListStore(PlayListsDetail::groupLists(group), std::move(options), this);
    }
    return store;
}

PlayListsDetail *PlaylistManager::detailOf(PlayListContentType_e group)
{
    PlayListsDetail *&detail = m_details[slot(group)];
    if (!detail)
        detail = makeDetail(group);
    return detail;
}

PlayListsDetail *PlaylistManager::makeDetail(PlayListContentType_e group)
{
    using Remove = std::function<QCoro::Task<bool>(QList<int>)>;
    using Edit = MyPlaylistListStore::EditHook;
    MyPlaylistListStore *store = storeOf(group);
    PlayListsDetail::Options o;
    o.key = group == PlayListContentType_e::Local ? QStringLiteral("Local")
            : group == PlayListContentType_e::Mine ? QStringLiteral("Mine")
                                                   : QStringLiteral("Star");
    o.onRemoveDo = MyListCtrlBtn_c<Remove>::shown([group, store](QList<int> indices) {
        return PlayListsDetail::playlist_onRemoveTap(group, store, std::move(indices));
    });
    o.onEditSave = MyListCtrlBtn_c<Edit>::shown(
        [group](const QList<PlaylistEntity_c> &items, const std::optional<QList<PlaylistEntity_c>> &, bool) {
            return PlayListsDetail::playlist_onEditSave(group, items);
        });
    QPointer<PlaylistManager> self(this);
    o.onMenuTap = [self, group](MyListCtrlBase::MenuRows rows, bool editing) -> QCoro::Task<std::optional<MyListCtrlBase::MenuRows>> {
        // With the manager gone the kit's own rows go back unchanged, so the menu still has its
        // basic entries.
        if (!self)
            co_return rows;
        co_return self->menuRows(group, std::move(rows), editing);
    };
    if (group != PlayListContentType_e::Star) {
        // One row's removal takes the same path as the checked ones, as a list with a single
        // index.
        o.onItemRemoveDo = [group](MyPlaylistListStore *s, PlaylistEntity_c, int index) {
            return PlayListsDetail::playlist_onRemoveTap(group, s, {index});
        };
        o.onAddListTap = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::shown(
            [group, store] { return PlayListsDetail::createdPlaylist_onAddTap(store, group); });
    } else {
        o.onAddListTap = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
        o.removeTipTitle = QStringLiteral("取消收藏");
    }
    if (group == PlayListContentType_e::Mine) {
        o.onItemEdit = MyListCtrlBtn_c<PlayListsDetail::ItemEditFn>::shown(&PlayListsDetail::createdPlaylist_onItemEdit);
    } else if (group == PlayListContentType_e::Local) {
        QPointer<MyPlaylistListStore> guard(store);
        o.onItemEdit = MyListCtrlBtn_c<PlayListsDetail::ItemEditFn>::shown([guard](PlaylistEntity_c playlist, int) -> QCoro::Task<bool> {
            QCoro::Task<std::optional<PlaylistEntity_c>> editing = PlaylistRoutes::editList(std::move(playlist));
            const std::optional<PlaylistEntity_c> edited = co_await std::move(editing);
            // No edited playlist came back, so the lists are not read again and the answer is
            // false.
            if (!edited)
                co_return false;
            if (PlaylistStore *q = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr) {
                QList<PlaylistEntity_c> lists = co_await q->localDB_getList();
                // Tested only now, after the second await, because the store could go while the
                // database is being read. The edit still counts as done without it.
                if (guard)
                    guard->update_list(std::move(lists));
            }
            co_return true;
        });
    }
    auto *detail = new PlayListsDetail(store, std::move(o), this);
    detail->init();
    return detail;
}

QObject *PlaylistManager::listOf(int group)
{
    const std::optional<PlayListContentType_e> g = groupOf(group);
    if (!g)
        return nullptr;
    // Refilling before detailOf() means that a list built on this first call starts over a store
    // that already holds its playlists.
    sync(group);
    return detailOf(*g);
}

void PlaylistManager::sync(int group)
{
    if (const std::optional<PlayListContentType_e> g = groupOf(group))
        storeOf(*g)->update_list(PlayListsDetail::groupLists(*g), false);
}

MyListCtrlBase::MenuRows PlaylistManager::menuRows(PlayListContentType_e group, MyListCtrlBase::MenuRows kitRows, bool editing)
{
    MyListCtrlBase::MenuRows rows;
    if (!editing) {
        MyListMenuRow_c reloadRow{.id = QStringLiteral("reload"), .title = QStringLiteral("刷新"), .svgName = QStringLiteral("reload"),
                                  .emphasis = true};
        QPointer<PlaylistManager> self(this);
        reloadRow.onTap = [self, group] {
            MyListUi::instance()->closeMenu();
            if (self)
                myDetach(self->reload(group), QStringLiteral("刷新"), PlayListsDetail::mylog());
        };
        rows << reloadRow;
    }
    rows << kitRows;
    return rows;
}

QCoro::Task<bool> PlaylistManager::reload(PlayListContentType_e group)
{
    // Held as a QPointer because the tasks below suspend, and the Local case writes to the store
    // after its wait.
    QPointer<MyPlaylistListStore> store = storeOf(group);
    bool ok = false;
    switch (group) {
    case PlayListContentType_e::Local: {
        PlaylistStore *q = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
        // Without a play queue there is no database to read: the answer is false and no toast
        // appears.
        if (!q)
            co_return false;
        QList<PlaylistEntity_c> lists = co_await q->localDB_getList();
        if (store)
            store->update_list(std::move(lists));
        // Reading counts as success whatever it returns, so an empty result also empties the list
        // and is reported as refreshed.
        ok = true;
        break;
    }
    case PlayListContentType_e::Mine: {
        QCoro::Task<bool> loading = PlayListsDetail::createdPlaylist_onReflush(store);
        ok = co_await std::move(loading);
        break;
    }
    case PlayListContentType_e::Star: {
        QCoro::Task<bool> loading = PlayListsDetail::starPlaylist_onReflush(store);
        ok = co_await std::move(loading);
        break;
    }
    }
    // A failed load only answers false; this method shows no message for it.
    if (ok)
        MyListUi::instance()->toast(QStringLiteral("已刷新"));
    co_return ok;
}

void PlaylistManager::createIn(int group)
{
    // Works on the cached store alone, so a playlist can be created before the group's list has
    // been built.
    if (const std::optional<PlayListContentType_e> g = groupOf(group))
        myDetach(PlayListsDetail::createdPlaylist_onAddTap(storeOf(*g), *g), QStringLiteral("create a playlist"),
                 PlayListsDetail::mylog());
}
