/*
 * Runs the lists of created, starred and local playlists: which row is marked, what a tap, star,
 * menu or removal does, and how edits are sent and read back. The instance methods serve one list
 * and its store, while the static ones are handlers that take the store and the playlist group as
 * arguments. Changes go through the play queue's user or local lists first; the store then
 * receives a fresh list. Since stores can vanish during a request, they are held in QPointer and
 * tested after each wait that precedes their use.
 */
#include "PlayListsDetail.h"

#include "GlobalStore.h"
#include "MyListUi.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistPickCtrl.h"
#include "PlaylistRoutes.h"
#include "PlaylistSongsTypes.h"
#include "PlaylistStore.h"
#include "PlaylistUserLists.h"
#include "UserStore.h"

namespace {

PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

// Clears the callbacks and tip this list replaces with its own behaviour, whatever the caller
// passed in.
PlayListsDetailOptions_c fixedOptions(PlayListsDetailOptions_c options)
{
    options.showBtnTipCount = false;   // the view draws the count while editing
    options.onReflush.reset();
    options.onPositionTap.reset();
    options.onAddTap.reset();
    options.onRemoveDoItemTip = {};
    return options;
}

// Answers -1 when no play queue is registered.
qint64 currentPid()
{
    const PlaylistStore *q = queue();
    return q ? q->slist().pid : -1;
}

} // namespace

// ---- the row item ----------------------------------------------------------------------------

QString MyPlaylistListItem_c::name() const
{
    // A state other than 200 hides the stored name behind a placeholder; icon() makes the same
    // test, so both change together.
    return playlist.state == 200 ? playlist.name : QStringLiteral("[歌单走丢了~]");
}

QString MyPlaylistListItem_c::icon() const
{
    if (playlist.state != 200)
        return MySrc_c<MySrcInfo_c>(QStringLiteral("images/music_disable.png"), MySrcInfo_c{MySrcType_e::Asset}).toString();
    return playlist.icon.src.isEmpty() ? QString() : playlist.icon.toString();
}

// ---- the list --------------------------------------------------------------------------------

const MyLogger &PlayListsDetail::mylog()
{
    static const MyLogger logger(QStringLiteral("PlayListsDetail"));
    return logger;
}

// The base class is initialised before the member, so options is copied for the base and only then
// moved into m_listOptions. Moving it in the first use would leave the member with emptied
// options.
PlayListsDetail::PlayListsDetail(MyPlaylistListStore *store, Options options, QObject *parent)
    : MyListWidgetCtrl<PlaylistEntity_c>(store, fixedOptions(options), parent), m_listOptions(fixedOptions(std::move(options)))
{
}

void PlayListsDetail::initFunction()
{
    MyListWidgetCtrl<PlaylistEntity_c>::initFunction();
    // A missing add button becomes a hidden one, so later code can ask acts() without testing an
    // optional. The signal follows the assignments so that listeners read the new values.
    use_onAddListTap = m_listOptions.onAddListTap.value_or(CtrlBtn<AsyncFn>::hidden());
    use_onItemRemoveDo = m_listOptions.onItemRemoveDo;
    emit addListChanged();
}

PlayListsDetail::TestFn PlayListsDetail::selectedFun()
{
    // A test given in the options replaces the default mark on the current playlist.
    if (m_options.selected)
        return m_options.selected;
    return [](const PlaylistEntity_c &playlist, int) { return playlist.pid == currentPid(); };
}

PlayListsDetail::ItemFn PlayListsDetail::onItemTapFun()
{
    if (m_options.onItemTap)
        return m_options.onItemTap;
    // If the list is gone, playlist_onItemTap receives a null store and simply skips its editing
    // check.
    QPointer<PlayListsDetail> self(this);
    return [self](const PlaylistEntity_c &playlist, int) { playlist_onItemTap(self ? self->store() : nullptr, playlist); };
}

PlayListsDetail::CtrlBtn<std::function<void()>> PlayListsDetail::onPositionTapFun()
{
    QPointer<PlayListsDetail> self(this);
    return CtrlBtn<std::function<void()>>::shown([self] {
        if (!self || !self->typedStore())
            return;
        // The pid is fixed at the tap, so a later change of the current playlist does not move the
        // target.
        myDetach(self->typedStore()->scrollToFirstWhen(
                     [pid = currentPid()](const PlaylistEntity_c &playlist, int) { return playlist.pid == pid; }),
                 QStringLiteral("scroll to the current playlist"), mylog());
    });
}

PlayListsDetail::CtrlBtn<PlayListsDetail::AsyncFn> PlayListsDetail::onAddTapFun() { return CtrlBtn<AsyncFn>::hidden(); }

PlayListsDetail::TipFn PlayListsDetail::onRemoveDoItemTipFun()
{
    return [](const PlaylistEntity_c &playlist, int) { return playlist.name; };
}

std::optional<MyListEvent_c<PlayListsDetail::AsyncFn>> PlayListsDetail::onReflushFun() { return std::nullopt; }

PlayListsDetail::RowAction PlayListsDetail::rowAction(const PlaylistEntity_c &playlist, bool editing)
{
    if (editing)
        return RowAction::None;
    // Without a signed-in user each playlist counts as someone else's. Signed in as uid 7, a
    // playlist of uid 9 gets Star and one of uid 7 gets Menu; type 101 gets Menu for either owner.
    const bool other = !PlaylistUserLists::isSignedIn() || playlist.uid != PlaylistUserLists::signedInUid();
    return other && playlist.type != 101 ? RowAction::Star : RowAction::Menu;
}

int PlayListsDetail::rowActionOf(int index) const
{
    // An index outside the list gives None, so a delegate asking during a list change gets a
    // harmless answer.
    const MyPlaylistListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return int(RowAction::None);
    return int(rowAction(s->at(index), s->isEditing()));
}

QCoro::Task<bool> PlayListsDetail::addListTap()
{
    // The busy flag turns away a second tap while the first is still running, so the add action
    // does not run twice at once.
    if (!use_onAddListTap.acts() || !use_onAddListTap.fun || m_addListBusy)
        co_return false;
    QPointer<PlayListsDetail> self(this);
    m_addListBusy = true;
    emit addListChanged();
    bool done = false;
    // An exception from the add action is logged and ends as false. It must not leave this block,
    // or the busy flag below would stay set and the button would stop working.
    try {
        QCoro::Task<bool> running = use_onAddListTap.fun();
        done = co_await std::move(running);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("addList"), QStringList{info.text, info.trace}));
    }
    // The members belong to the list, which may have been destroyed during the wait; the answer in
    // done lives in the coroutine and is returned either way.
    if (self) {
        m_addListBusy = false;
        emit addListChanged();
    }
    co_return done;
}

QCoro::Task<bool> PlayListsDetail::starTap(int index)
{
    PlaylistStore *q = queue();
    QPointer<MyPlaylistListStore> s = typedStore();
    if (!q || !s || index < 0 || index >= s->count())
        co_return false;
    // A copy is taken because the row may change or move while the request runs.
    const PlaylistEntity_c playlist = s->at(index);
    bool ok = false;
    if (!playlist.isstar) {
        QCoro::Task<bool> starring = q->userLists()->post_addStarList(playlist);
        ok = co_await std::move(starring);
    } else {
        QCoro::Task<bool> unstarring = q->userLists()->post_removeStarList(playlist, true);
        ok = co_await std::move(unstarring);
    }
    if (s) {
        // The list is read again after the wait, so changes made meanwhile are kept. The star
        // marks are then recomputed and stored even when the request failed.
        QList<PlaylistEntity_c> items = s->list();
        q->userLists()->resetPlaylist_isstar(items);
        s->update_list(std::move(items));
    }
    co_return ok;
}

PlayListsDetail::MenuRows PlayListsDetail::itemMenuRows(int index)
{
    MyPlaylistListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return {};
    const PlaylistEntity_c playlist = s->at(index);
    QPointer<PlayListsDetail> self(this);
    MenuRows rows;
    const std::optional<MyListCtrlBtn_c<ItemEditFn>> &edit = m_listOptions.onItemEdit;
    // A hidden edit button gives no row. One that is shown but does not act gives a row without
    // emphasis and without a tap action.
    if (edit && !edit->isHide()) {
        MyListMenuRow_c row{.id = QStringLiteral("edit"), .title = QStringLiteral("修改信息"), .svgName = QStringLiteral("edit"),
                            .emphasis = edit->acts()};
        if (edit->acts() && edit->fun)
            row.onTap = [self, playlist, index, fun = edit->fun] {
                // This inner lambda captures nothing and takes its values as parameters.
                // Parameters are copied into the coroutine's frame, while captures would stay in
                // the temporary lambda object and be gone after the first suspension.
                myDetach(
                    [](PlaylistEntity_c p, int i, ItemEditFn f) -> QCoro::Task<> {
                        QCoro::Task<bool> editing = f(std::move(p), i);
                        // The created playlists are loaded again only when the edit answered true;
                        // a cancelled edit causes no request.
                        if (co_await std::move(editing))
                            if (PlaylistStore *q2 = queue())
                                myDetach(q2->userLists()->load_playList_create(), QStringLiteral("load_playList_create"), mylog());
                    }(playlist, index, fun),
                    QStringLiteral("修改信息"), mylog());
            };
        rows << row;
    }
    if (use_onItemRemoveDo) {
        MyListMenuRow_c row{.id = QStringLiteral("remove"), .title = QStringLiteral("删除"), .svgName = QStringLiteral("subtract"),
                            .emphasis = true};
        row.onTap = [self, index] {
            // The row keeps the index from when the menu was built, and removeItem checks it
            // against the store again at the tap.
            if (self)
                myDetach(self->removeItem(index), QStringLiteral("删除歌单"), mylog());
        };
        rows << row;
    }
    return rows;
}

bool PlayListsDetail::openItemMenu(int index)
{
    MyPlaylistListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return false;
    MenuRows rows = itemMenuRows(index);
    // With neither an edit nor a remove action there is nothing to show, so no empty menu opens.
    if (rows.isEmpty())
        return false;
    const QString title = s->at(index).name;
    // The rows go to the menu controller before showMenu, so the menu opens with this item's rows
    // rather than those set earlier.
    s->menuController()->setRows(std::move(rows));
    MyListUi::instance()->showMenu(title, this);
    return true;
}

QCoro::Task<bool> PlayListsDetail::removeItem(int index)
{
    QPointer<MyPlaylistListStore> s = typedStore();
    if (!s || index < 0 || index >= s->count() || !use_onItemRemoveDo)
        co_return false;
    const PlaylistEntity_c playlist = s->at(index);
    // The function and the playlist are copied so that the question can outlive this list and its
    // row.
    const ItemRemoveFn remove = use_onItemRemoveDo;
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(QStringLiteral("确认删除？"), playlist.name,
                                                              [remove, s, playlist, index]() -> QCoro::Task<> {
                                                                  // The store may have been destroyed while the
                                                                  // question was open; the removal is then dropped.
                                                                  if (!s)
                                                                      co_return;
                                                                  QCoro::Task<bool> removing = remove(s.data(), playlist, index);
                                                                  co_await std::move(removing);
                                                              });
    const bool confirmed = co_await std::move(asking);
    // The menu closes only after a confirmation; after a refusal this code leaves it as it is.
    if (confirmed)
        MyListUi::instance()->closeMenu();
    co_return confirmed;
}

// ---- statics ---------------------------------------------------------------------------------

void PlayListsDetail::initControllerWorker(MyListBaseStore *store)
{
    if (!store)
        return;
    // The rows depend on the current playlist and on the signed-in user, so both signals refresh
    // the store. The store is the context of both connections, so neither can call it after its
    // destruction.
    if (PlaylistStore *q = queue())
        store->addWorker(QObject::connect(q, &PlaylistStore::slistChanged, store, [store] { store->update(); }));
    if (MyStoreRegistry::has<UserStore>())
        store->addWorker(QObject::connect(GlobalStore::user_s(), &MyStore::updated, store, [store] { store->update(); }));
}

QString PlayListsDetail::songNumText(qint64 count) { return MyParse_c::formatNumStr(count); }

std::optional<QString> PlayListsDetail::listenNumText(qint64 count)
{
    // A negative count means no text at all, while 0 is still formatted.
    if (count < 0)
        return std::nullopt;
    return MyParse_c::formatNumStr(count);
}

std::optional<QString> PlayListsDetail::accessText(qint64 access)
{
    // An access value outside these three, such as 50, gives no label.
    switch (access) {
    case 200: return MyViewStr_e::access_public();
    case 100: return MyViewStr_e::access_protected();
    case 0: return MyViewStr_e::access_private();
    default: return std::nullopt;
    }
}

void PlayListsDetail::playlist_onItemTap(MyListBaseStore *store, const PlaylistEntity_c &playlist)
{
    // Taps do nothing in edit mode. A null store is allowed and counts as not editing.
    if (store && store->isEditing())
        return;
    if (playlist.state != 200) {
        MyListUi::instance()->toast(QStringLiteral("不允许访问该歌单内容"));
        return;
    }
    // Without a user store uid is -1, so a playlist with a real owner is not taken for one's own.
    const qint64 uid = MyStoreRegistry::has<UserStore>() ? GlobalStore::user_s()->uid() : -1;
    // The owner may open even a private playlist. With access 0, owner 5 and user 9, neither
    // condition holds and the refusal below is shown.
    if (playlist.uid == uid || playlist.access != 0) {
        // The route gets its own copy, as the caller's reference may not last as long as the
        // detached task.
        myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(playlist)), QStringLiteral("open /songs"), mylog());
        return;
    }
    myDetach(MyListUi::instance()->askAlert(QStringLiteral("拒绝访问"), QStringLiteral("这是一个私有歌单，不允许他人访问"), noAnswer()),
             QStringLiteral("拒绝访问"), mylog());
}

QList<PlaylistEntity_c> PlayListsDetail::groupLists(PlayListContentType_e group)
{
    const PlaylistStore *q = queue();
    if (!q)
        return {};
    switch (group) {
    case PlayListContentType_e::Mine: return q->userLists()->lists_my();
    case PlayListContentType_e::Star: return q->userLists()->lists_star();
    case PlayListContentType_e::Local: return q->lists_local();
    }
    return {};
}

QCoro::Task<bool> PlayListsDetail::createdPlaylist_onAddTap(MyPlaylistListStore *store, PlayListContentType_e group)
{
    // Starred playlists are not created here, so this group ends before any page opens.
    if (group == PlayListContentType_e::Star)
        co_return false;
    QPointer<MyPlaylistListStore> s(store);
    QCoro::Task<bool> creating = PlaylistRoutes::addList(group);
    const bool created = co_await std::move(creating);
    if (created && s) {
        s->update_list(groupLists(group));
        // A store in edit mode is saved right after it receives the list with the new playlist, so
        // the save covers the new row too.
        if (s->isEditing())
            co_await s->editSave();
    }
    co_return created;
}

QCoro::Task<bool> PlayListsDetail::playlist_onRemoveTap(PlayListContentType_e group, MyPlaylistListStore *store, QList<int> indices)
{
    PlaylistStore *q = queue();
    QPointer<MyPlaylistListStore> s(store);
    if (!q || !s)
        co_return false;
    std::sort(indices.begin(), indices.end());
    // The playlists are copied out before the first request, because indices could point at other
    // rows once the store changes during a wait. Sorting first makes the reverse walk below run
    // from the highest row down: {2, 0, 5} is handled as 5, 2, 0.
    QList<PlaylistEntity_c> chosen;
    for (int i : indices)
        if (i >= 0 && i < s->count())
            chosen << s->at(i);
    // One after the other, from the last checked index to the first.
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
        // The answers of the single requests are not examined, so one refusal does not stop the
        // rest; the list read afterwards shows what remains.
        switch (group) {
        case PlayListContentType_e::Mine: {
            QCoro::Task<bool> removing = q->userLists()->post_removelist(*it);
            co_await std::move(removing);
            break;
        }
        case PlayListContentType_e::Star: {
            QCoro::Task<bool> unstarring = q->userLists()->post_removeStarList(*it, false);
            co_await std::move(unstarring);
            break;
        }
        case PlayListContentType_e::Local: {
            QCoro::Task<bool> removing = q->localLists()->localDB_removeList(it->pid);
            co_await std::move(removing);
            break;
        }
        }
    }
    QList<PlaylistEntity_c> items;
    if (group == PlayListContentType_e::Local) {
        QCoro::Task<QList<PlaylistEntity_c>> reading = q->localDB_getList();
        items = co_await std::move(reading);
    } else if (group == PlayListContentType_e::Star) {
        // Un-starring leaves the starred playlists as they were loaded: read them once again,
        // after the last one, so the list does not keep showing what was just un-starred.
        QCoro::Task<bool> reloading = q->userLists()->load_playlist_star();
        co_await std::move(reloading);
        items = groupLists(group);
    } else {
        items = groupLists(group);
    }
    // The requests and the reading have finished by now even if the store is gone; only the
    // display is left out.
    if (!s)
        co_return false;
    // The checks named the playlists just handled; left, they would mark others.
    s->clearChecks(false);
    s->update_list(std::move(items));
    // The answer is false after a completed removal too, so a caller cannot read success from it.
    co_return false;
}

QCoro::Task<bool> PlayListsDetail::playlist_onEditSave(PlayListContentType_e group, QList<PlaylistEntity_c> playlists)
{
    PlaylistStore *q = queue();
    if (!q)
        co_return false;
    // The pids keep the order of the given list, which is how a rearranged order reaches the user
    // lists or the local database.
    QList<qint64> pids;
    for (const PlaylistEntity_c &p : playlists)
        pids << p.pid;
    switch (group) {
    case PlayListContentType_e::Mine: {
        QCoro::Task<bool> sending = q->userLists()->post_setCreatedLists(pids);
        const bool ok = co_await std::move(sending);
        // The playlists are read back only after the new order was accepted, and the answer
        // reports the sending, not this reading.
        if (ok)
            co_await q->userLists()->load_playList_create();
        co_return ok;
    }
    case PlayListContentType_e::Star: {
        QCoro::Task<bool> sending = q->userLists()->post_setStarLists(pids);
        const bool ok = co_await std::move(sending);
        if (ok)
            co_await q->userLists()->load_playlist_star();
        co_return ok;
    }
    case PlayListContentType_e::Local: {
        QCoro::Task<bool> writing = q->localLists()->localDB_setListPids(pids);
        co_await std::move(writing);
        // Reading comes after the write has ended, so it sees the new order.
        QCoro::Task<QList<PlaylistEntity_c>> reading = q->localDB_getList();
        co_await std::move(reading);
        co_return true;
    }
    }
    co_return false;
}

QCoro::Task<bool> PlayListsDetail::createdPlaylist_onReflush(MyPlaylistListStore *store)
{
    PlaylistStore *q = queue();
    QPointer<MyPlaylistListStore> s(store);
    // Only the queue is required: without a store the created playlists are still loaded, and just
    // the display step is skipped.
    if (!q)
        co_return false;
    QCoro::Task<bool> loading = q->userLists()->load_playList_create();
    const bool ok = co_await std::move(loading);
    if (ok && s)
        s->update_list(groupLists(PlayListContentType_e::Mine));
    co_return ok;
}

QCoro::Task<bool> PlayListsDetail::starPlaylist_onReflush(MyPlaylistListStore *store)
{
    PlaylistStore *q = queue();
    QPointer<MyPlaylistListStore> s(store);
    if (!q)
        co_return false;
    QCoro::Task<bool> loading = q->userLists()->load_playlist_star();
    const bool ok = co_await std::move(loading);
    // A failed load leaves the rows on screen as they were.
    if (ok && s)
        s->update_list(groupLists(PlayListContentType_e::Star));
    co_return ok;
}

QCoro::Task<bool> PlayListsDetail::createdPlaylist_onItemEdit(PlaylistEntity_c playlist, int)
{
    QCoro::Task<std::optional<PlaylistEntity_c>> editing = PlaylistRoutes::editList(std::move(playlist));
    const std::optional<PlaylistEntity_c> edited = co_await std::move(editing);
    // No playlist back means the edit was given up; false then keeps a caller such as the edit row
    // in itemMenuRows from loading the playlists again.
    if (!edited)
        co_return false;
    if (PlaylistStore *q = queue())
        q->update();
    co_return true;
}

QCoro::Task<std::optional<PlaylistEntity_c>> PlayListsDetail::showSelectPlaylist(std::shared_ptr<MyObj_c<bool>> dedup, QString title)
{
    // The coroutine owns the pick controller and lends the sheet a plain pointer, so it must live
    // until the sheet's task has ended. Should that task throw, the unique_ptr deletes it.
    auto pick = std::make_unique<PlaylistPickCtrl>(std::move(dedup));
    MySheetOpt opt;
    opt.contentProperties = {{QStringLiteral("pick"), QVariant::fromValue<QObject *>(pick.get())}};
    QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(
        QVariant(QUrl(QStringLiteral("qrc:/Tesselo/Components/playlist/SelectPlaylistSheet.qml"))), title, opt);
    co_await std::move(showing);
    // The choice is copied before the controller is given up, and it is empty if no playlist was
    // chosen.
    std::optional<PlaylistEntity_c> chosen = pick->chosen();
    // release() ends the ownership so that the object is not deleted twice. deleteLater() waits
    // for the event loop, so bindings of the closing sheet that still refer to pick do not lose it
    // in the middle of this call.
    pick.release()->deleteLater();
    co_return chosen;
}
