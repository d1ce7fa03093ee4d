/*
 * Keeps one song list in step with the play queue and carries removals and edits made in that list
 * back to it. Changes of the queue arrive through the watchers set up in initController, which
 * refresh queuePlaylist() and the list store; edits go the other way through saveEdit. The store,
 * the list controller, the playlist and the debouncer are function-local statics shared by all
 * callers. syncList starts the list controller before it fills the list.
 */
#include "ListWarp.h"

#include "GlobalStore.h"
#include "ListWarpCtrl.h"
#include "MyDebounce_c.h"
#include "MyLogger.h"
#include "MyTask.h"
#include "PlaylistStore.h"

#include <QJSEngine>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("ListWarp"));
    return logger;
}

// Fed with the playing song's sid on every song change; scrolls once things are quiet.
MyDebounce_c<qint64> &scrollDebouncer()
{
    static auto *one = new MyDebounce_c<qint64>(
        [](qint64 sid) {
            // Queue and setting are looked up when the debouncer fires, not when the song changed,
            // so the setting as it stands then decides.
            PlaylistStore *queue = MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
            if (!queue || !queue->doScrollToSSong())
                return;
            // The sid is copied into the test because the scroll is a task that may still run
            // after this callback has returned.
            myDetach(ListWarp::controller()->scrollToFirstWhen([sid](const SongEntity_c &s, int) { return s.sid == sid; }),
                     QStringLiteral("scroll the queue to the playing song"), mylog());
        },
        std::chrono::milliseconds(ListWarp::scrollDebounceMs));
    return *one;
}

} // namespace

ListWarp::ListWarp(QObject *parent) : QObject(parent)
{
    // The queue is looked up once, at construction, so PlaylistStore has to be registered before
    // the first instance() call for hasPlaylist to notify.
    if (PlaylistStore *q = queue()) {
        connect(q, &PlaylistStore::slistChanged, this, &ListWarp::changed);
        connect(q, &MyStore::updated, this, &ListWarp::changed);
    }
}

ListWarp *ListWarp::instance()
{
    static ListWarp *one = new ListWarp();
    return one;
}

ListWarp *ListWarp::create(QQmlEngine *, QJSEngine *)
{
    ListWarp *one = instance();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

PlaylistStore *ListWarp::queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

MySongListStore *ListWarp::controller()
{
    static MySongListStore *store = [] {
        MyListStoreOptions_c options;
        options.onInitFun = &ListWarp::initController;
        return new MySongListStore({}, std::move(options));
    }();
    return store;
}

QObject *ListWarp::listCtrl()
{
    // Nothing reached from init() may call listCtrl(), since entering a static's initializer again
    // while it runs is undefined behaviour.
    static ListWarpCtrl *ctrl = [] {
        auto *c = new ListWarpCtrl();
        QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
        c->init();
        return c;
    }();
    return ctrl;
}

PlaylistRef ListWarp::queuePlaylist()
{
    // The pointer stays the same for the whole run and later changes are written into the object
    // behind it, so the list controller that was given it sees the new playlist.
    static const PlaylistRef playlist = [] {
        auto p = std::make_shared<PlaylistEntity_c>();
        if (const PlaylistStore *q = queue())
            *p = q->slist();
        return p;
    }();
    return playlist;
}

void ListWarp::initController(MyListBaseStore *base)
{
    auto *store = static_cast<MySongListStore *>(base);
    PlaylistStore *q = queue();
    if (!q) {
        mylog().warning(MyLogItem(QStringLiteral("the play queue is missing: the queue list follows nothing")));
        return;
    }
    QPointer<PlaylistStore> guard(q);
    // The shared playlist is rewritten before the rows change, and the controller is notified
    // last, so code run by either step already finds the new playlist.
    store->addWorker(connect(q, &PlaylistStore::slistChanged, store, [store, guard] {
        if (!guard)
            return;
        *queuePlaylist() = guard->slist();
        store->update_list(guard->slist().song);
        if (auto *ctrl = qobject_cast<PlaylistSongs *>(listCtrl()))
            ctrl->notifyPlaylistChanged();
    }));
    store->addWorker(connect(q, &PlaylistStore::ssongChanged, store, [store, guard] {
        store->update();
        if (guard)
            scrollDebouncer().receive(guard->ssong().sid);
    }));
}

bool ListWarp::hasPlaylist() const
{
    const PlaylistStore *q = queue();
    return q && q->slist().pid >= 1;
}

void ListWarp::syncList()
{
    listCtrl();   // the list starts (and follows the queue from now on) with the first tab shown
    if (const PlaylistStore *q = queue()) {
        *queuePlaylist() = q->slist();
        controller()->update_list(q->slist().song, false);
    }
}

// Unlike the debounced scroll, this one starts at once and does not ask doScrollToSSong().
void ListWarp::scrollToPlaying()
{
    const PlaylistStore *q = queue();
    if (!q)
        return;
    myDetach(controller()->scrollToFirstWhen([sid = q->ssong().sid](const SongEntity_c &s, int) { return s.sid == sid; }),
             QStringLiteral("scroll the queue to the playing song"), mylog());
}

QCoro::Task<bool> ListWarp::removeRows(QList<int> rows)
{
    MySongListStore *store = controller();
    // The rows must go before the save is started, because the save works on the list as it stands
    // then. Without a save hook, saveEdit is given the shortened list directly.
    store->removeAt(std::move(rows));
    // The list's own save stores the queue and leaves edit mode; run by the kit's removal, it
    // goes through within the removal's lock.
    QCoro::Task<bool> saving = store->onEditSaveDoFun ? store->onEditSaveDoFun() : saveEdit(store->list());
    co_await std::move(saving);
    co_return true;
}

bool ListWarp::removeOneRow(MySongListStore *chosenIn, int row)
{
    if (!chosenIn || row < 0 || row >= chosenIn->count())
        return false;
    // The sid is read before the removal, after which the same row number means another song or
    // none.
    const qint64 sid = chosenIn->at(row).sid;
    chosenIn->removeAt({row});
    if (chosenIn->isEditing())
        chosenIn->setEditChange(true);
    MySongListStore *list = controller();
    // Going on to the search here would remove a second copy: with sids 7, 9, 7, removing row 0
    // would also take the last 7.
    if (chosenIn == list)
        return true;
    for (int i = 0; i < list->count(); ++i) {
        if (list->at(i).sid == sid) {
            list->removeAt({i});
            if (list->isEditing())
                list->setEditChange(true);
            // Only the first match goes, and the row numbers have shifted by now: a queue of 5, 9,
            // 9 becomes 5, 9 when 9 is removed from a search result.
            break;
        }
    }
    return true;
}

QCoro::Task<bool> ListWarp::saveEdit(QList<SongEntity_c> list)
{
    // The lambda borrows the coroutine's own copy of the list, so updateSlist has to run it before
    // returning. Without a queue nothing is stored and the answer is still true.
    if (PlaylistStore *q = queue())
        q->updateSlist([&list](PlaylistEntity_c &playlist) { playlist.setSongs(list); });
    co_return true;
}
