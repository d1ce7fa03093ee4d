/*
 * Opens the bottom sheets that act on songs and carries out what the user chose in them. Sheets
 * are reached through SongSheetUi_i::instance(), and an operation acts on the answer after the
 * awaited sheet has completed. Imports follow one path: a picker gives the songs, and leadSongs
 * puts them at the front of the store in edit mode without storing them; autoSave, wrapped around
 * such an action, saves, cancels or leaves edit mode to the user. A copy to another playlist
 * instead writes its own copy of the target straight to the database or the service.
 */
#include "SongBottomSheet.h"

#include "GlobalStore.h"
#include "MyListUi.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlayListsDetail.h"
#include "PlaylistStore.h"
#include "PlaylistUserLists.h"
#include "SongSearchSheet.h"
#include "SongSelectCtrl.h"

#include <QPointer>

namespace {

// Null means the program's own QML view; see instance().
SongSheetUi_i *g_ui = nullptr;

// Null while no PlaylistStore is registered, so callers must test it; appendSongsTo then ends with
// its failure toast.
PlaylistStore *queue() { return MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr; }

QUrl sheetUrl(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/playlist/") + QLatin1String(file));
}

std::optional<MySize_c> maxSize(double h) { return MySheet_c::maxSize(h); }

// The program's sheets: the QML files of components/playlist, each given its C++ state.
class SongSheetQmlUi : public SongSheetUi_i {
public:
    QCoro::Task<std::optional<PlaylistEntity_c>> pickPlaylist(QString title, std::shared_ptr<MyObj_c<bool>> dedup) override;
    // Takes (order, key) but answers (key, order). Started with order 1 and key 2 and confirmed
    // unchanged, it gives the pair {2, 1}.
    QCoro::Task<std::optional<std::pair<int, int>>> sortSongs(int order, int key) override
    {
        MySheetOpt opt;
        opt.contentProperties = {{QStringLiteral("sortOrder"), order}, {QStringLiteral("sortType"), key},
                                 {QStringLiteral("closesItself"), true}};
        QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(sheetUrl("SongSortSheet.qml")), QStringLiteral("排序"), opt);
        const QVariant result = co_await std::move(showing);
        // A sheet closed without a choice gives no map; toMap() then yields an empty one, and the
        // missing "key" is what tells a dismissal from a choice.
        const QVariantMap chosen = result.toMap();
        if (!chosen.contains(QStringLiteral("key")))
            co_return std::nullopt;
        co_return std::make_pair(chosen.value(QStringLiteral("key")).toInt(), chosen.value(QStringLiteral("order")).toInt());
    }
    QCoro::Task<> searchSongs(SongSearchSheet *search) override
    {
        MySheetOpt opt;
        opt.sizeBuilder = maxSize;
        // The sheet gets a bare pointer, passed as QObject * so that QML can use it. Ownership
        // stays with the caller, who must keep the object alive until this task completes.
        opt.contentProperties = {{QStringLiteral("search"), QVariant::fromValue<QObject *>(search)}};
        QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(sheetUrl("SongSearchSheet.qml")), QStringLiteral("搜索歌曲"), opt);
        co_await std::move(showing);
    }
    QCoro::Task<> selectLocalSong(SongSelectCtrl *select) override
    {
        MySheetOpt opt;
        opt.sizeBuilder = maxSize;
        opt.contentProperties = {{QStringLiteral("select"), QVariant::fromValue<QObject *>(select)}};
        QCoro::Task<QVariant> showing =
            MyPopup::showBottomSheet(QVariant(sheetUrl("LocalSongSelectSheet.qml")), QStringLiteral("选择本地歌曲"), opt);
        co_await std::move(showing);
    }
    QCoro::Task<std::optional<QString>> addMusicMenu(QList<AddMusicRow_c> rows) override
    {
        // AddMusicRow_c is a plain struct without a meta-object, so QML could not read its fields;
        // each row is turned into a map whose keys are the names the sheet reads.
        QVariantList list;
        for (const AddMusicRow_c &row : rows)
            list << QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("subtitle"), row.subtitle},
                                {QStringLiteral("icon"), row.icon},
                                {QStringLiteral("picture"), row.picture}};
        MySheetOpt opt;
        opt.contentProperties = {{QStringLiteral("rows"), list}};
        QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(sheetUrl("AddMusicSheet.qml")), QStringLiteral("添加歌曲"), opt);
        const QVariant chosen = co_await std::move(showing);
        // The type is tested before converting, since toString() on an empty QVariant gives an
        // empty string that would pass for a chosen id.
        if (chosen.typeId() != QMetaType::QString)
            co_return std::nullopt;
        co_return chosen.toString();
    }
    void loading(const QString &text) override { MyPopup::showEasyLoading(text); }
    void success(const QString &text) override { MyPopup::showEasySuccess(text); }
    void error(const QString &text) override { MyPopup::showSWinToast(text); }
};

QCoro::Task<std::optional<PlaylistEntity_c>> SongSheetQmlUi::pickPlaylist(QString title, std::shared_ptr<MyObj_c<bool>> dedup)
{
    // Hands the detail sheet's task on without being a coroutine itself; note that the two
    // arguments change places.
    return PlayListsDetail::showSelectPlaylist(std::move(dedup), std::move(title));
}

} // namespace

SongSheetUi_i *SongSheetUi_i::instance()
{
    // Used whenever no other view is installed. Callers may keep the returned pointer across a
    // wait, as appendSongsTo does, so an installed view must outlive the operations started on it.
    static SongSheetQmlUi program;
    return g_ui ? g_ui : &program;
}

void SongSheetUi_i::setInstance(SongSheetUi_i *ui) { g_ui = ui; }

SongPickers_c::CloudPicker &SongPickers_c::musicCloud()
{
    // Empty until the program assigns a picker through the returned reference; leadFromPicker
    // tests for that before calling it.
    static CloudPicker picker;
    return picker;
}

SongPickers_c::WebdavPicker &SongPickers_c::webdav()
{
    static WebdavPicker picker;
    return picker;
}

const MyLogger &SongBottomSheet::mylog()
{
    static const MyLogger logger(QStringLiteral("SongBottomSheet"));
    return logger;
}

// ---- copy to another playlist ----------------------------------------------------------------

QCoro::Task<bool> SongBottomSheet::showAppendSongToList(QList<SongEntity_c> songs)
{
    // Shared with the sheet, whose switch writes to it; the value is read only after the sheet has
    // closed, and an unset value counts as on.
    auto dedup = std::make_shared<MyObj_c<bool>>(true);
    const QString title = QStringLiteral("(") + QString::number(songs.size()) + QStringLiteral(")添加到...");
    QCoro::Task<std::optional<PlaylistEntity_c>> picking = SongSheetUi_i::instance()->pickPlaylist(title, dedup);
    const std::optional<PlaylistEntity_c> target = co_await std::move(picking);
    if (!target)
        co_return false;
    QCoro::Task<bool> copying = appendSongsTo(std::move(songs), *target, dedup->value.value_or(true));
    co_return co_await std::move(copying);
}

QCoro::Task<bool> SongBottomSheet::appendSongsTo(QList<SongEntity_c> songs, PlaylistEntity_c target, bool dedup)
{
    // Songs and target are taken by value, so they live in the coroutine's frame and remain valid
    // across the waits below, whatever becomes of the caller's lists.
    SongSheetUi_i *ui = SongSheetUi_i::instance();
    PlaylistStore *q = queue();
    ui->loading(QStringLiteral("正在复制..."));
    bool ok = false;
    qsizetype added = 0;
    PlaylistEntity_c work = target;   // the held playlist changes only once this is stored
    // Without a store ok stays false, so the songsPrepended signal further down is never reached
    // with a null q.
    if (!q) {
        ok = false;
    } else if (work.type == 101) {
        // Loading fills work itself. The answer serves only the log here; songAvailable is tested
        // again afterwards, and while it is still false nothing is written, so an unreadable list
        // is not overwritten by the new songs alone.
        if (!work.songAvailable) {
            // A local playlist never saved loads as an empty list.
            QCoro::Task<std::optional<QList<SongEntity_c>>> reading = q->load_playList_song(work);
            if (!co_await std::move(reading))
                mylog().warning(MyLogItem(QStringLiteral("本地歌单的歌曲不可读"), QStringList{QString::number(work.pid)}));
        }
        if (work.songAvailable) {
            // The count covers only the songs really put in front. With 10 held songs and 3 given,
            // one of them a duplicate, added is 2, work.song has 12, and its first 2 are what the
            // signal below carries. If all are duplicates, added is 0: the list is still written
            // and success reported, but no signal is sent.
            added = work.prevSongs(songs, dedup);
            QCoro::Task<bool> writing = q->localLists()->localDB_setSongs(work);
            ok = co_await std::move(writing);   // the held record follows
        }
    } else if (PlaylistUserLists::isSignedIn() && work.uid == PlaylistUserLists::signedInUid()) {
        if (!work.songAvailable) {
            QCoro::Task<std::optional<QList<SongEntity_c>>> loading = q->load_playList_song(work);
            co_await std::move(loading);
        }
        if (work.songAvailable) {
            added = work.prevSongs(songs, dedup);
            QCoro::Task<bool> sending = q->userLists()->post_setSong(work);
            ok = co_await std::move(sending);
            if (ok) {
                // lists_my() is copied, so the new count reaches the program only through
                // set_lists_my(). This happens after the service accepted the songs; a failed send
                // leaves the shown count alone.
                QList<PlaylistEntity_c> mine = q->userLists()->lists_my();
                for (PlaylistEntity_c &held : mine)
                    if (held.pid == work.pid)
                        held.song_num = work.song.size();
                q->userLists()->set_lists_my(std::move(mine));
            }
        }
    } else {
        ui->error(QStringLiteral("不可以选择这个歌单"));
    }
    // A songs page of the playlist may be open (also under other pages): it takes the songs too,
    // or its next save would write its older list over them.
    if (ok && added > 0)
        emit q->songsPrepended(work, work.song.mid(0, added));
    if (ok)
        ui->success((dedup ? QStringLiteral("[去重]") : QString()) + QStringLiteral("成功添加") + QString::number(added)
                    + QStringLiteral("首"));
    else
        ui->error(QStringLiteral("添加失败"));
    co_return ok;
}

// ---- sort and search -------------------------------------------------------------------------

QCoro::Task<> SongBottomSheet::showSortSongs(std::function<void(int key, int order)> onChosen, int order, int key)
{
    // The sheet is asked with (order, key), while its answer and onChosen use (key, order); keep
    // the two apart when changing either side.
    QCoro::Task<std::optional<std::pair<int, int>>> showing = SongSheetUi_i::instance()->sortSongs(order, key);
    const std::optional<std::pair<int, int>> chosen = co_await std::move(showing);
    if (chosen && onChosen)
        onChosen(chosen->first, chosen->second);
}

QCoro::Task<> SongBottomSheet::showSearchSongs(SearchListBuilder builder, PlaylistRef playlist)
{
    // Owned here while the sheet is up, as searchSongs() requires; should the wait throw, the
    // unique_ptr still frees it.
    auto search = std::make_unique<SongSearchSheet>(std::move(playlist), std::move(builder));
    QCoro::Task<> showing = SongSheetUi_i::instance()->searchSongs(search.get());
    co_await std::move(showing);
    // The sheet's view may still hold the list while it leaves: released once the loop is free.
    search.release()->deleteLater();
}

// ---- auto-save -------------------------------------------------------------------------------

QCoro::Task<bool> SongBottomSheet::autoSave(MyListBaseStore *store, std::function<QCoro::Task<bool>()> action)
{
    // The action may wait on a sheet for a long time, and the store can be destroyed meanwhile.
    // The QPointer then turns null, and the action's answer is returned with nothing saved or
    // cancelled.
    QPointer<MyListBaseStore> s(store);
    // Read before the action runs, because the action may open edit mode itself. An import into a
    // closed list goes through leadSongs, which calls editOpen(); asking afterwards would take
    // that for the user's own editing and skip the save.
    const bool wasEditing = s && s->isEditing();
    bool result = false;
    if (action) {
        QCoro::Task<bool> running = action();
        result = co_await std::move(running);
    }
    if (!s)
        co_return result;
    if (s->isChange() || result) {
        if (!wasEditing) {
            // An action may answer true without having marked the store, so the mark is set here
            // before the save handler runs. The save's own answer is not passed on: the caller
            // gets the action's.
            s->setEditChange(true);
            if (s->onEditSaveDoFun) {
                QCoro::Task<bool> saving = s->onEditSaveDoFun();
                co_await std::move(saving);
            }
        }
    } else if (!wasEditing && s->onEditCancleDoFun) {
        // Reached when the action answered false and left the list unchanged, for example after a
        // dismissed picker; any edit mode it opened is closed again. A list the user was already
        // editing is left as it is.
        QCoro::Task<bool> cancelling = s->onEditCancleDoFun();
        co_await std::move(cancelling);
    }
    co_return result;
}

// ---- the local-song picker -------------------------------------------------------------------

QCoro::Task<std::optional<QList<SongEntity_c>>> SongBottomSheet::showSelectLocalSong(SongSelectOptions_c options)
{
    auto select = std::make_unique<SongSelectCtrl>(std::move(options));
    QCoro::Task<> showing = SongSheetUi_i::instance()->selectLocalSong(select.get());
    co_await std::move(showing);
    // Taken out before the controller is given up for deletion; it is released through
    // deleteLater(), not at once, as in showSearchSongs.
    std::optional<QList<SongEntity_c>> result = select->result();
    select.release()->deleteLater();
    co_return result;
}

// ---- the add-music sheet ---------------------------------------------------------------------

QHash<QString, SongBottomSheet::AddMusicAction> &SongBottomSheet::addMusicActions()
{
    static QHash<QString, AddMusicAction> actions;
    return actions;
}

QList<AddMusicRow_c> SongBottomSheet::addMusicRows(bool enableBili, bool enableMusicCloud, bool enableWebdav)
{
    // The local import comes first and the custom song last, whatever the switches say. With all
    // switches off there are 2 rows; with all on there are 8, as the Bilibili switch alone brings
    // 4.
    QList<AddMusicRow_c> rows;
    rows << AddMusicRow_c{QStringLiteral("local"), QStringLiteral("批量导入本地歌曲"), QStringLiteral("选择多首本地歌曲导入"),
                          QStringLiteral("song"), true};
    if (enableMusicCloud)
        rows << AddMusicRow_c{QStringLiteral("cloud"), QStringLiteral("批量导入音乐云盘歌曲"),
                              QStringLiteral("选择多首音乐云盘歌曲导入"), QStringLiteral("cloud"), true};
    if (enableWebdav)
        rows << AddMusicRow_c{QStringLiteral("webdav"), QStringLiteral("导入Webdav歌曲"), QStringLiteral("选择多首webdav歌曲导入"),
                              QStringLiteral("cloud"), true};
    if (enableBili) {
        rows << AddMusicRow_c{QStringLiteral("biliVideos"), QStringLiteral("导入Bili视频合集"),
                              QStringLiteral("将B站视频合集拆分为多首歌曲导入"), QStringLiteral("addSix"), false};
        rows << AddMusicRow_c{QStringLiteral("biliMulti"), QStringLiteral("批量导入Bili视频"),
                              QStringLiteral("导入多个不同bv号的B站视频"), QStringLiteral("addSix"), false};
        rows << AddMusicRow_c{QStringLiteral("biliStar"), QStringLiteral("导入Bili收藏夹"),
                              QStringLiteral("将B站收藏夹拆分为多首歌曲导入"), QStringLiteral("addSix"), false};
        rows << AddMusicRow_c{QStringLiteral("biliUp"), QStringLiteral("导入B站UP的视频"), QStringLiteral("导入指定UP的投稿或合集"),
                              QStringLiteral("addSix"), false};
    }
    rows << AddMusicRow_c{QStringLiteral("custom"), QStringLiteral("添加一首自定义歌曲"), QStringLiteral("自定义歌曲的音源和信息"),
                          QStringLiteral("addition"), true};
    return rows;
}

bool SongBottomSheet::leadSongs(MySongListStore *store, const QList<SongEntity_c> &songs, bool dedup)
{
    if (!store)
        return false;
    // Must come before the insertion, so that the backup taken on opening holds the list without
    // the new songs and a cancel can return to it.
    if (!store->isEditing())
        store->editOpen();
    // Works on a copy to find out which songs pass the dedup, then inserts just those into the
    // store, leaving its existing rows in place. With 5 rows and 3 songs, one a duplicate, added
    // is 2 and the store ends with 7.
    QList<SongEntity_c> items = store->list();
    const qsizetype added = PlaylistEntity_c::cPrevSongs(items, songs, dedup);
    store->insertItems(0, items.mid(0, added));
    MyListUi::instance()->toast((dedup ? QStringLiteral("[去重]") : QString()) + QStringLiteral("成功添加")
                                + QString::number(added) + QStringLiteral("首歌曲"));
    // Marked even when added is 0, and the answer is true then too, so autoSave around this step
    // saves in that case as well.
    store->setEditChange(true);
    // Started but not waited for, which lets leadSongs stay an ordinary function that answers at
    // once.
    myDetach(store->scrollToIndex(0, false), QStringLiteral("scroll to the first row"), mylog());
    return true;
}

namespace {

// Both parameters are held by value: the store as a QPointer because its page may close while the
// picker is open, the picker because a coroutine lambda reads its captures from the function
// object, which must therefore outlive the wait.
QCoro::Task<bool> leadFromPicker(QPointer<MySongListStore> store,
                                 std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>(std::shared_ptr<MyObj_c<bool>>)> picker)
{
    if (!picker) {
        SongBottomSheet::mylog().warning(MyLogItem(QStringLiteral("没有可用的选择器")));
        co_return false;
    }
    auto dedup = std::make_shared<MyObj_c<bool>>(true);
    QCoro::Task<std::optional<QList<SongEntity_c>>> picking = picker(dedup);
    const std::optional<QList<SongEntity_c>> songs = co_await std::move(picking);
    // A dismissed picker, an empty choice and a store destroyed meanwhile all end here, before
    // edit mode is opened or anything is marked.
    if (!songs || songs->isEmpty() || !store)
        co_return false;
    co_return SongBottomSheet::leadSongs(store, *songs, dedup->value.value_or(true));
}

} // namespace

QCoro::Task<bool> SongBottomSheet::menuEvent_leadLocalSongs(MySongListStore *store)
{
    return leadFromPicker(QPointer<MySongListStore>(store), [](std::shared_ptr<MyObj_c<bool>> dedup) {
        SongSelectOptions_c options;
        options.multiple = true;
        options.enableCheckDoDedup = true;
        options.enableCheckLoadInfo = false;
        // The same object leadFromPicker reads after the picker closes, which is how the switch's
        // final position reaches leadSongs.
        options.reDoDedup = std::move(dedup);
        return showSelectLocalSong(std::move(options));
    });
}

QCoro::Task<bool> SongBottomSheet::menuEvent_leadMusicCloudSongs(MySongListStore *store)
{
    // Copies whatever picker is installed at this moment; with none, leadFromPicker logs a warning
    // and answers false.
    return leadFromPicker(QPointer<MySongListStore>(store), SongPickers_c::musicCloud());
}

QCoro::Task<bool> SongBottomSheet::menuEvent_leadWebdavSongs(MySongListStore *store)
{
    return leadFromPicker(QPointer<MySongListStore>(store), SongPickers_c::webdav());
}
