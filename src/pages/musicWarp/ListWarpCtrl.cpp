/*
 * Configures the general playlist song list for the play queue by filling an options struct whose
 * callbacks lead back to ListWarp's static functions.
 */
#include "ListWarpCtrl.h"

#include "ListWarp.h"

namespace {

PlaylistSongsOptions_c queueOptions()
{
    PlaylistSongsOptions_c o;
    o.enableMenuEdit_sort = true;
    o.enable_addToOther = true;
    o.enable_addToPlaylist = false;
    o.removeTipTitle = ListWarpCtrl::removeTitle;
    o.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown(
        [](QList<int> rows) { return ListWarp::removeRows(std::move(rows)); });
    // The store is the list the row was chosen in, possibly a search result, so it is passed on
    // for removeOneRow to compare with the queue's own list.
    o.onItemRemoveDo = [](MySongListStore *store, SongEntity_c, int index) -> QCoro::Task<bool> {
        co_return ListWarp::removeOneRow(store, index);
    };
    // Only the new list is used, since saveEdit replaces the queue's songs as a whole.
    o.onEditSave = MyListCtrlBtn_c<MySongListStore::EditHook>::shown(
        [](const QList<SongEntity_c> &list, const std::optional<QList<SongEntity_c>> &, bool) { return ListWarp::saveEdit(list); });
    o.onItemEdit = MyListCtrlBtn_c<PlaylistSongsOptions_c::ItemEditFn>::hidden();
    return o;
}

} // namespace

ListWarpCtrl::ListWarpCtrl(QObject *parent) : PlaylistSongs(ListWarp::controller(), ListWarp::queuePlaylist(), queueOptions(), parent) {}
