/*
 * Drives the grouped folder list of local songs on top of the general directory list. Options are
 * set before initialisation; initFunction then ties the store to the play queue, so a change of
 * the playing song refreshes the rows. Taps either enter a group or play a song through the page
 * state, and removal goes through the page's ignore action before the rows leave the list. The
 * page, queue and origin are held weakly, and coroutines check their pointers again after waiting.
 */
#include "MySongDirListCtrl.h"

#include "GlobalStore.h"
#include "LocalSongsPageState.h"
#include "MyListUi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MySongDirList"));
    return logger;
}

} // namespace

// Without a registered play queue m_queue stays null: playingSid() then answers -1 and no refresh
// is connected.
MySongDirListCtrl::MySongDirListCtrl(QObject *parent)
    : MyDirListCtrl(nullptr, false, DirOptions(), parent)
    , m_queue(MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr)
{
}

template <typename F, typename V>
void MySongDirListCtrl::setOption(F &field, V value)
{
    // A change after initialisation is dropped without a signal, and so is a value equal to the
    // present one.
    if (isInited() || field == value)
        return;
    field = value;
    emit optionsChanged();
}

void MySongDirListCtrl::setPageState(LocalSongsPageState *page) { setOption(m_page, page); }
void MySongDirListCtrl::setShowType(int type) { setOption(m_showType, type); }
void MySongDirListCtrl::setOrigin(MySongDirListCtrl *origin) { setOption(m_origin, origin); }
void MySongDirListCtrl::setRemoveShown(bool on) { setOption(m_removeShown, on); }

qint64 MySongDirListCtrl::playingSid() const { return m_queue ? m_queue->ssong().sid : -1; }

void MySongDirListCtrl::initFunction()
{
    // The base class goes first, as the store is used right after it. The connection has the store
    // as its context object, so Qt drops it when the store is destroyed.
    MyDirListCtrl::initFunction();
    if (MyDirListStore *s = typedStore(); s && m_queue)
        s->addWorker(connect(m_queue, &PlaylistStore::ssongChanged, s, [s] { s->update(); }));
}

void MySongDirListCtrl::showFolder()
{
    // A folder without a list of children shows as an empty list.
    if (MyDirListStore *s = typedStore())
        s->update_list(dirs().current().children().value_or(QList<MyDirEntity_c>()));
}

MySongDirListCtrl::TestFn MySongDirListCtrl::selectedFun()
{
    return [this](const MyDirEntity_c &entry, int) {
        // The queue is asked on each call, so the mark follows the playing song without a new test
        // function being made.
        return !entry.isDir() && entry.song() && entry.song()->sid == playingSid();
    };
}

MySongDirListCtrl::ItemFn MySongDirListCtrl::onItemTapFun()
{
    return [this](const MyDirEntity_c &entry, int) {
        if (entry.isDir()) {
            enterFolder(entry);
            return;
        }
        // Group rows were handled above, so groups open in edit mode too; only playing is held
        // back while editing.
        if (!entry.song() || (typedStore() && typedStore()->isEditing()))
            return;
        myDetach(playEntry(entry), QStringLiteral("play a song of the folder"), mylog());
    };
}

QCoro::Task<> MySongDirListCtrl::playEntry(MyDirEntity_c entry)
{
    QPointer<MySongDirListCtrl> self(this);
    if (!m_page)
        co_return;
    // The songs are read from the folder before the wait, so playback keeps to the group that was
    // shown at the tap.
    const QList<SongEntity_c> songs = dirs().current().songs().value_or(QList<SongEntity_c>());
    QCoro::Task<bool> playing = m_page->playInGroup(songs, *entry.song());
    const bool played = co_await std::move(playing);
    if (!self)
        co_return;
    // The rows are refreshed whether or not the song played, but the playing page opens only after
    // a success and only with the setting on.
    if (MyDirListStore *s = typedStore())
        s->update();
    if (played && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->autoIntoMusicWarp())
        myDetach(MyRoute_c::toNamed(QStringLiteral("/musicWarp")), QStringLiteral("open the playing page"), mylog());
}

MySongDirListCtrl::CtrlBtn<std::function<void()>> MySongDirListCtrl::onPositionTapFun()
{
    return CtrlBtn<std::function<void()>>::shown([this] {
        // The sid is taken at the moment of the tap, so the scroll target stays the same if
        // another song starts meanwhile.
        if (MyDirListStore *s = typedStore())
            myDetach(s->scrollToFirstWhen([sid = playingSid()](const MyDirEntity_c &entry, int) {
                return entry.song() && entry.song()->sid == sid;
            }),
                     QStringLiteral("scroll to the playing song"), mylog());
    });
}

MySongDirListCtrl::CtrlBtn<MySongDirListCtrl::RemoveFn> MySongDirListCtrl::onRemoveDoFun()
{
    if (!m_removeShown)
        return CtrlBtn<RemoveFn>::hidden();
    return CtrlBtn<RemoveFn>::shown([this](QList<int> rows) { return ignoreRows(std::move(rows)); });
}

QCoro::Task<bool> MySongDirListCtrl::ignoreRows(QList<int> rows)
{
    QPointer<MySongDirListCtrl> self(this);
    QPointer<MyDirListStore> s = typedStore();
    if (!s || !m_page)
        co_return false;
    // unique() removes only neighbouring duplicates, so the rows must be sorted first: {4, 1, 4}
    // becomes {1, 4}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<MyDirEntity_c> entries;
    QList<LocalSongEntry_c> checked;
    for (const int row : std::as_const(rows)) {
        if (row < 0 || row >= s->count())
            continue;
        // Entries are copied out before the wait, because row numbers may mean other entries once
        // the store has changed.
        const MyDirEntity_c &entry = s->at(row);
        entries << entry;
        // A song row hands over its one song; a group row hands over the songs it holds, or an
        // empty list.
        LocalSongEntry_c one{entry.path(), std::nullopt, {}};
        if (entry.song())
            one.song = *entry.song();
        else
            one.songs = entry.songs().value_or(QList<SongEntity_c>());
        checked << std::move(one);
    }
    // The folder shown is the root itself at the top level (its path is empty) or a group.
    MyDirEntity_c folder = dirs().current();
    const QString shownKey = dirs().isRoot() ? QString() : folder.path();
    QCoro::Task<> ignoring = m_page->ignoreEntries(LocalSongsPageState::ShowType(m_showType), shownKey, checked);
    co_await std::move(ignoring);

    // The entries leave the folder shown (its entries and its songs) and the list shown.
    QList<MyDirEntity_c> children = folder.children().value_or(QList<MyDirEntity_c>());
    QList<SongEntity_c> songs = folder.songs().value_or(QList<SongEntity_c>());
    for (const MyDirEntity_c &entry : std::as_const(entries)) {
        // Children are matched as whole entries, while songs go by sid, so each song of the folder
        // with that sid leaves.
        children.removeAll(entry);
        if (entry.song())
            songs.removeIf([sid = entry.song()->sid](const SongEntity_c &song) { return song.sid == sid; });
    }
    folder.setChildren(children);
    // A folder that had no song list stays without one instead of getting an empty list.
    if (folder.songs())
        folder.setSongs(songs);
    // The folder was updated without needing the view; from here on the list and its store are
    // used, so both must still exist.
    if (!self || !s)
        co_return false;
    s->removeAt(rows);
    s->clearChecks(false);
    s->update();
    // When this list shows search results, the list it was opened from is refilled from its own
    // current folder.
    if (m_origin)
        m_origin->showFolder();
    co_return false;
}

void MySongDirListCtrl::addToPlaylistTap()
{
    if (const std::optional<QVariantList> songs = checkedSongsToAdd())
        emit appendSongsRequested(*songs);
}

MyListCtrlBase::MenuFn MySongDirListCtrl::onMenuTapFun()
{
    // The menu function and its row actions may be called after the controller is gone, so they
    // hold a weak pointer. Without the controller the rows come back unchanged.
    QPointer<MySongDirListCtrl> self(this);
    return [self](MenuRows rows, bool) -> QCoro::Task<std::optional<MenuRows>> {
        if (!self)
            co_return rows;
        MyListMenuRow_c search{.id = QStringLiteral("search"),
                               .title = QStringLiteral("搜索"),
                               .svgImg = QStringLiteral("search"),
                               .emphasis = true,
                               .pointRight = true};
        search.onTap = [self] {
            if (!self)
                return;
            MyListUi::instance()->closeMenu();
            emit self->searchRequested();
        };
        MyListMenuRow_c append{.id = QStringLiteral("appendToList"),
                               .title = QStringLiteral("添加到歌单"),
                               .subtitle = QStringLiteral("将选中的歌曲添加到歌单中"),
                               .svgImg = QStringLiteral("share"),
                               .emphasis = true,
                               .pointRight = true};
        append.onTap = [self] {
            if (self)
                self->addToPlaylistTap();
        };
        // Prepending reverses the order of the calls: the result is search, appendToList, then the
        // rows passed in.
        rows.prepend(append);
        rows.prepend(search);
        co_return rows;
    };
}
