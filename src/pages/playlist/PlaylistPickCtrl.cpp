/*
 * Lets the user pick one playlist from two tabs, each with its own store and a list built on first
 * use. list() refills the current tab's store and returns its list; a tap on a row or on the
 * favourites ends in choose(), which records the playlist and asks for closing. The choice is only
 * kept here, for the owner to act on.
 */
#include "PlaylistPickCtrl.h"

#include "GlobalStore.h"
#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "PlaylistUserLists.h"

namespace {

MyPlaylistListStore *makeStore(QObject *parent)
{
    // The store starts empty; sync() fills it when its tab is shown.
    MyListStoreOptions_c options;
    options.layoutType = MyListLayoutArg_c::userDefault();
    options.onInitFun = [](MyListBaseStore *s) { PlayListsDetail::initControllerWorker(s); };
    return new MyPlaylistListStore({}, std::move(options), parent);
}

} // namespace

// Opens on the service's playlists for a signed-in user and on the local ones otherwise.
PlaylistPickCtrl::PlaylistPickCtrl(std::shared_ptr<MyObj_c<bool>> dedup, QObject *parent)
    : QObject(parent)
    , m_dedup(std::move(dedup))
    , m_tab(PlaylistUserLists::isSignedIn() ? PlayListContentType_e::Mine : PlayListContentType_e::Local)
    , m_mineStore(makeStore(this))
    , m_localStore(makeStore(this))
{
}

void PlaylistPickCtrl::setTab(int tab)
{
    // Tabs count from 0 and toEnum() from 1, as in the manager. An unknown number leaves the tab
    // as it is, without a signal.
    const std::optional<PlayListContentType_e> t = PlayListContentType_c::toEnum(tab + 1);
    if (!t || *t == m_tab)
        return;
    m_tab = *t;
    emit tabChanged();
}

void PlaylistPickCtrl::setDedup(bool on)
{
    if (!m_dedup || dedup() == on)
        return;
    // Written through the shared pointer, so other holders of the same object see the change.
    // Without such an object the setter does nothing.
    m_dedup->value = on;
    emit dedupChanged();
}

PlayListsDetail *PlaylistPickCtrl::makeList(PlayListContentType_e group)
{
    MyPlaylistListStore *store = group == PlayListContentType_e::Mine ? m_mineStore : m_localStore;
    PlayListsDetail::Options o;
    o.key = group == PlayListContentType_e::Mine ? QStringLiteral("Mine") : QStringLiteral("Local");
    o.enableCheck = false;
    o.enableDrop = false;
    // No row is marked as current, since a tap here is the final choice and not a state to show.
    o.selected = [](const PlaylistEntity_c &, int) { return false; };
    o.onAddListTap = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::shown(
        [store, group] { return PlayListsDetail::createdPlaylist_onAddTap(store, group); });
    QPointer<PlaylistPickCtrl> self(this);
    o.onItemTap = [self](const PlaylistEntity_c &playlist, int) {
        if (self)
            self->choose(playlist);
    };
    auto *list = new PlayListsDetail(store, std::move(o), this);
    list->init();
    return list;
}

PlayListsDetail *PlaylistPickCtrl::listOf(PlayListContentType_e group)
{
    switch (group) {
    case PlayListContentType_e::Mine:
        if (!m_mine)
            m_mine = makeList(group);
        return m_mine;
    case PlayListContentType_e::Local:
        if (!m_local)
            m_local = makeList(group);
        return m_local;
    // Star has no store in this picker, so list() gives null for it and sync() fills nothing.
    case PlayListContentType_e::Star: break;
    }
    return nullptr;
}

QObject *PlaylistPickCtrl::list()
{
    sync();
    return listOf(m_tab);
}

void PlaylistPickCtrl::sync()
{
    if (m_tab == PlayListContentType_e::Mine)
        m_mineStore->update_list(PlayListsDetail::groupLists(PlayListContentType_e::Mine), false);
    else if (m_tab == PlayListContentType_e::Local)
        m_localStore->update_list(PlayListsDetail::groupLists(PlayListContentType_e::Local), false);
}

void PlaylistPickCtrl::choose(const PlaylistEntity_c &playlist)
{
    // Stored before the signal, because a directly connected slot runs inside the emit and may
    // read the choice at once.
    m_chosen = playlist;
    emit closeRequested();
}

void PlaylistPickCtrl::tapFavory()
{
    // Both conditions come before the queue is used: the favourites are read from it, and a
    // missing queue gets the same toast as a missing sign-in.
    if (!PlaylistUserLists::isSignedIn() || !MyStoreRegistry::has<PlaylistStore>()) {
        MyListUi::instance()->toast(QStringLiteral("请登录账号"));
        return;
    }
    choose(GlobalStore::playlist_s()->favory()->list_favory());
}

void PlaylistPickCtrl::createInTab()
{
    if (m_tab == PlayListContentType_e::Star)
        return;
    MyPlaylistListStore *store = m_tab == PlayListContentType_e::Mine ? m_mineStore : m_localStore;
    myDetach(PlayListsDetail::createdPlaylist_onAddTap(store, m_tab), QStringLiteral("create a playlist"), PlayListsDetail::mylog());
}
