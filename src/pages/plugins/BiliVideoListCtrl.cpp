/*
 * Runs two lists for Bilibili videos, one of whole videos and one of the parts of a single video,
 * from which songs are played or added to a playlist. A tap on a video with fewer than two known
 * parts plays it first and then, if its parts were unknown, reads them; with two or more the part
 * chooser opens in a sheet. Both lists mark the playing row by a value kept in their store's
 * context, written anew at each change of the current song. Work that goes on after a wait checks
 * a weak pointer first, since list and chooser may be gone by then.
 */
#include "BiliVideoListCtrl.h"

#include "GlobalStore.h"
#include "MyBiliPlugin.h"
#include "MyListUi.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SongBottomSheet.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("BiliVideoListWidget"));
    return logger;
}

// The current song's first audio source when it is a Bilibili source.
std::optional<SongAudioSrc_c> playingBiliSource()
{
    // Without a registered PlaylistStore nothing counts as playing, so the lists still work, just
    // with no row marked.
    if (!MyStoreRegistry::has<PlaylistStore>())
        return std::nullopt;
    const SongEntity_c &song = GlobalStore::playlist_s()->ssong();
    if (song.audio.isEmpty() || song.audio.constFirst().info.type != MySrcType_e::Bili)
        return std::nullopt;
    return song.audio.constFirst();
}

QCoro::Task<bool> playSong(SongEntity_c song)
{
    PlaylistStore *queue = GlobalStore::playlist_s();
    co_return co_await queue->play_ssong(queue->slist(), std::move(song), false);
}

// "添加到歌单" in front of a list's menu rows: edit mode on; with nothing checked the toast and
// the menu closed; otherwise `add` with the checked rows, started and left to run: the menu, this
// row and `add` itself may be gone before it ends.
MyListMenuRow_c addToListRow(MyListBaseStore *store, bool tintedIcon, std::function<QCoro::Task<bool>()> add)
{
    MyListMenuRow_c row{.id = QStringLiteral("addToList"), .title = QStringLiteral("添加到歌单"), .emphasis = true};
    if (tintedIcon) {
        row.svgName = QStringLiteral("addSix");
    } else {
        row.svgImg = QStringLiteral("share");
        row.pointRight = true;
    }
    QPointer<MyListBaseStore> guard(store);
    row.onTap = [guard, add] {
        if (!guard)
            return;
        // If the tap opens edit mode and no row is checked, it goes on to the toast and closes the
        // menu, leaving the user in edit mode to pick rows; a later tap then adds them.
        if (!guard->isEditing())
            guard->editOpen();
        if (guard->checkedCount() == 0) {
            MyPopup::showSWinToast(QStringLiteral("请选择要添加的歌曲"));
            MyListUi::instance()->closeMenu();
            return;
        }
        myDetach(add(), QStringLiteral("添加到歌单"), mylog());
    };
    return row;
}

// The checked rows of `owner` to a playlist. A coroutine of its own, its guard a parameter: the
// menu row whose tap starts it is gone when the menu closes, and with it any capture of a lambda.
template <typename Owner>
QCoro::Task<bool> addCheckedOf(QPointer<Owner> owner)
{
    if (!owner)
        co_return false;
    co_return co_await owner->addCheckedToList();
}

} // namespace

QCoro::Task<bool> BiliVideoListCtrl::appendSongs(QList<SongEntity_c> songs)
{
    return SongBottomSheet::showAppendSongToList(std::move(songs));
}

SongEntity_c BiliVideoListCtrl::songOf(const BiliVideoInfoEntity_c &video)
{
    return BiliImportSong_c::songOf(BiliImportFlow_e::Uploader, video);
}

SongEntity_c BiliPartChooser::songOf(const BiliVideoInfoPagesItem_c &part) const
{
    return BiliImportSong_c::songOf(BiliImportFlow_e::SeveralVideos, m_video, nullptr, &part);
}

// ---- BiliVideoListCtrl

BiliVideoListCtrl::BiliVideoListCtrl(QObject *parent)
    : MyListWidgetCtrl<BiliVideoInfoEntity_c>(nullptr, Options{.enableCheck = true, .enableDrop = false}, parent)
    , openChooser(&BiliPartChooser::show)
{
}

void BiliVideoListCtrl::flushContext_bvid(MyListBaseStore *store)
{
    const std::optional<SongAudioSrc_c> playing = playingBiliSource();
    // The invalid QVariant overwrites the previous bvid, so the old mark goes when another kind of
    // song starts.
    store->setContext(QStringLiteral("bvid"), playing ? QVariant(playing->src) : QVariant());
}

void BiliVideoListCtrl::initControllerWorker(MyListBaseStore *store)
{
    flushContext_bvid(store);
    if (!MyStoreRegistry::has<PlaylistStore>())
        return;
    // The store is also the connection's context object, so the lambda's raw pointer is not used
    // after the store is destroyed. The context is written before the update, because selectedFun
    // compares against it.
    store->addWorker(QObject::connect(GlobalStore::playlist_s(), &PlaylistStore::ssongChanged, store, [store] {
        flushContext_bvid(store);
        store->update();
    }));
}

BiliVideoListCtrl::TestFn BiliVideoListCtrl::selectedFun()
{
    return [this](const BiliVideoInfoEntity_c &video, int) {
        const QVariant bvid = store() ? store()->getContextValue(QStringLiteral("bvid")) : QVariant();
        // The validity test comes first because an invalid QVariant converts to an empty string,
        // which would match a video whose bvid is empty.
        return bvid.isValid() && bvid.toString() == video.bvid;
    };
}

BiliVideoListCtrl::ItemFn BiliVideoListCtrl::onItemTapFun()
{
    return [this](const BiliVideoInfoEntity_c &, int index) { myDetach(tapRow(index), QStringLiteral("tap"), mylog()); };
}

QCoro::Task<> BiliVideoListCtrl::tapRow(int index)
{
    QPointer<BiliVideoListCtrl> self(this);
    BiliVideoListStore *list = videos();
    if (!list || index < 0 || index >= list->count())
        co_return;
    // A copy, because the list may change or disappear during the waits below.
    BiliVideoInfoEntity_c video = list->at(index);
    // Example: a video with no known parts plays at once, then its details are read; if they hold
    // three parts, these are stored and the chooser opens. With exactly one known part it plays
    // and nothing more is read.
    if (video.pages.size() < 2) {
        if (!co_await playSong(video.toSong()))
            co_return;
        if (video.pages.isEmpty()) {
            // A failed read ends the tap quietly: the song has already been started, and the empty
            // part list stays, so the next tap reads again.
            const std::optional<BiliVideoInfoEntity_c> read = co_await MyBiliPlugin_c::_instance().getBiliVideoInfo(video.bvid);
            if (!read || !self || !self->videos())
                co_return;
            video.pages = read->pages;
            // The record of the search result keeps its parts (the row is found again: the list
            // may have changed meanwhile).
            BiliVideoListStore *now = self->videos();
            QList<BiliVideoInfoEntity_c> items = now->list();
            // Matching by bvid instead of the tapped index survives reordering, fills duplicates
            // of the video too, and leaves records that already have parts alone.
            for (BiliVideoInfoEntity_c &item : items)
                if (item.bvid == video.bvid && item.pages.isEmpty())
                    item.pages = video.pages;
            now->update_list(std::move(items), false);
        }
    }
    // The controller is checked again because the single-part path reaches this line after waiting
    // for playSong.
    if (video.pages.size() > 1 && self && self->openChooser) {
        // The callable is copied into this coroutine, so it stays alive if the controller is
        // destroyed while the chooser is open.
        const auto open = self->openChooser;
        co_await open(video);
    }
}

MyQmlTask BiliVideoListCtrl::addRowToList(int index)
{
    BiliVideoListStore *list = videos();
    // A bad index gives a task that finishes with false, so the caller gets the same kind of
    // result either way.
    if (!list || index < 0 || index >= list->count())
        return [] () -> QCoro::Task<bool> { co_return false; }();
    return appendSongs(QList<SongEntity_c>{songOf(list->at(index))});
}

QCoro::Task<bool> BiliVideoListCtrl::addCheckedToList()
{
    QPointer<BiliVideoListCtrl> self(this);
    BiliVideoListStore *list = videos();
    if (!list)
        co_return false;
    // The songs are collected as values before the wait, so later changes to the list don't affect
    // what is added. Checked indices outside the list are skipped.
    QList<SongEntity_c> songs;
    for (int index : list->checkIndexList())
        if (index >= 0 && index < list->count())
            songs << songOf(list->at(index));
    const bool added = co_await appendSongs(songs);
    // The checks are cleared only after a successful add; otherwise the selection stays for
    // another try.
    if (added && self && self->videos()) {
        self->videos()->clearChecks(false);
        self->videos()->update();
    }
    co_return added;
}

BiliVideoListCtrl::MenuFn BiliVideoListCtrl::onMenuTapFun()
{
    QPointer<BiliVideoListCtrl> self(this);
    return [self](MenuRows rows, bool) -> QCoro::Task<std::optional<MenuRows>> {
        if (!self)
            co_return rows;
        rows.prepend(addToListRow(self->store(), false, [self] { return addCheckedOf(self); }));
        co_return rows;
    };
}

BiliVideoListCtrl::CtrlBtn<BiliVideoListCtrl::EditFn> BiliVideoListCtrl::onEditCancelFun()
{
    return CtrlBtn<EditFn>::hidden();
}

// ---- BiliPartChooser

BiliPartChooser::BiliPartChooser(BiliVideoInfoEntity_c video, QObject *parent)
    : QObject(parent)
    , m_video(std::move(video))
{
    // Both values are copied into the store's hooks, which therefore need no pointer to the
    // chooser. The first page falls back to 1 when the video has no parts.
    const QString bvid = m_video.bvid;
    const qint64 firstPage = m_video.pages.isEmpty() ? 1 : m_video.pages.constFirst().page;
    MyListStoreOptions_c storeOptions;
    storeOptions.onInitFun = [bvid, firstPage](MyListBaseStore *store) {
        flushIsSelectBvid(store, bvid, firstPage);
        store->update();   // the marks as the context now has them
        if (!MyStoreRegistry::has<PlaylistStore>())
            return;
        store->addWorker(QObject::connect(GlobalStore::playlist_s(), &PlaylistStore::ssongChanged, store, [store, bvid, firstPage] {
            flushIsSelectBvid(store, bvid, firstPage);
            store->update();
        }));
    };
    m_store = std::make_unique<BiliPartListStore>(m_video.pages, std::move(storeOptions));

    using Ctrl = MyListWidgetCtrl<BiliVideoInfoPagesItem_c>;
    Ctrl::Options o;
    QPointer<BiliPartChooser> self(this);
    o.onItemTap = [self](const BiliVideoInfoPagesItem_c &, int index) {
        if (self)
            myDetach(self->tapPart(index), QStringLiteral("tap a part"), mylog());
    };
    o.onPositionTap = MyListCtrlBtn_c<std::function<void()>>::shown([self] {
        if (!self)
            return;
        // The page is read at the time of the tap, so it belongs to the song playing now; when
        // this video isn't playing, the tap does nothing.
        const QVariant page = self->m_store->getContextValue(QStringLiteral("biliPage"));
        if (!page.isValid())
            return;
        myDetach(self->m_store->scrollToFirstWhen([page](const BiliVideoInfoPagesItem_c &part, int) {
            return part.page == page.toLongLong();
        }),
                 QStringLiteral("locate the part"), mylog());
    });
    o.selected = [self](const BiliVideoInfoPagesItem_c &part, int) {
        if (!self)
            return false;
        const QVariant page = self->m_store->getContextValue(QStringLiteral("biliPage"));
        return page.isValid() && page.toLongLong() == part.page;
    };
    o.onMenuTap = [self](MyListCtrlBase::MenuRows rows, bool) -> QCoro::Task<std::optional<MyListCtrlBase::MenuRows>> {
        if (!self)
            co_return rows;
        rows.prepend(addToListRow(self->m_store.get(), true, [self] { return addCheckedOf(self); }));
        co_return rows;
    };
    o.enableCheck = true;
    o.enableDrop = true;
    m_ctrl = new Ctrl(m_store.get(), std::move(o), this);
    m_ctrl->setIsFrame(true);
    m_ctrl->init();
}

// Left to its QObject parent, the controller would be deleted only in the base destructor, after
// the m_store member is already destroyed.
BiliPartChooser::~BiliPartChooser()
{
    delete m_ctrl;   // before the store it shows
    m_ctrl = nullptr;
}

void BiliPartChooser::flushIsSelectBvid(MyListBaseStore *store, const QString &bvid, qint64 firstPage)
{
    QVariant page;
    if (const std::optional<SongAudioSrc_c> playing = playingBiliSource(); playing && playing->src == bvid) {
        // A video played without a part number plays its first part.
        bool ok = false;
        // A missing entry reads as an empty string and fails to convert. So " 3 " gives 3, while
        // an empty text, "0" or "abc" gives firstPage.
        const qint64 n = playing->info.addInfos.value(0).trimmed().toLongLong(&ok);
        page = ok && n >= 1 ? n : firstPage;
    }
    // The page is still invalid here when another video or nothing plays, which clears the earlier
    // mark.
    store->setContext(QStringLiteral("biliPage"), page);
}

QCoro::Task<> BiliPartChooser::tapPart(int index)
{
    if (index < 0 || index >= m_store->count())
        co_return;
    // Playing builds its song with partToSong, while adding to a playlist goes through songOf, so
    // a change to one does not reach the other.
    co_await playSong(m_video.partToSong(m_store->at(index)));
}

MyQmlTask BiliPartChooser::addPartToList(int index)
{
    if (index < 0 || index >= m_store->count())
        return []() -> QCoro::Task<bool> { co_return false; }();
    return BiliVideoListCtrl::appendSongs(QList<SongEntity_c>{songOf(m_store->at(index))});
}

QCoro::Task<bool> BiliPartChooser::addCheckedToList()
{
    QPointer<BiliPartChooser> self(this);
    QList<SongEntity_c> songs;
    for (int index : m_store->checkIndexList())
        if (index >= 0 && index < m_store->count())
            songs << songOf(m_store->at(index));
    const bool added = co_await BiliVideoListCtrl::appendSongs(songs);
    // Checking the chooser alone is enough here, since it owns its store.
    if (added && self) {
        self->m_store->clearChecks(false);
        self->m_store->update();
    }
    co_return added;
}

QCoro::Task<> BiliPartChooser::show(BiliVideoInfoEntity_c video)
{
    // The chooser has no parent, so this coroutine must release it once the sheet's wait is over.
    auto *chooser = new BiliPartChooser(std::move(video));
    QPointer<BiliPartChooser> guard(chooser);
    MySheetOpt opt;
    opt.sizeBuilder = [](double availableHeight) { return std::optional<MySize_c>(MySheet_c::maxSize(availableHeight)); };
    opt.contentProperties = {{QStringLiteral("chooser"), QVariant::fromValue<QObject *>(chooser)}};
    co_await MyPopup::showBottomSheet(QUrl(QStringLiteral("qrc:/Tesselo/Components/plugins/BiliPartChooser.qml")),
                                      QStringLiteral("选择分P"), std::move(opt));
    // The guard covers a chooser already deleted during the wait; deleteLater leaves the deletion
    // to the event loop instead of doing it inside this call.
    if (guard)
        guard->deleteLater();
}
