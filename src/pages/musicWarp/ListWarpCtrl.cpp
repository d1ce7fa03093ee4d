#include "ListWarpCtrl.h"

#include "GlobalStore.h"
#include "ListWarp.h"
#include "MyTask.h"
#include "PlaylistStore.h"

namespace {

PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

MyListWidgetOptions_c<SongEntity_c> queueOptions()
{
    MyListWidgetOptions_c<SongEntity_c> o;
    o.removeTipTitle = ListWarpCtrl::removeTitle;
    return o;
}

} // namespace

ListWarpCtrl::ListWarpCtrl(QObject *parent) : MyListWidgetCtrl<SongEntity_c>(ListWarp::controller(), queueOptions(), parent) {}

ListWarpCtrl::TestFn ListWarpCtrl::selectedFun()
{
    return [](const SongEntity_c &song, int) {
        const PlaylistStore *q = queue();
        return q && song.sid == q->ssong().sid;
    };
}

ListWarpCtrl::ItemFn ListWarpCtrl::onItemTapFun()
{
    return [](const SongEntity_c &song, int) {
        if (PlaylistStore *q = queue())
            myDetach(q->play_ssong(q->slist(), song, false), QStringLiteral("play a song of the queue"), PlaylistStore::mylog());
    };
}

ListWarpCtrl::CtrlBtn<std::function<void()>> ListWarpCtrl::onPositionTapFun()
{
    return CtrlBtn<std::function<void()>>::shown([] { ListWarp::instance()->scrollToPlaying(); });
}

ListWarpCtrl::TipFn ListWarpCtrl::onRemoveDoItemTipFun()
{
    return [](const SongEntity_c &song, int) { return song.name; };
}

ListWarpCtrl::CtrlBtn<ListWarpCtrl::RemoveFn> ListWarpCtrl::onRemoveDoFun()
{
    return CtrlBtn<RemoveFn>::shown([](QList<int> rows) { return ListWarp::removeRows(std::move(rows)); });
}

ListWarpCtrl::CtrlBtn<ListWarpCtrl::EditFn> ListWarpCtrl::onEditSaveFun()
{
    return CtrlBtn<EditFn>::shown(
        [](const QList<SongEntity_c> &list, const std::optional<QList<SongEntity_c>> &, bool) { return ListWarp::saveEdit(list); });
}
