/*
 * Answers the kit's list hooks for a list of local songs. For the tap, the selected mark and the
 * focus control a picker comes first, then a handler from the options, then a default that uses
 * the play queue or the view. Work on the library goes through the view, with rows turned into
 * songs beforehand. View and picker have to be in place before init, as their setters do nothing
 * afterwards. Code that runs after a menu tap or an await tests its QPointers again.
 */
#include "PlaylistLocalSongsCtrl.h"

#include "GlobalStore.h"
#include "LocalSongsViewCtrl.h"
#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistLocalSongsStore.h"
#include "PlaylistStore.h"
#include "SongSelectCtrl.h"

namespace {

// Runs on the way into the base constructor, so these three values win over whatever the creator
// passed. setPicker() later replaces the removal title.
MyListWidgetOptions_c<SongEntity_c> fixedOptions(MyListWidgetOptions_c<SongEntity_c> options)
{
    options.enableDrop = false;
    options.showBtnTipCount = false;   // the view's own count tag sits between play and rescan
    options.removeTipTitle = QStringLiteral("忽略歌曲");
    return options;
}

} // namespace

PlaylistLocalSongsCtrl::PlaylistLocalSongsCtrl(QObject *parent) : PlaylistLocalSongsCtrl(nullptr, nullptr, Options(), parent) {}

// The queue is looked up once, here. When no PlaylistStore is registered it stays null:
// playingSid() then answers -1 and the default tap does nothing.
PlaylistLocalSongsCtrl::PlaylistLocalSongsCtrl(PlaylistLocalSongsStore *store, LocalSongsViewCtrl *view, Options options,
                                               QObject *parent)
    : MyListWidgetCtrl<SongEntity_c>(store, fixedOptions(std::move(options)), parent)
    , m_view(view)
    , m_queue(MyStoreRegistry::has<PlaylistStore>() ? GlobalStore::playlist_s() : nullptr)
{
}

void PlaylistLocalSongsCtrl::setView(LocalSongsViewCtrl *view)
{
    if (isInited() || m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void PlaylistLocalSongsCtrl::setPicker(QObject *picker)
{
    // A null picker fails the cast as well, so before init a picker can be exchanged for another
    // but not taken away through this setter.
    if (isInited() || m_picker == picker || !dynamic_cast<SongPickHooks_i *>(picker))
        return;
    m_picker = picker;
    setRemoveTipTitle(QStringLiteral("取消选择"));
    emit viewChanged();
}

// Cast afresh at each call from the QPointer, so the answer turns null once the picker object is
// destroyed, and callers must test it.
SongPickHooks_i *PlaylistLocalSongsCtrl::pickHooks() const { return dynamic_cast<SongPickHooks_i *>(m_picker.data()); }

PlaylistLocalSongsStore *PlaylistLocalSongsCtrl::songsStore() const { return qobject_cast<PlaylistLocalSongsStore *>(store()); }

qint64 PlaylistLocalSongsCtrl::playingSid() const { return m_queue ? m_queue->ssong().sid : -1; }

// selectedFun() works out the mark when asked, so a song change needs only a redraw. The store is
// the connection's context object: the connection ends with it, and the lambda's plain pointer is
// not used after that.
void PlaylistLocalSongsCtrl::initFunction()
{
    MyListWidgetCtrl<SongEntity_c>::initFunction();
    // The playing mark follows the queue.
    if (MySongListStore *s = typedStore(); s && m_queue)
        s->addWorker(connect(m_queue, &PlaylistStore::ssongChanged, s, [s] { s->update(); }));
}

PlaylistLocalSongsCtrl::TestFn PlaylistLocalSongsCtrl::selectedFun()
{
    if (SongPickHooks_i *pick = pickHooks()) {
        // The interface pointer cannot tell that its object is gone. The QPointer to the same
        // object can, so it is tested before each call through pick.
        QPointer<QObject> guard = m_picker;
        return [pick, guard](const SongEntity_c &song, int) { return guard && pick->pickSelected(song); };
    }
    if (m_options.selected)
        return m_options.selected;
    // Asks the queue at each call instead of keeping a sid, which lets the redraw after
    // ssongChanged move the mark.
    return [this](const SongEntity_c &song, int) { return song.sid == playingSid(); };
}

PlaylistLocalSongsCtrl::ItemFn PlaylistLocalSongsCtrl::onItemTapFun()
{
    if (SongPickHooks_i *pick = pickHooks()) {
        QPointer<QObject> guard = m_picker;
        return [pick, guard](const SongEntity_c &song, int) {
            if (guard)
                pick->pickTap(song);
        };
    }
    if (m_options.onItemTap)
        return m_options.onItemTap;
    return [this](const SongEntity_c &song, int) {
        if (!m_queue || !m_view || !m_view->library())
            return;
        // Hands the queue the library's whole list with the tapped song, not the rows on show,
        // which a keyword may have narrowed.
        myDetach(m_queue->play_ssong(m_view->library()->localSongs(), song, true), QStringLiteral("play a local song"),
                 LocalSongsViewCtrl::mylog());
    };
}

std::optional<MyListEvent_c<PlaylistLocalSongsCtrl::AsyncFn>> PlaylistLocalSongsCtrl::onReflushFun()
{
    if (m_options.onReflush)
        return m_options.onReflush;
    QPointer<LocalSongsViewCtrl> view = m_view;
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [view]() -> QCoro::Task<bool> {
                                      // refresh() is not awaited, so true says only that the pull
                                      // was taken, and it comes even when the view is gone.
                                      if (view)
                                          view->refresh();
                                      co_return true;
                                  }};
}

PlaylistLocalSongsCtrl::CtrlBtn<std::function<void()>> PlaylistLocalSongsCtrl::onPositionTapFun()
{
    if (SongPickHooks_i *pick = pickHooks()) {
        QPointer<QObject> guard = m_picker;
        return CtrlBtn<std::function<void()>>::shown([pick, guard] {
            if (guard)
                pick->pickPosition();
        });
    }
    if (m_options.onPositionTap)
        return *m_options.onPositionTap;
    return CtrlBtn<std::function<void()>>::shown([this] {
        if (MySongListStore *s = typedStore())
            myDetach(s->scrollToFirstWhen([sid = playingSid()](const SongEntity_c &song, int) { return song.sid == sid; }),
                     QStringLiteral("scroll to the playing song"));
    });
}

PlaylistLocalSongsCtrl::TipFn PlaylistLocalSongsCtrl::onRemoveDoItemTipFun()
{
    return [](const SongEntity_c &song, int) { return song.name; };
}

PlaylistLocalSongsCtrl::CtrlBtn<PlaylistLocalSongsCtrl::RemoveFn> PlaylistLocalSongsCtrl::onRemoveDoFun()
{
    // A picker's list never enters edit mode (no check boxes to tick): its removal is the
    // picker's own row of the list menu, which changes the selection and not the library.
    if (pickHooks())
        return CtrlBtn<RemoveFn>::hidden();
    return CtrlBtn<RemoveFn>::shown([this](QList<int> rows) { return ignoreRows(std::move(rows)); });
}

PlaylistLocalSongsCtrl::CtrlBtn<PlaylistLocalSongsCtrl::EditFn> PlaylistLocalSongsCtrl::onEditCancelFun()
{
    return CtrlBtn<EditFn>::hidden();
}

PlaylistLocalSongsCtrl::CtrlBtn<PlaylistLocalSongsCtrl::AsyncFn> PlaylistLocalSongsCtrl::onEditOpenFun()
{
    if (pickHooks())
        return CtrlBtn<AsyncFn>::hidden();
    return MyListWidgetCtrl<SongEntity_c>::onEditOpenFun();
}

QCoro::Task<bool> PlaylistLocalSongsCtrl::ignoreRows(QList<int> rows)
{
    QPointer<PlaylistLocalSongsCtrl> self(this);
    PlaylistLocalSongsStore *s = songsStore();
    if (!s || !m_view || pickHooks())
        co_return false;
    // Rows are resolved before anything is ignored, because removals shift the rest: with rows 1
    // and 3, taking out row 1 moves the song of row 3 to row 2.
    const QList<SongEntity_c> songs = s->songsAt(rows);
    QCoro::Task<> ignoring = m_view->ignoreSongs(songs);
    co_await std::move(ignoring);
    // The controller may be gone after the await, so self is tested before songsStore() is called,
    // and the store is fetched again instead of reusing s.
    if (self && songsStore()) {
        songsStore()->clearChecks(false);
        songsStore()->update();
    }
    co_return false;
}

bool PlaylistLocalSongsCtrl::openPickerMenu(int row)
{
    SongPickHooks_i *pick = pickHooks();
    PlaylistLocalSongsStore *s = songsStore();
    if (!pick || !s || row < 0 || row >= s->count())
        return false;
    const SongEntity_c song = s->at(row);
    MenuRows rows = pick->pickItemMenu(song);
    if (rows.isEmpty())
        return false;
    s->menuController()->setRows(std::move(rows));
    MyListUi::instance()->showMenu(song.name, this);
    return true;
}

QCoro::Task<> PlaylistLocalSongsCtrl::deleteCheckedFiles()
{
    QPointer<PlaylistLocalSongsCtrl> self(this);
    QPointer<PlaylistLocalSongsStore> s = songsStore();
    if (!s || !m_view || pickHooks())
        co_return;
    // Edit mode opens before the count is taken, so a tap with nothing ticked ends in the toast
    // with the list ready for ticking, and a second tap can go on to the question.
    if (!s->isEditing())
        s->editOpen();
    if (s->checkedCount() == 0) {
        MyListUi::instance()->toast(QStringLiteral("请选中要删除的本地歌曲"));
        MyListUi::instance()->closeMenu();
        co_return;
    }
    // Taken by value before the question, so the songs passed on for deletion are those the
    // question was built from, even if the list or the checks change while it is open.
    const QList<SongEntity_c> songs = s->songsAt(s->checkIndexList());
    QCoro::Task<bool> asking = MyListUi::instance()->askAlert(QStringLiteral("是否删除选中的歌曲文件？"),
                                                              LocalSongsViewCtrl::deleteQuestion(songs), {});
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !m_view)
        co_return;
    MyListUi::instance()->closeMenu();
    QCoro::Task<LocalSongsViewCtrl::DeleteResult> deleting = m_view->deleteSongFiles(songs);
    co_await std::move(deleting);
    if (s) {
        s->clearChecks(false);
        s->update();
    }
}

QCoro::Task<int> PlaylistLocalSongsCtrl::deleteFileOf(qint64 sid)
{
    PlaylistLocalSongsStore *s = songsStore();
    if (!s || !m_view || pickHooks())
        co_return -1;
    for (int i = 0; i < s->count(); ++i) {
        if (s->at(i).sid != sid)
            continue;
        QCoro::Task<LocalSongsViewCtrl::DeleteOne> deleting = m_view->deleteSongFile(s->at(i));
        const LocalSongsViewCtrl::DeleteOne done = co_await std::move(deleting);
        // Returning at once matters: the list may have changed during the await, so neither i nor
        // s is used again.
        co_return int(done);
    }
    co_return -1;
}

MyListCtrlBase::MenuFn PlaylistLocalSongsCtrl::onMenuTapFun()
{
    // A handler from the options replaces the whole menu, so neither the rows of menuRows() nor a
    // picker's rows are added.
    if (m_options.onMenuTap)
        return m_options.onMenuTap;
    QPointer<PlaylistLocalSongsCtrl> self(this);
    return [self](MenuRows rows, bool editing) -> QCoro::Task<std::optional<MenuRows>> {
        if (!self)
            co_return rows;
        co_return self->menuRows(std::move(rows), editing);
    };
}

MyListCtrlBase::MenuRows PlaylistLocalSongsCtrl::menuRows(MenuRows kitRows, bool editing)
{
    QPointer<PlaylistLocalSongsCtrl> self(this);
    // Read once, as the menu is built. A load may begin while the menu is open, so both taps below
    // ask isLoading() again.
    const bool loading = m_view && m_view->isLoading();
    MenuRows rows;
    if (!editing) {
        MyListMenuRow_c rescan{.id = QStringLiteral("rescan"),
                               .title = QStringLiteral("重新扫描"),
                               .svgName = QStringLiteral("reload"),
                               .emphasis = !loading,
                               .pointRight = true};
        MyListMenuRow_c sort{.id = QStringLiteral("sort"),
                             .title = QStringLiteral("排序"),
                             .subtitle = QStringLiteral("按 名称、时间或大小 重新排序"),
                             .svgName = QStringLiteral("sort_alt"),
                             .emphasis = !loading,
                             .pointRight = true};
        if (!loading) {
            rescan.onTap = [self] {
                if (!self || !self->m_view || self->m_view->isLoading())
                    return;
                MyListUi::instance()->closeMenu();
                self->m_view->load(int(LoadLocalSongsType_e::ShowPopupScan));
            };
            sort.onTap = [self] {
                if (!self || !self->m_view || self->m_view->isLoading())
                    return;
                MyListUi::instance()->closeMenu();
                emit self->sortRequested();
            };
        }
        rows << rescan << sort;
    }
    rows << kitRows;
    if (SongPickHooks_i *pick = pickHooks())
        return rows << pick->pickListMenu();
    MyListMenuRow_c deleting{.id = QStringLiteral("deleteFiles"),
                             .title = QStringLiteral("删除歌曲文件"),
                             .subtitle = QStringLiteral("删除选中的本地歌曲文件"),
                             .svgName = QStringLiteral("delete"),
                             .emphasis = true};
    // The menu is not closed here: deleteCheckedFiles() closes it after the toast or after a yes,
    // and a no leaves it open.
    deleting.onTap = [self] {
        if (self)
            myDetach(self->deleteCheckedFiles(), QStringLiteral("删除歌曲文件"), LocalSongsViewCtrl::mylog());
    };
    rows << deleting;
    return rows;
}
