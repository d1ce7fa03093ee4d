/*
 * Turns folder listings of one WebDAV share into rows and playable songs, and carries out the
 * taps, menu actions and server changes made on them. Page start, entering a folder and refreshing
 * follow one path: client() supplies the connection, loadDir() fills the folder entry's children
 * and songs, and the caller then shows the children in the list store. The modes share this path
 * and differ in the callbacks that the overrides hand to the base class. The picker's selection
 * object is shared between lists, which redraw from it. Controller and store can disappear while a
 * coroutine is suspended, so code that resumes checks its QPointers before touching them.
 */
#include "WebdavFolderListCtrl.h"

#include "GlobalStore.h"
#include "MyGlobalUtil_c.h"
#include "MyListUi.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SrcStore.h"
#include "TextInputPageArg.h"
#include "WebdavStore.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace {

const MyLogger &mylog() { return WebdavStore::mylog(); }

QString errorText(std::exception_ptr e) { return myErrorInfo(e).text; }

// Cuts at the last dot, so "a.b.mp3" gives "a.b" and a name without a dot stays whole. A name such
// as ".mp3" gives an empty string.
QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// What the worker hands back to loadDir(): children holds folders and files alike, while songs
// holds just the files accepted as audio.
struct Listing {
    QList<MyDirEntity_c> children;
    QList<SongEntity_c> songs;
};

// The entries and songs of a listed folder (run on a worker). An entry of the song-info file
// counts for the file its first audio source names, on this connection only.
Listing buildListing(const QList<MyWebdavEntry_c> &items, const QList<SongEntity_c> &infoSongs,
                     const MyLocalFileConfig_c &config, qint64 connectionId, const QList<qint64> &sids)
{
    // The map points into infoSongs instead of copying, so that list must stay alive and unchanged
    // until the loop below is done.
    QHash<QString, const SongEntity_c *> byPath;
    const QString connection = QString::number(connectionId);
    for (const SongEntity_c &song : infoSongs) {
        // The first source alone decides which file an entry describes; further sources are
        // carried along but never matched.
        if (song.audio.isEmpty() || song.audio.first().info.type != MySrcType_e::Webdav)
            continue;
        // The source text is itself a nested source: its src is the connection id as text and its
        // info.path is the file on the share. An entry saved under another connection id is
        // therefore passed over.
        const WebdavSrc_c inner = WebdavSrc_c::fromString(song.audio.first().src);
        if (inner.info.type == MySrcType_e::MyId && inner.src == connection)
            byPath.insert(inner.info.path, &song);   // a later entry for the same file wins
    }
    Listing out;
    out.children.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MyWebdavEntry_c &item = items[i];
        MyDirEntity_c entry(item.path, item.name, item.isDir ? MyDirType_e::Dir : MyDirType_e::File);
        if (!item.isDir && config.isAllow_fileEXT(item.path)) {
            SongEntity_c song;
            // sids runs parallel to items, folders included, so the item index is also the id
            // index. With a folder at 0 and a file at 1, the song takes sids[1] and sids[0] goes
            // unused.
            song.sid = sids.value(i);
            song.name = withoutExtension(item.name);
            song.type = 110;
            // A known entry supplies everything but the id and the name: the name still comes from
            // the file, so a rename on the server shows here.
            if (const SongEntity_c *known = byPath.value(item.path)) {
                song.artist = known->artist;
                song.icon = known->icon;
                song.info = known->info;
                song.lyric = known->lyric;
                song.audio = known->audio;
            } else {
                SongAudioSrcInfo_c info;
                info.type = MySrcType_e::Webdav;
                // With no known entry, the song gets a single source that points at the listed
                // file itself.
                song.audio = {SongAudioSrc_c(webdavInnerSrcText(connectionId, item.path), info)};
            }
            // The entry must receive the song before the next line moves it away, or it would be
            // given a moved-from value.
            entry.setSong(song);
            out.songs.append(std::move(song));
        }
        out.children.append(std::move(entry));
    }
    // Folders first; then by name in code-unit order ("B" before "a"); equal names as listed.
    out.children = MyGlobalUtil_c::mergeSort(out.children, [](const MyDirEntity_c &a, const MyDirEntity_c &b) {
        if (a.isDir() != b.isDir())
            return a.isDir() ? -1 : 1;
        return a.name().compare(b.name());
    });
    return out;
}

// Null when the store is not registered; callers treat that like having no connection.
WebdavStore *webdavStore() { return MyStoreRegistry::has<WebdavStore>() ? WebdavStore::to() : nullptr; }

} // namespace

// ---- WebdavSelection

QList<MyDirEntity_c> WebdavSelection::entries() const
{
    QList<MyDirEntity_c> out;
    // The hash has no usable order, so the order of choosing is read from m_order. Both containers
    // must hold exactly the same paths.
    for (const QString &path : m_order)
        out << m_entries.value(path);
    return out;
}

QVariantList WebdavSelection::entryList() const
{
    QVariantList out;
    for (const MyDirEntity_c &e : entries())
        out << QVariant::fromValue(e);
    return out;
}

void WebdavSelection::add(const MyDirEntity_c &entry)
{
    // Dropping the path first keeps it unique in the order list: with a, b chosen, adding a again
    // gives b, a. The insert below then replaces the stored entry.
    m_order.removeAll(entry.path());
    m_order.append(entry.path());
    m_entries.insert(entry.path(), entry);
    emit changed();
}

void WebdavSelection::remove(const QString &path)
{
    // An unknown path returns without a signal, so listeners redraw just when something was really
    // taken out.
    if (!m_entries.remove(path))
        return;
    m_order.removeAll(path);
    emit changed();
}

void WebdavSelection::clear()
{
    m_order.clear();
    m_entries.clear();
    // Emitted even if the selection was already empty.
    emit changed();
}

QVariant WebdavSelection::root() const
{
    MyDirEntity_c folder;
    // The child list is built at this moment; entries chosen or dropped later do not appear in a
    // root already handed out.
    folder.setChildren(entries());
    return QVariant::fromValue(folder);
}

// ---- WebdavFolderListCtrl

WebdavFolderListCtrl::WebdavFolderListCtrl(QObject *parent)
    : MyDirListCtrl(nullptr, true, DirOptions(), parent)
    , m_queue(MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr)
{
}

template <typename F, typename V>
void WebdavFolderListCtrl::setOption(F &field, V value)
{
    // Once the controller is initialised a new value is dropped without a signal. initFunction()
    // chooses its connections from the mode and the selection, so a later change would leave them
    // mismatched.
    if (isInited())
        return;
    field = value;
    emit optionsChanged();
}

void WebdavFolderListCtrl::setWebdav(const WebdavEntity_c &w) { setOption(m_webdav, w); }
void WebdavFolderListCtrl::setWebdavValue(const QVariant &value)
{
    // Any other argument stands for a connection that does not exist (id -1: no client).
    setWebdav(value.canConvert<WebdavEntity_c>() ? value.value<WebdavEntity_c>() : WebdavEntity_c());
}
void WebdavFolderListCtrl::setMode(int mode) { setOption(m_mode, mode); }
void WebdavFolderListCtrl::setSelection(WebdavSelection *selection) { setOption(m_selection, QPointer(selection)); }
void WebdavFolderListCtrl::setOrigin(WebdavFolderListCtrl *origin) { setOption(m_origin, QPointer(origin)); }

MyDirEntity_c WebdavFolderListCtrl::rootEntity() { return MyDirEntity_c(QStringLiteral("/"), QStringLiteral("根目录"), MyDirType_e::Dir); }

QVariant WebdavFolderListCtrl::rootOfStore()
{
    MyDirEntity_c root;
    root.setChildren(typedStore() ? typedStore()->list() : QList<MyDirEntity_c>());
    return QVariant::fromValue(root);
}

// Returns -1 without a queue. Ids made by loadDir() start at 1000000, so -1 marks none of its
// rows.
qint64 WebdavFolderListCtrl::playingSid() const { return m_queue ? m_queue->ssong().sid : -1; }

QCoro::Task<MyWebdavClientPtr> WebdavFolderListCtrl::client()
{
    // The result may be null, and callers have to test it before use.
    if (WebdavStore *store = webdavStore())
        co_return co_await store->getClient(m_webdav.id);
    co_return MyWebdavClientPtr();
}

void WebdavFolderListCtrl::initFunction()
{
    MyDirListCtrl::initFunction();
    // The mark of the playing song follows it.
    if (MyDirListStore *s = typedStore(); s && m_queue && m_mode != Picked)
        s->addWorker(connect(m_queue, &PlaylistStore::ssongChanged, s, [s] { s->update(); }));
    // Pick redraws on any change of the selection, including one made by another list that shares
    // it. The store is the connection's context object, so Qt drops the connection when the store
    // is destroyed.
    if (m_selection && m_mode == Pick)
        if (MyDirListStore *s = typedStore())
            s->addWorker(connect(m_selection, &WebdavSelection::changed, s, [s] { s->update(); }));
}

std::function<QString()> WebdavFolderListCtrl::folderPathBuilderFun()
{
    // The path is read at each call, so it follows the folder being shown.
    return [this] { return dirs().currentPath(); };
}

// Static, with its arguments taken by value: the coroutine suspends several times and so needs
// neither the controller nor the caller's variables to be alive when it resumes.
QCoro::Task<bool> WebdavFolderListCtrl::loadDir(MyWebdavClientPtr client, MyDirEntity_c entry, WebdavEntity_c connection)
{
    WebdavStore *store = webdavStore();
    if (!client || !store)
        co_return false;
    const QString folder = MyWebdavPath::asFolder(entry.path());
    // The song-info file and the listing are asked for at once.
    QCoro::Task<WebdavStore::SongsInfo> reading = store->readSongsInfo(connection, folder);
    QCoro::Task<QList<MyWebdavEntry_c>> listed = client->readDir(folder);
    // QCoro tasks start running when they are created, so the listing proceeds while this line
    // waits for the song info.
    WebdavStore::SongsInfo info = co_await std::move(reading);
    QList<MyWebdavEntry_c> items;
    std::exception_ptr failure;
    try {
        items = co_await std::move(listed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyPopup::showSWinToast(QStringLiteral("加载文件列表失败"));
        mylog().severe(MyLogItem(QStringLiteral("加载文件列表失败"), QStringList{errorText(failure), QString::number(connection.id)}));
        co_return false;
    }
    // The settings that decide which extensions become songs are fetched on this thread, and the
    // worker gets a copy. Without the playlist store an empty configuration is used.
    MyLocalFileConfig_c config({}, {});
    if (MyStoreRegistry::has<PlaylistStore>())
        config = GlobalStore::playlist_s()->localSongsConfig();
    // Every listing draws new song ids from the program's one random source (on this thread).
    QList<qint64> sids;
    sids.reserve(items.size());
    // One id for each item, folders too, which keeps the indexes aligned for buildListing(). The
    // values run from 1000000 to 2148483647, which is past the 32-bit signed maximum, hence
    // qint64.
    for (qsizetype i = 0; i < items.size(); ++i)
        sids << 1000000 + qint64(MyGlobalUtil_c::random().bounded(Q_INT64_C(2147483648)));
    // The worker owns everything it reads: the lists are moved into the closure and are not usable
    // here afterwards, which is why items.size() is taken earlier.
    QFuture<Listing> building = QtConcurrent::run([items = std::move(items), songs = std::move(info.songs), config,
                                                   id = connection.id, sids = std::move(sids)] {
        return buildListing(items, songs, config, id, sids);
    });
    Listing listing = co_await building;
    // Copies of an entry share their content, so callers find the new children in the copy they
    // kept. Both setters come after the last suspension, so nobody sees new children with old
    // songs.
    entry.setChildren(std::move(listing.children));
    entry.setSongs(std::move(listing.songs));
    co_return true;
}

void WebdavFolderListCtrl::pageStart() { myDetach(pageStartTask(), QStringLiteral("WebdavFoldersPage.initDo"), mylog()); }

QCoro::Task<> WebdavFolderListCtrl::pageStartTask()
{
    QPointer<WebdavFolderListCtrl> self(this);
    QPointer<MyDirListStore> s = typedStore();
    if (!s)
        co_return;
    // An empty folder stack falls back to a fresh root, so the page can start without a root
    // having been set.
    const MyDirEntity_c root = dirs().stack().value(0, rootEntity());
    s->setIsAllShimmer(true);
    // The connection as fetched by id: the list's record may carry its credentials as the
    // service lists them, enciphered; the share files are written with the plain ones.
    if (WebdavStore *store = webdavStore(); store && m_webdav.id >= 0) {
        // If the fetch finds no record, the one given as an option stays in use.
        const std::optional<WebdavEntity_c> fetched = co_await store->get_webdavItem(m_webdav.id);
        if (!self || !s)
            co_return;
        if (fetched) {
            // Assigned directly because setWebdav() ignores values once the controller is
            // initialised; the signal therefore has to be sent by hand.
            m_webdav = *fetched;
            emit optionsChanged();
        }
    }
    const MyWebdavClientPtr c = co_await client();
    if (!self || !s)
        co_return;
    if (!c) {
        MyPopup::showSWinToast(QStringLiteral("webdav连接失败"));
    } else {
        const bool listed = co_await loadDir(c, root, m_webdav);
        if (!self || !s)
            co_return;
        // After a failed listing the root is not installed and loadDir() has already shown its
        // toast, so all that is left is to end the placeholder.
        if (listed)
            initDo(root);
    }
    s->setIsAllShimmer(false);
}

QCoro::Task<bool> WebdavFolderListCtrl::defOnReflush()
{
    QPointer<WebdavFolderListCtrl> self(this);
    // The folder is fixed before the first wait, because the user may move to another one while
    // the request runs.
    const MyDirEntity_c folder = dirs().current();
    emit folderChanged();
    const MyWebdavClientPtr c = co_await client();
    if (!c || !self)
        co_return false;
    const bool listed = co_await loadDir(c, folder, m_webdav);
    if (!self)
        co_return listed;
    // If /a/ was being refreshed and the user is now in /a/b/, the rows of /a/b/ stay. The fresh
    // listing is still kept in the entry of /a/ for the next visit.
    if (listed && dirs().current() == folder)
        if (MyDirListStore *s = typedStore())
            s->update_list(folder.children().value_or(QList<MyDirEntity_c>()));
    co_return listed;
}

MyQmlTask WebdavFolderListCtrl::reloadFolder() { return defOnReflush(); }

void WebdavFolderListCtrl::showFolder()
{
    if (MyDirListStore *s = typedStore())
        s->update_list(dirs().current().children().value_or(QList<MyDirEntity_c>()));
}

QCoro::Task<> WebdavFolderListCtrl::enterAndLoad(MyDirEntity_c entry)
{
    QPointer<WebdavFolderListCtrl> self(this);
    enterFolder(entry);
    // An unset children value means not listed yet, whereas a folder listed as empty has a list
    // with no items and is not requested again.
    if (entry.children())
        co_return;
    QPointer<MyDirListStore> s = typedStore();
    if (!s)
        co_return;
    s->setIsAllShimmer(true);
    // With no client nothing is loaded, and the code below then shows an entry without children as
    // an empty list.
    if (const MyWebdavClientPtr c = co_await client(); c && self)
        co_await loadDir(c, entry, m_webdav);
    if (!self || !s)
        co_return;
    s->setIsAllShimmer(false, false);
    // Rows are replaced just when this folder is still the one shown; otherwise they belong to
    // another folder and merely need a redraw once the placeholder is gone.
    if (dirs().current() == entry)
        s->update_list(entry.children().value_or(QList<MyDirEntity_c>()));
    else
        s->update();
}

QCoro::Task<> WebdavFolderListCtrl::playEntry(MyDirEntity_c entry)
{
    QPointer<WebdavFolderListCtrl> self(this);
    if (!m_queue || !entry.song())
        co_return;
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::tempWebdavPid;
    list.type = 101;
    list.access = 200;
    list.state = 200;
    // The playlist takes all songs of the folder in listing order, which can differ from the
    // sorted rows on screen.
    list.setSongs(dirs().current().songs().value_or(QList<SongEntity_c>()));
    const bool played = co_await m_queue->play_ssong(list, *entry.song(), true, true);
    if (!self)
        co_return;
    if (MyDirListStore *s = typedStore())
        s->update();
    // The playing page opens when playback was accepted and the user's setting asks for it;
    // without a settings store it stays closed.
    if (played && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->autoIntoMusicWarp())
        myDetach(MyRoute_c::toNamed(QStringLiteral("/musicWarp")), QStringLiteral("open the playing page"), mylog());
}

void WebdavFolderListCtrl::defOnItemTap(const MyDirEntity_c &entry)
{
    if (entry.isDir()) {
        myDetach(enterAndLoad(entry), QStringLiteral("enter a WebDAV folder"), mylog());
        return;
    }
    // A file that is no song is ignored here without a message, unlike in pickTap().
    if (entry.song())
        myDetach(playEntry(entry), QStringLiteral("play a WebDAV song"), mylog());
}

void WebdavFolderListCtrl::pickTap(const MyDirEntity_c &entry)
{
    // Folders open as they do when browsing. Earlier picks survive the move because the selection
    // is keyed by full path, not by row.
    if (entry.isDir()) {
        defOnItemTap(entry);
        return;
    }
    if (!entry.song()) {
        MyListUi::instance()->toast(QStringLiteral("请选择歌曲文件"));
        return;
    }
    if (!m_selection)
        return;
    if (m_selection->multiple) {
        if (m_selection->contains(entry.path()))
            m_selection->remove(entry.path());
        else
            m_selection->add(entry);
    } else {
        // In single choice the old pick is cleared first, so at most one entry remains. Tapping
        // the chosen song again keeps it chosen, whereas with multiple choice it would be dropped.
        m_selection->clear();
        m_selection->add(entry);
    }
    if (MyDirListStore *s = typedStore())
        s->update();
}

WebdavFolderListCtrl::ItemFn WebdavFolderListCtrl::onItemTapFun()
{
    // The mode is read at the tap, so one callback serves all modes.
    return [this](const MyDirEntity_c &entry, int) {
        if (m_mode == Picked)
            return;
        if (m_mode == Pick)
            pickTap(entry);
        else
            defOnItemTap(entry);
    };
}

WebdavFolderListCtrl::TestFn WebdavFolderListCtrl::selectedFun()
{
    return [this](const MyDirEntity_c &entry, int) {
        switch (m_mode) {
        case Pick: return m_selection && m_selection->contains(entry.path());
        case Picked: return false;
        // Songs are compared by id, not by path, and a folder is never marked.
        default: return !entry.isDir() && entry.song() && entry.song()->sid == playingSid();
        }
    };
}

WebdavFolderListCtrl::CtrlBtn<std::function<void()>> WebdavFolderListCtrl::onPositionTapFun()
{
    if (m_mode == Picked)
        return CtrlBtn<std::function<void()>>::hidden();
    return CtrlBtn<std::function<void()>>::shown([this] {
        MyDirListStore *s = typedStore();
        if (!s)
            return;
        std::function<bool(const MyDirEntity_c &, int)> test;
        // The target is captured when the button is pressed, so a change of song during scrolling
        // does not alter the search. The selection is held as a guarded pointer and matches
        // nothing once it is gone.
        if (m_mode == Pick)
            test = [sel = m_selection](const MyDirEntity_c &e, int) { return sel && sel->contains(e.path()); };
        else
            test = [sid = playingSid()](const MyDirEntity_c &e, int) { return e.song() && e.song()->sid == sid; };
        myDetach(s->scrollToFirstWhen(test), QStringLiteral("scroll to the marked entry"), mylog());
    });
}

WebdavFolderListCtrl::CtrlBtn<WebdavFolderListCtrl::RemoveFn> WebdavFolderListCtrl::onRemoveDoFun()
{
    if (m_mode == Picked)
        return CtrlBtn<RemoveFn>::shown([this](QList<int> rows) -> QCoro::Task<bool> {
            MyDirListStore *s = typedStore();
            if (!s)
                co_return false;
            std::sort(rows.begin(), rows.end());
            // Row numbers refer to the store as it is now, so the paths must leave the selection
            // before removeAt() shifts the rows. Nothing on the server is touched in this mode.
            for (auto it = rows.crbegin(); it != rows.crend(); ++it)
                if (*it >= 0 && *it < s->count() && m_selection)
                    m_selection->remove(s->at(*it).path());
            s->removeAt(rows);
            s->clearChecks();
            emit selectionEdited();
            co_return false;
        });
    return CtrlBtn<RemoveFn>::shown([this](QList<int> rows) -> QCoro::Task<bool> {
        co_await defOnRemoveDo(std::move(rows));
        co_return false;
    });
}

QCoro::Task<bool> WebdavFolderListCtrl::defOnRemoveDo(QList<int> rows)
{
    QPointer<WebdavFolderListCtrl> self(this);
    QPointer<MyDirListStore> s = typedStore();
    const MyWebdavClientPtr c = co_await client();
    if (!c || !self || !s)
        co_return false;
    std::sort(rows.begin(), rows.end());
    // Rows are turned into entries before the first deletion, so a list that changes during the
    // requests cannot redirect a later one to another file.
    QList<MyDirEntity_c> entries;
    for (const int row : std::as_const(rows))
        if (row >= 0 && row < s->count())
            entries << s->at(row);
    std::exception_ptr failure;
    try {
        // The first failure ends the loop. For rows 2, 5 and 7 with 5 failing, 7 is already
        // deleted and 2 is not attempted.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            co_await c->remove(it->path());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        mylog().severe(MyLogItem(QStringLiteral("webdav文件删除失败"), QStringList{QString::number(m_webdav.id), errorText(failure)}));
        co_return false;
    }
    // The server work is done by now, so the answer is true even if the controller no longer
    // exists.
    if (!self)
        co_return true;
    if (m_mode == Search && m_origin) {
        // The search list's entries went from the folder the origin shows.
        co_await m_origin->defOnReflush();
        // Reloading the origin does not refresh this search list, so its rows are taken out here.
        if (self && s)
            s->removeAt(rows);
        co_return true;
    }
    // The reload's own result is ignored: once the files are deleted, the removal counts as
    // successful.
    co_await defOnReflush();
    co_return true;
}

MyQmlTask WebdavFolderListCtrl::removeRow(int index)
{
    // The lambda captures nothing on purpose. Its closure dies when this function returns, while
    // parameters are copied into the coroutine frame and survive each suspension.
    return [](QPointer<WebdavFolderListCtrl> self, int row) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        QList<int> rows;
        rows << row;
        const bool removed = co_await self->defOnRemoveDo(rows);
        if (!removed || !self)
            co_return removed;
        if (MyDirListStore *s = self->typedStore()) {
            QList<int> checks;
            // Ticks behind the removed row move up by one and its own tick goes: removing row 3
            // from ticks 1, 3, 5 leaves 1, 4.
            for (const int c : s->checkIndexList())
                if (c != row)
                    checks << (c > row ? c - 1 : c);
            s->setCheckIndexList(checks, false);
            s->setEditChange(true);
        }
        co_return true;
    }(this, index);
}

std::optional<MyListEvent_c<WebdavFolderListCtrl::AsyncFn>> WebdavFolderListCtrl::onReflushFun()
{
    // The rows here come from the selection, so there is no server folder to list again.
    if (m_mode == Picked)
        return MyListEvent_c<AsyncFn>{MyListEventState_e::Disable, {}};
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [this]() { return defOnReflush(); }};
}

WebdavFolderListCtrl::CtrlBtn<WebdavFolderListCtrl::EditFn> WebdavFolderListCtrl::onEditSaveFun()
{
    return m_mode == Picked ? CtrlBtn<EditFn>::hidden() : MyDirListCtrl::onEditSaveFun();
}

WebdavFolderListCtrl::CtrlBtn<WebdavFolderListCtrl::EditFn> WebdavFolderListCtrl::onEditCancelFun()
{
    return m_mode == Picked ? CtrlBtn<EditFn>::hidden() : MyDirListCtrl::onEditCancelFun();
}

MyListCtrlBase::MenuFn WebdavFolderListCtrl::onMenuTapFun()
{
    QPointer<WebdavFolderListCtrl> self(this);
    return [self](MenuRows rows, bool) -> QCoro::Task<std::optional<MenuRows>> {
        // With the controller gone the menu keeps the rows it was given.
        if (!self)
            co_return rows;
        auto row = [](const char *id, const char *title, const char *subtitle, const char *image) {
            return MyListMenuRow_c{.id = QString::fromLatin1(id),
                                   .title = QString::fromUtf8(title),
                                   .subtitle = QString::fromUtf8(subtitle),
                                   .svgImg = QString::fromLatin1(image),
                                   .emphasis = true,
                                   .pointRight = true};
        };
        MyListMenuRow_c mkdir = row("mkdir", "创建文件夹", "", "addition");
        mkdir.onTap = [self] {
            MyListUi::instance()->closeMenu();
            if (self)
                self->makeFolderTap();
        };
        MyListMenuRow_c search = row("search", "搜索", "", "search");
        search.onTap = [self] {
            MyListUi::instance()->closeMenu();
            if (self)
                emit self->searchRequested();
        };
        MyListMenuRow_c append = row("appendToList", "添加到歌单", "将选中的歌曲添加到歌单中", "share");
        append.onTap = [self] {
            if (self)
                self->addToPlaylistTap();
        };
        MyListMenuRow_c help = row("help", "帮助", "通过Tesselo上传歌曲能获得更多优化", "info");
        help.onTap = [self] {
            if (self)
                emit self->helpRequested();
        };
        // The kit's "下载" row (network songs) is already in front of the kit's own rows.
        rows.prepend(help);
        // Each prepend goes to the very front, so the calls run backwards: the final order is
        // create folder, search, add to playlist, help, then the rows passed in.
        rows.prepend(append);
        rows.prepend(search);
        rows.prepend(mkdir);
        co_return rows;
    };
}

void WebdavFolderListCtrl::makeFolderTap()
{
    QPointer<WebdavFolderListCtrl> self(this);
    TextInputPageArg_c::Opt opt;
    opt.title = QStringLiteral("创建文件夹");
    opt.tip = QStringLiteral("请输入文件夹名称");
    opt.onConfirmAsync = [self](TextInputPageArg_c *arg) -> QCoro::Task<> {
        // The user can close the input page while the request is running, so the page is guarded
        // separately from the controller.
        QPointer<TextInputPageArg_c> page(arg);
        const QString name = arg->text();
        if (name.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请输入文件夹名称"));
            co_return;
        }
        if (!self)
            co_return;
        // The page closes after success; on failure it stays open with the typed name, ready for
        // another try.
        if (co_await self->makeFolder(name) && page)
            page->close();
    };
    // The controller is the QObject parent, so the argument is deleted with it at the latest.
    auto *arg = new TextInputPageArg_c(std::move(opt), this);
    myDetach(MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue(arg)), QStringLiteral("创建文件夹"), mylog());
}

QCoro::Task<bool> WebdavFolderListCtrl::makeFolder(QString name)
{
    QPointer<WebdavFolderListCtrl> self(this);
    // Read before waiting, so the new folder is created where the user asked even if another
    // folder is shown by then.
    const QString folder = dirs().currentPath();
    const MyWebdavClientPtr c = co_await client();
    if (!c || !self)
        co_return false;
    std::exception_ptr failure;
    try {
        // The folder path ends in "/", so "/music/" and "live" join to "/music/live".
        co_await c->mkdir(folder + name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        mylog().severe(MyLogItem(QStringLiteral("webdav 创建文件夹失败"), QStringList{errorText(failure), folder, name}));
        co_return false;
    }
    if (self)
        co_await defOnReflush();
    co_return true;
}

void WebdavFolderListCtrl::renameTap(int index)
{
    MyDirListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return;
    // The entry is copied now because the row number may point to something else by the time the
    // name is confirmed.
    const MyDirEntity_c entry = s->at(index);
    QPointer<WebdavFolderListCtrl> self(this);
    TextInputPageArg_c::Opt opt;
    opt.title = QStringLiteral("重命名");
    // The name is offered with its extension because renameEntry() uses the text as typed; leaving
    // out ".mp3" would remove it on the server too.
    opt.text = entry.name();
    opt.onConfirmAsync = [self, entry](TextInputPageArg_c *arg) -> QCoro::Task<> {
        QPointer<TextInputPageArg_c> page(arg);
        const QString name = arg->text();
        if (name.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请输入名称"));
            co_return;
        }
        if (!self)
            co_return;
        if (co_await self->renameEntry(entry, name) && page)
            page->close();
    };
    auto *arg = new TextInputPageArg_c(std::move(opt), this);
    myDetach(MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue(arg)), QStringLiteral("重命名"), mylog());
}

QCoro::Task<bool> WebdavFolderListCtrl::renameEntry(MyDirEntity_c entry, QString newName)
{
    QPointer<WebdavFolderListCtrl> self(this);
    const QString folder = dirs().currentPath();
    // Both ends of a folder rename need the closing slash: "/music/" with "old" becomes
    // "/music/old/", while a file gets no suffix.
    const QString suffix = entry.isDir() ? QStringLiteral("/") : QString();
    const QString to = folder + newName + suffix;
    const MyWebdavClientPtr c = co_await client();
    WebdavStore *store = webdavStore();
    if (!c || !self || !store)
        co_return false;
    // Shared by two steps: the rename itself and the later song-info write both report through it.
    std::exception_ptr failure;
    try {
        co_await c->rename(folder + entry.name() + suffix, to);
    } catch (...) {
        failure = std::current_exception();
    }
    // The song-info entry of the song goes with its file.
    if (!failure && entry.song() && !entry.song()->audio.isEmpty()) {
        std::optional<QList<SongEntity_c>> songs = co_await store->tryReadSongsInfo(m_webdav, folder);
        // When the song-info file could not be read or has no entries it is left alone, and the
        // rename still succeeds.
        if (songs && !songs->isEmpty()) {
            const SongAudioSrc_c old = entry.song()->audio.first();
            for (SongEntity_c &song : *songs) {
                // The entry is found by its first audio source, the same one buildListing()
                // matches on.
                if (song.audio.isEmpty() || !SongEntity_c::contrastAudioSrc(song.audio.first(), old))
                    continue;
                // Just the path inside the source changes and the connection id is kept. With the
                // old path left in place, buildListing() would no longer match the file and its
                // artist, cover and lyric would not show.
                WebdavSrc_c inner = WebdavSrc_c::fromString(old.src);
                inner.info.path = to;
                song.audio = {SongAudioSrc_c(inner.toString(), old.info)};
                break;
            }
            // A failed write is treated like a failed rename: it is logged, false is returned and
            // the input page stays open.
            if (!co_await store->setWebdavSongsInfo(m_webdav, folder, *songs))
                failure = std::make_exception_ptr(MyException(QStringLiteral("the song-info file was not written")));
        }
    }
    if (failure) {
        mylog().severe(MyLogItem(QStringLiteral("webdav 重命名失败"), QStringList{errorText(failure), folder, newName}));
        co_return false;
    }
    if (self)
        co_await defOnReflush();
    co_return true;
}

MyQmlTask WebdavFolderListCtrl::details(int index)
{
    MyDirListStore *s = typedStore();
    // The row is resolved before the coroutine starts. A bad index yields an empty entry, which is
    // answered with an empty QVariant and not with {ok: false}.
    const MyDirEntity_c row = s && index >= 0 && index < s->count() ? s->at(index) : MyDirEntity_c();
    return [](QPointer<WebdavFolderListCtrl> self, MyDirEntity_c entry) -> QCoro::Task<QVariant> {
        if (!self || entry.path().isEmpty())
            co_return QVariant();
        const MyWebdavClientPtr c = co_await self->client();
        if (!c || !self)
            co_return QVariant();
        MyWebdavEntry_c props;
        std::exception_ptr failure;
        try {
            props = co_await c->readProps(entry.path());
        } catch (...) {
            failure = std::current_exception();
        }
        QVariantMap out;
        if (failure) {
            MyPopup::showSWinToast(QStringLiteral("文件信息读取失败"));
            // The controller may have gone during the request, so the log then carries -1 as the
            // connection id.
            mylog().severe(MyLogItem(QStringLiteral("webdav文件信息读取失败"),
                                     QStringList{QString::number(self ? self->m_webdav.id : -1), entry.path(), errorText(failure)}));
            out.insert(QStringLiteral("ok"), false);
            co_return out;
        }
        // Times are shown in the local time zone; one the server did not give becomes an empty
        // string.
        const auto time = [](const std::optional<QDateTime> &t) {
            return t ? t->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QString();
        };
        out.insert(QStringLiteral("ok"), true);
        out.insert(QStringLiteral("name"), entry.name());
        out.insert(QStringLiteral("path"), entry.path());
        // Folders are reported with size 0, whatever the server answered.
        out.insert(QStringLiteral("size"), MyParse_c::formatFileSizeStr(props.isDir ? 0 : props.size));
        out.insert(QStringLiteral("type"), props.mimeType);
        out.insert(QStringLiteral("created"), time(props.created));
        out.insert(QStringLiteral("modified"), time(props.modified));
        co_return out;
    }(this, row);
}

void WebdavFolderListCtrl::downloadTicked()
{
    MyDirListStore *s = typedStore();
    if (!s)
        return;
    if (!s->isEditing())
        s->editOpen();
    QList<SongEntity_c> songs;
    // Ticked rows without a song, such as folders, are skipped.
    for (const int index : s->checkIndexList())
        if (index >= 0 && index < s->count() && s->at(index).song())
            songs << *s->at(index).song();
    if (s->checkedCount() == 0)
        MyListUi::instance()->toast(QStringLiteral("请选择要下载的歌曲"));
    else if (MyStoreRegistry::has<SrcStore>())
        SrcStore::to()->getDownloadController()->addDownloadSongList(songs);
    MyListUi::instance()->closeMenu();
}

void WebdavFolderListCtrl::addToPlaylistTap()
{
    // No value means there is nothing to add, and then no signal is sent.
    if (const std::optional<QVariantList> songs = checkedSongsToAdd())
        emit appendSongsRequested(*songs);
}

void WebdavFolderListCtrl::appendRowSong(int index)
{
    MyDirListStore *s = typedStore();
    if (s && index >= 0 && index < s->count() && s->at(index).song())
        emit appendSongsRequested({QVariant::fromValue(*s->at(index).song())});
}

void WebdavFolderListCtrl::selectAllShown()
{
    MyDirListStore *s = typedStore();
    if (!s || !m_selection)
        return;
    // The selection is replaced, not extended: three songs picked in /a/ and then this call in /b/
    // with five songs leave five.
    m_selection->clear();
    for (const MyDirEntity_c &entry : s->list())
        if (!entry.isDir() && entry.song())
            m_selection->add(entry);
    s->update();
}

void WebdavFolderListCtrl::unpickRow(int index)
{
    MyDirListStore *s = typedStore();
    if (!s || index < 0 || index >= s->count())
        return;
    // The path has to be read before removeAt(), since afterwards the same index names the next
    // row or none.
    const QString path = s->at(index).path();
    s->removeAt({index});
    s->clearChecks();
    if (m_selection)
        m_selection->remove(path);
    emit selectionEdited();
}
