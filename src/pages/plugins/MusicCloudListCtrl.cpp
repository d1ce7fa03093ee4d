/*
 * Drives a list of cloud files and the search over it. Hooks given in the options replace the
 * defaults here, except the menu hook, which receives the finished rows and has the last word. The
 * store carries the shared state: rows, ticks, edit mode and the context "myid", which
 * watchPlayingFile() keeps in step with the playing song and selectedFun() reads to mark its row.
 * Menu actions turn ticked rows into songs through checkedSongs() and pass them to the download
 * queue, the playing playlist or another playlist. The search controller runs a second list of the
 * same kind over its own store, filtered from a snapshot of the first one's rows.
 */
#include "MusicCloudListCtrl.h"

#include "GlobalStore.h"
#include "MusicCloudUploadFlow.h"
#include "MyDownloadQueue.h"
#include "MyListUi.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "PluginsCloud.h"

namespace {

const MyLogger &cloudLog()
{
    return PluginsCloud::mylog();
}

// Asks the registry first, so null means that no playlist store is registered. Callers must test
// for it and then do without the playing song.
PlaylistStore *queueStore()
{
    return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr;
}

MyListWidgetOptions_c<MusicCloudListItem_c> fixedOptions(MyListWidgetOptions_c<MusicCloudListItem_c> options)
{
    options.showBtnTipCount = false;   // the list draws its own count
    return options;
}

void queueDownloads(const QList<SongEntity_c> &songs)
{
    // With no queue instance the songs are dropped and only a warning with their number is logged.
    if (MyDownloadQueue_i *queue = MyDownloadQueue_i::instance())
        queue->addDownloadSongList(songs);
    else
        cloudLog().warning(MyLogItem(QStringLiteral("下载队列不可用"), QStringList{QString::number(songs.size())}));
}

} // namespace

QString MusicCloudListRow_c::name() const
{
    // The row's type alone decides which record is read: a file row without its file gives "",
    // even if a folder is set.
    if (isFile())
        return row.file ? row.file->info.name : QString();
    return row.dir ? row.dir->name : QString();
}

MusicCloudListCtrl::MusicCloudListCtrl(QObject *parent) : MusicCloudListCtrl(nullptr, Options(), parent) {}

MusicCloudListCtrl::MusicCloudListCtrl(MusicCloudListStore *store, Options options, QObject *parent)
    : MyListWidgetCtrl<MusicCloudListItem_c>(store, fixedOptions(std::move(options)), parent)
{
}

void MusicCloudListCtrl::setEnableUpload(bool on)
{
    if (m_enableUpload == on)
        return;
    m_enableUpload = on;
    emit optionsChanged();
}

void MusicCloudListCtrl::setEnableAddToOther(bool on)
{
    if (m_enableAddToOther == on)
        return;
    m_enableAddToOther = on;
    emit optionsChanged();
}

QString MusicCloudListCtrl::countTextOf(bool editing, int ticked, int rows)
{
    // Ticks count only in edit mode: 2 ticked of 5 gives "2/5", while no ticks, or ticks outside
    // edit mode, give "5".
    if (editing && ticked > 0)
        return QString::number(ticked) + u'/' + QString::number(rows);
    return QString::number(rows);
}

QString MusicCloudListCtrl::cloudCountText() const
{
    const MyListBaseStore *s = store();
    return s ? countTextOf(s->isEditing(), s->checkedCount(), s->count()) : QStringLiteral("0");
}

void MusicCloudListCtrl::flushContext_myid(MyListBaseStore *store)
{
    if (!store)
        return;
    // Stays invalid when nothing is playing or the first source is of another kind. It is still
    // written below, which clears the mark of the previous song.
    QVariant myid;
    if (PlaylistStore *queue = queueStore()) {
        const std::optional<SongAudioSrc_c> first = queue->ssong().tryGetAudioSrc();
        if (first && first->info.type == MySrcType_e::MyId)
            myid = first->src;
    }
    store->setContext(QStringLiteral("myid"), myid);
}

void MusicCloudListCtrl::watchPlayingFile(MyListBaseStore *store)
{
    if (!store)
        return;
    // The first flush sets the context before any change signal arrives; it asks for no redraw,
    // unlike the handler below.
    flushContext_myid(store);
    // The store is the connection's context object, so the captured pointer is not used after the
    // store is destroyed. The context must be written before update(), or the redraw would still
    // show the old mark.
    if (PlaylistStore *queue = queueStore())
        store->addWorker(QObject::connect(queue, &PlaylistStore::ssongChanged, store, [store] {
            flushContext_myid(store);
            store->update();
        }));
}

bool MusicCloudListCtrl::textMatches(const QString &a, const QString &b)
{
    const QString x = a.toLower();
    const QString y = b.toLower();
    // Matching both ways lets a long text find a short name: "love song" finds "Love". An empty
    // string is contained in everything, so callers have to exclude it themselves.
    return x.contains(y) || y.contains(x);
}

QList<MusicCloudListItem_c> MusicCloudListCtrl::searchSongs(const QList<MusicCloudListItem_c> &rows, const QString &text,
                                                           const std::function<void(const QList<MusicCloudListItem_c> &)> &result)
{
    QList<MusicCloudListItem_c> out;
    if (text.isEmpty()) {
        out = rows;
    } else {
        // The empty test is needed because textMatches() accepts an empty string: without it, a
        // file with no artist would match every search.
        auto hit = [&text](const QString &s) { return !s.isEmpty() && textMatches(s, text); };
        for (const MusicCloudListItem_c &row : rows) {
            // A row whose record is absent never matches a text, but it is kept when the text is
            // empty. The order of the rows is preserved.
            const bool match = row.type == MusicCloudListItemType_e::FileItem
                                   ? row.file && (hit(row.file->info.name) || hit(row.file->info.artist))
                                   : row.dir && hit(row.dir->name);
            if (match)
                out.append(row);
        }
    }
    if (result)
        result(out);
    return out;
}

QVariantList MusicCloudListCtrl::searchRows() const
{
    QVariantList out;
    if (const MusicCloudListStore *s = cloudStore())
        for (const MusicCloudListItem_c &row : s->list())
            out.append(QVariant::fromValue(row));
    return out;
}

void MusicCloudListCtrl::initFunction()
{
    // The base class sets up first; the two connections are then added as workers of the store.
    // The count text depends on rows, ticks and edit mode, so both store signals lead to a fresh
    // reading of it.
    MyListWidgetCtrl<MusicCloudListItem_c>::initFunction();
    if (MyListBaseStore *s = store())
        s->addWorker(connect(s, &MyListBaseStore::updated, this, &MusicCloudListCtrl::cloudCountChanged));
    if (MyListBaseStore *s = store())
        s->addWorker(connect(s, &MyListBaseStore::countChanged, this, &MusicCloudListCtrl::cloudCountChanged));
}

MusicCloudListCtrl::TestFn MusicCloudListCtrl::selectedFun()
{
    if (m_options.selected)
        return m_options.selected;
    return [this](const MusicCloudListItem_c &row, int) {
        const MyListBaseStore *s = store();
        const QVariant myid = s ? s->getContextValue(QStringLiteral("myid")) : QVariant();
        // An invalid context must be ruled out before comparing: it converts to "", which would
        // equal the "" used below for a row without a file and mark that row as playing.
        if (row.type != MusicCloudListItemType_e::FileItem || !myid.isValid() || myid.isNull())
            return false;
        return (row.file ? row.file->fileNameId : QString()) == myid.toString();
    };
}

MusicCloudListCtrl::ItemFn MusicCloudListCtrl::onItemTapFun()
{
    if (m_options.onItemTap)
        return m_options.onItemTap;
    // A row that gives no song, or a missing playlist store, makes the tap do nothing. The current
    // playlist is passed along with the song, and the playback task is detached because this hook
    // returns nothing to await.
    return [](const MusicCloudListItem_c &row, int) {
        const std::optional<SongEntity_c> song = row.toSong();
        PlaylistStore *queue = queueStore();
        if (!song || !queue)
            return;
        myDetach(queue->play_ssong(queue->slist(), *song, true), QStringLiteral("play a cloud file"), cloudLog());
    };
}

std::optional<MyListEvent_c<MusicCloudListCtrl::AsyncFn>> MusicCloudListCtrl::onReflushFun()
{
    if (m_options.onReflush)
        return m_options.onReflush;
    // The controller may be destroyed while the folder is being read, so the task holds a guarded
    // pointer and tests it again after the wait.
    QPointer<MusicCloudListCtrl> self(this);
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [self]() -> QCoro::Task<bool> {
                                      PluginsCloud *cloud = PluginsCloud::to();
                                      if (!cloud)
                                          co_return false;
                                      std::optional<MusicCloudEntity_c> dir = co_await cloud->cloud_netGetRootDir();
                                      if (!self || !dir || !self->cloudStore())
                                          co_return false;
                                      // No value means the contents could not be read, and the old
                                      // rows stay. An empty list is a valid answer: it replaces
                                      // the rows and counts as success.
                                      const std::optional<QList<MusicCloudListItem_c>> rows = dir->getContentList();
                                      if (!rows)
                                          co_return false;
                                      self->cloudStore()->update_list(*rows);
                                      co_return true;
                                  }};
}

MusicCloudListCtrl::CtrlBtn<std::function<void()>> MusicCloudListCtrl::onPositionTapFun()
{
    if (m_options.onPositionTap)
        return *m_options.onPositionTap;
    return CtrlBtn<std::function<void()>>::shown([this] {
        MusicCloudListStore *s = cloudStore();
        // The test is fetched at each tap, so the scroll looks for the same row that the list
        // marks, whether the rule comes from the owner or from the default.
        TestFn selected = selectedFun();
        if (s && selected)
            myDetach(s->scrollToFirstWhen(selected), QStringLiteral("scroll to the playing file"), cloudLog());
    });
}

MusicCloudListCtrl::TipFn MusicCloudListCtrl::onRemoveDoItemTipFun()
{
    if (m_options.onRemoveDoItemTip)
        return m_options.onRemoveDoItemTip;
    // Rows other than files, and file rows without a file, give an empty text.
    return [](const MusicCloudListItem_c &row, int) {
        if (row.type != MusicCloudListItemType_e::FileItem || !row.file)
            return QString();
        return row.file->info.name;
    };
}

MusicCloudListCtrl::CtrlBtn<MusicCloudListCtrl::EditFn> MusicCloudListCtrl::onEditSaveFun()
{
    // Without a save handler there is no save button.
    return m_options.onEditSave.value_or(CtrlBtn<EditFn>::hidden());
}

QList<SongEntity_c> MusicCloudListCtrl::checkedSongs() const
{
    QList<SongEntity_c> songs;
    const MusicCloudListStore *s = cloudStore();
    if (!s)
        return songs;
    // Indexes outside the present rows are skipped, as are rows that give no song, so the result
    // can be shorter than the number of ticks.
    for (const int index : s->checkIndexList())
        if (index >= 0 && index < s->count())
            if (std::optional<SongEntity_c> song = s->at(index).toSong())
                songs.append(*song);
    return songs;
}

void MusicCloudListCtrl::downloadTap()
{
    MusicCloudListStore *s = cloudStore();
    if (!s)
        return;
    // Edit mode is opened first, so that a user who has ticked nothing finds the list ready for
    // ticking once the toast appears and the menu closes.
    if (!s->isEditing())
        s->editOpen();
    // The ticks are left in place after queueing, unlike in the two add actions.
    if (s->checkedCount() > 0)
        queueDownloads(checkedSongs());
    else
        MyListUi::instance()->toast(QStringLiteral("请选择要下载的歌曲"));
    MyListUi::instance()->closeMenu();
}

void MusicCloudListCtrl::addToPlaylistTap()
{
    MusicCloudListStore *s = cloudStore();
    if (!s)
        return;
    if (!s->isEditing())
        s->editOpen();
    if (s->checkedCount() == 0) {
        MyListUi::instance()->toast(QStringLiteral("请选择要添加的歌曲"));
        MyListUi::instance()->closeMenu();
        return;
    }
    // Counts the songs that addSong() accepted, not the ticked ones: if it takes 3 of 5, the toast
    // says 3. The callback writes to this local by reference, so updateSlist() has to run it
    // before returning.
    int accepted = 0;
    if (PlaylistStore *queue = queueStore()) {
        const QList<SongEntity_c> songs = checkedSongs();
        queue->updateSlist([&](PlaylistEntity_c &playlist) {
            for (const SongEntity_c &song : songs)
                if (playlist.addSong(song, true))
                    ++accepted;
        });
    }
    // The ticks are cleared even when no song was accepted or there is no playlist store; the
    // toast then reports 0.
    s->clearChecks(false);
    s->update();
    MyListUi::instance()->closeMenu();
    MyListUi::instance()->toast(QStringLiteral("[去重]已添加%1首到播放列表").arg(accepted));
}

QCoro::Task<> MusicCloudListCtrl::addToOtherTap()
{
    MusicCloudListStore *s = cloudStore();
    if (!s)
        co_return;
    if (!s->isEditing())
        s->editOpen();
    if (s->checkedCount() == 0) {
        MyListUi::instance()->toast(QStringLiteral("请选择要添加的歌曲"));
        MyListUi::instance()->closeMenu();
        co_return;
    }
    const QList<SongEntity_c> songs = checkedSongs();
    // Ticks alone do not guarantee songs, since checkedSongs() skips rows that cannot give one.
    if (songs.isEmpty()) {
        MyListUi::instance()->toast(QStringLiteral("选择的内容中没有歌曲"));
        co_return;
    }
    QPointer<MusicCloudListCtrl> self(this);
    const bool added = co_await MusicCloudUploadFlow::appendSongsToList(songs);
    // The user may take a while to choose, so self is tested before cloudStore() touches this
    // object. A failed or abandoned add keeps the ticks for another try.
    if (added && self && cloudStore()) {
        cloudStore()->clearChecks(false);
        cloudStore()->update();
    }
}

MusicCloudListCtrl::MenuFn MusicCloudListCtrl::onMenuTapFun()
{
    QPointer<MusicCloudListCtrl> self(this);
    // Copied out of the options, so the returned function holds its own handler and does not reach
    // into the controller for it.
    MenuFn given = m_options.onMenuTap;
    return [self, given](MenuRows kitRows, bool editing) -> QCoro::Task<std::optional<MenuRows>> {
        // With the controller gone, the kit's rows go back unchanged.
        if (!self)
            co_return kitRows;
        MenuRows rows;
        MyListMenuRow_c search{.id = QStringLiteral("search"), .title = QStringLiteral("搜索"), .svgImg = QStringLiteral("search"),
                               .emphasis = true, .pointRight = true};
        search.onTap = [self] {
            if (!self)
                return;
            // The menu closes before the signal goes out, so the view opens its search sheet after
            // the menu has been told to go.
            MyListUi::instance()->closeMenu();
            emit self->searchRequested();
        };
        rows.append(search);
        if (self->m_enableAddToOther) {
            MyListMenuRow_c other{.id = QStringLiteral("addToOther"), .title = QStringLiteral("添加到其他歌单"),
                                  .subtitle = QStringLiteral("将选择的歌曲批量添加到其他歌单"), .svgImg = QStringLiteral("share"),
                                  .emphasis = true, .pointRight = true};
            other.onTap = [self] {
                if (self)
                    myDetach(self->addToOtherTap(), QStringLiteral("添加到其他歌单"), cloudLog());
            };
            MyListMenuRow_c queue{.id = QStringLiteral("addToPlaylist"), .title = QStringLiteral("添加到播放列表"),
                                  .svgImg = QStringLiteral("share"), .emphasis = true, .pointRight = true};
            queue.onTap = [self] {
                if (self)
                    self->addToPlaylistTap();
            };
            rows.append(other);
            rows.append(queue);
        }
        MyListMenuRow_c download{.id = QStringLiteral("cloudDownload"), .title = QStringLiteral("下载"),
                                 .subtitle = QStringLiteral("下载选中的网络歌曲"), .svgImg = QStringLiteral("download"),
                                 .emphasis = true, .pointRight = true};
        download.onTap = [self] {
            if (self)
                self->downloadTap();
        };
        rows.append(download);
        // The kit's rows come last. A handler from the owner then gets the complete list and
        // decides what is shown; its answer is returned as it is.
        rows.append(kitRows);
        if (given)
            co_return co_await given(rows, editing);
        co_return rows;
    };
}

MyQmlTask MusicCloudListCtrl::upload()
{
    // The guarded pointer is a parameter, not a capture: a coroutine keeps its parameters in its
    // own frame, while captures would vanish with this temporary lambda at the end of the
    // statement.
    return [](QPointer<MusicCloudListCtrl> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await MusicCloudUploadFlow::doUpload(self->cloudStore());
    }(this);
}

MyQmlTask MusicCloudListCtrl::editRow(int index)
{
    return editRowDo(index);
}

QCoro::Task<> MusicCloudListCtrl::editRowDo(int index)
{
    MusicCloudListStore *s = cloudStore();
    if (!s || index < 0 || index >= s->count() || !s->at(index).file)
        co_return;
    QPointer<MusicCloudListCtrl> self(this);
    // Copied before the wait, because the row in the store can change or go away while the editor
    // page is open.
    const MusicCloudFileEntity_c file = *s->at(index).file;
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/plugins/cloud/editSong"), QVariant::fromValue(file));
    // Leaving the editor without a saved file gives a result of another type. The exact type is
    // required, since canConvert() alone also admits values that are merely convertible.
    if (!self || !result.canConvert<MusicCloudFileEntity_c>() || result.metaType() != QMetaType::fromType<MusicCloudFileEntity_c>())
        co_return;
    // The store is fetched again and the upper bound checked again, because the list may have been
    // replaced or shortened meanwhile.
    MusicCloudListStore *now = cloudStore();
    if (!now || index >= now->count())
        co_return;
    now->setItem(index, MusicCloudListItem_c::ofFile(result.value<MusicCloudFileEntity_c>()));
    // Marks the edit as changed, so the replaced row counts as a pending modification of the list.
    now->setEditChange(true);
    now->update();
}

bool MusicCloudListCtrl::downloadRow(int index)
{
    const MusicCloudListStore *s = cloudStore();
    if (!s || index < 0 || index >= s->count())
        return false;
    const std::optional<SongEntity_c> song = s->at(index).toSong();
    if (!song)
        return false;
    // True tells the caller that the row gave a song; whether a queue was there to take it shows
    // only in the log.
    queueDownloads({*song});
    return true;
}

MusicCloudSearchCtrl::~MusicCloudSearchCtrl()
{
    // The result list works on a raw pointer to the store, so it has to be destroyed before the
    // store.
    m_results.reset();
    m_store.reset();
}

void MusicCloudSearchCtrl::setOrigin(MusicCloudListCtrl *origin)
{
    // While the first origin lives, later calls are ignored, so the snapshot and the result list
    // stay paired with it.
    if (m_origin || !origin)
        return;
    m_origin = origin;
    // A list without a store leaves the snapshot empty; the result list is still built, with no
    // rows.
    if (const auto *rows = dynamic_cast<const MusicCloudListStore *>(origin->store()))
        m_rows = rows->list();
    MyListStoreOptions_c storeOptions;
    storeOptions.layoutType = MyListLayoutArg_c::userDefault();
    m_store = std::make_unique<MusicCloudListStore>(m_rows, std::move(storeOptions));
    // The results have their own store and therefore their own "myid", which must be kept up to
    // date here for the default mark to work.
    MusicCloudListCtrl::watchPlayingFile(m_store.get());
    // The opening list's own selection hooks (none where it had none: the defaults).
    const MusicCloudListCtrl::Options &given = origin->options();
    MusicCloudListCtrl::Options options;
    options.selected = given.selected;
    if (given.onItemTap) {
        // A picker's tap changes what is drawn selected: the results redraw too.
        MusicCloudListStore *results = m_store.get();
        options.onItemTap = [results, tap = given.onItemTap](const MusicCloudListItem_c &row, int index) {
            tap(row, index);
            results->update();
        };
    }
    options.onPositionTap = given.onPositionTap;
    m_results = std::make_unique<MusicCloudListCtrl>(m_store.get(), std::move(options));
    m_results->setEnableUpload(false);
    // Runs after the store, its context and the hooks are in place; resultsChanged then shows QML
    // a list that is ready.
    m_results->init();
    emit resultsChanged();
}

void MusicCloudSearchCtrl::search(const QString &text)
{
    // Filters the snapshot, not the rows now shown, so shortening the text brings rows back and an
    // empty text restores them all. Before an origin is set, nothing happens.
    if (m_store)
        m_store->update_list(MusicCloudListCtrl::searchSongs(m_rows, text));
}
