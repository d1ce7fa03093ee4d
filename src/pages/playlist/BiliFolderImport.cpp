/*
 * Runs the sheets that import Bili videos into a song list, from the menu row to the inserted
 * songs. Each row builds a controller, shows its sheet through the replaceable BiliImportUi_i and
 * waits for it to close. The favourites and uploader sheets look up an id and then open a second
 * sheet, whose loader fetches the videos to tick. Work is done in coroutines, so controllers are
 * watched through QPointer across waits, and a shared cancel token tells a running read that its
 * sheet has closed.
 */
#include "BiliFolderImport.h"

#include "MyBiliPlugin.h"
#include "MyGlobalUtil_c.h"
#include "MyListUi.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MySheet.h"
#include "MyTask.h"
#include "SongBottomSheet.h"
#include "TextInputPageArg.h"

#include <QCoroSignal>
#include <QUrl>

namespace {

// Not owned. While it is null, instance() falls back to the program's own sheets.
BiliImportUi_i *g_ui = nullptr;

QUrl sheetUrl(const char *file) { return QUrl(QStringLiteral("qrc:/Tesselo/Components/playlist/") + QLatin1String(file)); }

// The title is a reference and may be a caller's temporary. That holds because a QCoro task runs
// at once up to its first co_await, and the title is read before that point; don't use it after
// the wait.
QCoro::Task<> showSheet(const char *file, const QString &title, const char *property, QObject *ctrl, bool maxSize)
{
    MySheetOpt opt;
    if (maxSize)
        opt.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheet_c::maxSize(h)); };
    opt.contentProperties = {{QLatin1String(property), QVariant::fromValue(ctrl)}};
    auto showing = MyPopup::showBottomSheet(QVariant(sheetUrl(file)), title, opt);
    co_await std::move(showing);
}

// The program's sheets (components/playlist).
class BiliImportQmlUi : public BiliImportUi_i {
public:
    QCoro::Task<> videos(BiliVideosImportCtrl *sheet) override
    {
        return showSheet("BiliVideosImportSheet.qml", QStringLiteral("导入bili视频合集"), "importer", sheet, true);
    }
    QCoro::Task<std::optional<QString>> multiText() override
    {
        // Shared with the confirm handler, which is stored in the page's argument and so can't
        // rely on this coroutine's locals. It tells a confirmed text from one that was typed and
        // then abandoned.
        auto confirmed = std::make_shared<bool>(false);
        TextInputPageArg_c::Opt opt;
        opt.title = QStringLiteral("导入多首Bili歌曲");
        opt.tip = QStringLiteral("每行输入一个bv号,或是包含一个bv号.\n一行中如果出现多个bv号将只提取第一个.");
        opt.minLines = 5;
        opt.onConfirm = MyHandler_c<TextInputPageArg_c *>::sync([confirmed](TextInputPageArg_c *arg) {
            // An empty text keeps the page open, so the user can go on typing.
            if (arg->text().isEmpty()) {
                MyPopup::showSWinToast(QStringLiteral("请分行输入bv号"));
                return;
            }
            *confirmed = true;
            arg->close();
        });
        auto *arg = new TextInputPageArg_c(std::move(opt));
        // The argument may be deleted while the page is open. The text is therefore read only if
        // it still exists, and the object is released here only in that case.
        QPointer<TextInputPageArg_c> guard(arg);
        auto opening = MyRoute_c::toNamed(TextInputPageArg_c::route(), QVariant::fromValue(arg));
        co_await std::move(opening);
        const QString text = guard ? guard->text() : QString();
        if (guard)
            guard->deleteLater();
        if (!*confirmed || text.isEmpty())
            co_return std::nullopt;
        co_return text;
    }
    QCoro::Task<> multi(BiliMultiImportCtrl *sheet) override
    {
        return showSheet("BiliMultiImportSheet.qml", QStringLiteral("导入多个Bili歌曲"), "importer", sheet, true);
    }
    QCoro::Task<> star(BiliStarImportCtrl *sheet) override
    {
        return showSheet("BiliStarImportSheet.qml", QStringLiteral("导入Bili收藏夹"), "importer", sheet, false);
    }
    QCoro::Task<> up(BiliUpImportCtrl *sheet) override
    {
        return showSheet("BiliUpImportSheet.qml", QStringLiteral("导入B站UP的视频"), "importer", sheet, false);
    }
    QCoro::Task<> videoSheet(BiliVideoSheetCtrl *sheet) override
    {
        return showSheet("BiliVideoSheet.qml", sheet->title(), "importer", sheet, true);
    }
};

// Runs a sheet over a ctrl made here, released once the loop is free (its view may still hold it).
template <typename Ctrl, typename Show>
QCoro::Task<bool> runSheet(std::unique_ptr<Ctrl> ctrl, Show show)
{
    // The controller is owned by this coroutine's frame for as long as the sheet shows, so the raw
    // pointer given to the view stays valid during the wait.
    auto showing = show(ctrl.get());
    co_await std::move(showing);
    // Closing comes before the result is read and before deletion, so that reads still under way
    // learn that the sheet has gone.
    ctrl->closed();
    const bool result = ctrl->result();
    // Ownership is given up first; otherwise the unique_ptr would delete the controller at the end
    // of this function, ahead of the event loop.
    ctrl.release()->deleteLater();
    co_return result;
}

} // namespace

BiliImportUi_i *BiliImportUi_i::instance()
{
    static BiliImportQmlUi program;
    return g_ui ? g_ui : &program;
}

// Passing null brings the program's own sheets back. The caller keeps ownership and must reset
// this before destroying its object.
void BiliImportUi_i::setInstance(BiliImportUi_i *ui) { g_ui = ui; }

// ---- the video sheet ------------------------------------------------------------------------------

BiliVideoSheetCtrl::BiliVideoSheetCtrl(MySongListStore *target, bool isStar, Loader loader, QObject *parent)
    : QObject(parent), m_target(target), m_isStar(isStar), m_loader(std::move(loader))
{
    MyListStoreOptions_c options;
    // The list starts out as placeholders, since the sheet may be visible before load() has any
    // videos.
    options.isAllShimmer = true;
    m_entries = std::make_unique<BiliVideoListStore>(QList<BiliVideoInfoEntity_c>(), std::move(options));
    m_list = new BiliImportListCtrl(m_entries.get(), true, {}, this);
}

// Covers a controller that is destroyed without closed(). Loaders hold their own reference to the
// token, so they can still check it afterwards.
BiliVideoSheetCtrl::~BiliVideoSheetCtrl() { m_cancel->cancel(); }

void BiliVideoSheetCtrl::closed()
{
    m_closed = true;
    m_cancel->cancel();
}

QCoro::Task<> BiliVideoSheetCtrl::load()
{
    QPointer<BiliVideoSheetCtrl> self(this);
    // Only the first call loads. A call made meanwhile waits for loadFinished, and a call after
    // that returns at once.
    if (m_started) {
        if (!m_loaded) {
            auto finishing = qCoro(this, &BiliVideoSheetCtrl::loadFinished);
            co_await std::move(finishing);
        }
        co_return;
    }
    m_started = true;
    m_entries->setIsAllShimmer(true);
    std::optional<QList<BiliVideoInfoEntity_c>> videos;
    if (m_loader) {
        QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> loading = m_loader(this);
        videos = co_await std::move(loading);
    }
    // The sheet may have been deleted during the loader's wait, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    // A failed read or a closed sheet leaves the entries as they were, but the steps below still
    // run, so the placeholders go away and waiting callers are released.
    if (videos && !m_closed)
        m_entries->update_list(*videos);
    m_entries->setIsAllShimmer(false);
    // Edit mode opens with every row ticked, so importing without further choice takes the whole
    // list.
    m_entries->editOpen();
    m_entries->checkAll();
    // Set before loadFinished is emitted, so that a load() called from a handler of that signal
    // returns instead of waiting for a second one.
    m_loaded = true;
    emit changed();
    emit loadFinished();
}

bool BiliVideoSheetCtrl::importTicked()
{
    const QList<int> ticked = m_entries->checkIndexList();
    // With no rows, no ticks or no target nothing is inserted, and the false return tells the
    // caller that no import took place.
    if (m_entries->count() == 0 || ticked.isEmpty() || !m_target) {
        m_result = false;
        return false;
    }
    // The ignore setting counts only for favourites; for an uploader's videos it has no effect,
    // whatever its value.
    const bool skipInvalid = m_isStar && m_ignoreInvalid;
    QList<SongEntity_c> songs;
    // The index list is walked backwards: indexes 0, 2, 5 hand the songs over as rows 5, 2, 0.
    // Changing the direction changes the order in which insertEach() receives them.
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it) {
        const BiliVideoInfoEntity_c &e = m_entries->list().at(*it);
        if (skipInvalid && e.attr == 9)
            continue;
        songs << BiliImportSong_c::songOf(m_isStar ? BiliImportFlow_e::StarFolder : BiliImportFlow_e::Uploader, e);
    }
    const qsizetype added = BiliImport_c::insertEach(m_target, songs, m_dedup);
    MyListUi::instance()->toast(BiliImport_c::toastText(added, skipInvalid, m_dedup));
    // True even if no song was added, for example when each ticked entry was skipped; the toast is
    // given the real number.
    m_result = true;
    return true;
}

BiliVideoSheetCtrl::Loader BiliVideoSheetCtrl::starLoader(BiliStarFolderEntity_c folder)
{
    // Captures belong to the lambda object, not to the coroutine's frame, and that object is
    // stored in the sheet. The folder is therefore read only before the first co_await; copy it
    // into a local if it is needed later.
    return [folder](BiliVideoSheetCtrl *sheet) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        QPointer<BiliVideoSheetCtrl> self(sheet);
        const std::shared_ptr<MyCancelToken_c> cancel = sheet->cancelToken();
        auto reading = MyBiliPlugin_c::_instance().getBiliStarListInfo(QString::number(folder.id));
        const std::optional<BiliStarFolderEntity_c> info = co_await std::move(reading);
        // The sheet can be closed or deleted during the first read. Stopping here avoids both
        // touching it and starting the second read.
        if (!info || !self || cancel->isCancelled())
            co_return std::nullopt;
        // The folder passed in may hold nothing but an id, so the sheet gets the full record
        // before the videos are read.
        self->setFolder(*info);
        auto getBiliStarlistVideoTask = MyBiliPlugin_c::_instance().getBiliStarlistVideo(*info, cancel);
        co_return co_await std::move(getBiliStarlistVideoTask);
    };
}

BiliVideoSheetCtrl::Loader BiliVideoSheetCtrl::uploadsLoader(qint64 mid)
{
    return [mid](BiliVideoSheetCtrl *sheet) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        const std::shared_ptr<MyCancelToken_c> cancel = sheet->cancelToken();
        auto getBiliUpCreatedVideosTask = MyBiliPlugin_c::_instance().getBiliUpCreatedVideos(mid, cancel);
        std::optional<QList<BiliVideoInfoEntity_c>> videos = co_await std::move(getBiliUpCreatedVideosTask);
        // No failure message if the sheet was closed meanwhile, since the user has already left
        // it.
        if (!videos && !cancel->isCancelled())
            MyPopup::showSWinToast(QStringLiteral("加载失败"));
        co_return videos;
    };
}

BiliVideoSheetCtrl::Loader BiliVideoSheetCtrl::collectionLoader(BiliUpFolderEntity_c folder)
{
    return [folder](BiliVideoSheetCtrl *sheet) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        const BiliUpFolderEntity_c f = folder;   // the frame's own copy: the loader may go first
        const std::shared_ptr<MyCancelToken_c> cancel = sheet->cancelToken();
        MyBiliPlugin_c &bili = MyBiliPlugin_c::_instance();
        // The uploader's record is read first because both content calls below take it as an
        // argument.
        auto getBiliUpInfoTask = bili.getBiliUpInfo(f.mid);
        const std::optional<BiliUpInfoEntity_c> up = co_await std::move(getBiliUpInfoTask);
        if (!up) {
            MyPopup::showSWinToast(QStringLiteral("加载失败"));
            co_return std::nullopt;
        }
        // The folder's type picks the call: Series goes to the series reader and any other type to
        // the season reader.
        QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> reading = f.type == BiliUpFolderType_e::Series
                                                                                ? bili.getBiliUpFolderSeriesVodeoContent(*up, f.id, cancel)
                                                                                : bili.getBiliUpFolderSeasonVideoContent(*up, f.id, cancel);
        std::optional<QList<BiliVideoInfoEntity_c>> videos = co_await std::move(reading);
        if (!videos && !cancel->isCancelled())
            MyPopup::showSWinToast(QStringLiteral("加载失败"));
        co_return videos;
    };
}

namespace {

// A video sheet: loaded from just before it shows until it ends; its result.
QCoro::Task<bool> runVideoSheet(MySongListStore *target, bool isStar, BiliVideoSheetCtrl::Loader loader)
{
    auto sheet = std::make_unique<BiliVideoSheetCtrl>(target, isStar, std::move(loader));
    // Loading is detached so that it runs beside the sheet instead of delaying it. Moving the
    // unique_ptr below doesn't move the controller itself, so the running load() keeps a valid
    // object.
    myDetach(sheet->load(), QStringLiteral("load the videos"), BiliImport_c::mylog());
    auto running = runSheet(std::move(sheet), [](BiliVideoSheetCtrl *s) { return BiliImportUi_i::instance()->videoSheet(s); });
    co_return co_await std::move(running);
}

// Builds a list that can only be tapped: ticking, dropping and the edit button are turned off, and
// a tap passes on just the row's index. The returned controller belongs to the given parent, while
// the store remains the caller's.
template <typename T>
MyListWidgetCtrl<T> *outerList(MyListStore<T> *store, std::function<void(int)> onTap, QObject *parent)
{
    MyListWidgetOptions_c<T> o;
    o.enableCheck = false;
    o.enableDrop = false;
    o.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    o.onItemTap = [onTap](const T &, int index) { onTap(index); };
    auto *ctrl = new MyListWidgetCtrl<T>(store, std::move(o), parent);
    ctrl->init();
    return ctrl;
}

} // namespace

// ---- the outer sheets ------------------------------------------------------------------------------

BiliOuterImportCtrl::BiliOuterImportCtrl(MySongListStore *target, QObject *parent)
    : QObject(parent), m_target(target), m_input(new MyTextHolder(this))
{
}

// Besides returning the uid, this tidies the input: if 42 is found in a longer text, the field
// then holds just "42". When none is found the text stays for correction, a toast is shown, and
// callers must stop on the empty result.
std::optional<qint64> BiliOuterImportCtrl::inputUid()
{
    const std::optional<qint64> uid = MyGlobalUtil_c::getBiliUidFromStr(m_input->text());
    if (!uid)
        MyListUi::instance()->toast(QStringLiteral("请输入正确的bili用户uid"));
    else
        m_input->setText(QString::number(*uid));
    return uid;
}

// Opens the video sheet for a typed id and takes over its outcome. A successful import also asks
// the outer sheet to close; after a cancelled one it stays open for another try.
QCoro::Task<> BiliOuterImportCtrl::openFromInput(bool isStar, BiliVideoSheetCtrl::Loader loader)
{
    QPointer<BiliOuterImportCtrl> self(this);
    QCoro::Task<bool> importing = runVideoSheet(m_target, isStar, std::move(loader));
    const bool imported = co_await std::move(importing);
    if (!self)
        co_return;
    m_result = imported;
    // A sheet that has already closed must not be asked to close again.
    if (imported && !m_closed)
        emit closeRequested();
}

// ---- favourites -----------------------------------------------------------------------------------

BiliStarImportCtrl::BiliStarImportCtrl(MySongListStore *target, QObject *parent)
    : BiliOuterImportCtrl(target, parent), m_folders(std::make_unique<BiliStarFolderListStore>())
{
    // The tap handler is kept by the list, so it holds a guarded pointer and does nothing once
    // this controller has gone.
    QPointer<BiliStarImportCtrl> self(this);
    m_list = outerList<BiliStarFolderEntity_c>(m_folders.get(), [self](int index) {
        if (self)
            myDetach(self->openRowTask(index), QStringLiteral("open a folder"), BiliImport_c::mylog());
    }, this);
}

QCoro::Task<> BiliStarImportCtrl::lookupTask()
{
    QPointer<BiliStarImportCtrl> self(this);
    // User mode fills the folder list from a uid. Otherwise the input is taken as a folder id, and
    // its video sheet opens directly.
    if (m_userMode) {
        const std::optional<qint64> uid = inputUid();
        if (!uid)
            co_return;
        m_folders->setIsAllShimmer(true);
        auto reading = MyBiliPlugin_c::_instance().getBiliUserStarListInfo(QString::number(*uid));
        const std::optional<QList<BiliStarFolderEntity_c>> folders = co_await std::move(reading);
        if (!self || m_closed)
            co_return;
        // On a failed read the earlier folders stay in the list; the placeholders are switched off
        // either way.
        if (folders)
            m_folders->update_list(*folders);
        m_folders->setIsAllShimmer(false);
        co_return;
    }
    const std::optional<qint64> id = MyGlobalUtil_c::getBiliMediaIdFromStr(m_input->text());
    if (!id) {
        MyListUi::instance()->toast(QStringLiteral("请输入正确的bili收藏夹id"));
        co_return;
    }
    m_input->setText(QString::number(*id));
    // The id alone is enough, as starLoader() reads the rest of the folder itself.
    QCoro::Task<> opening = openFromInput(true, BiliVideoSheetCtrl::starLoader(BiliStarFolderEntity_c{.id = *id}));
    co_await std::move(opening);
}

QCoro::Task<> BiliStarImportCtrl::openRowTask(int index)
{
    // The index comes from the view, so it is checked against the list as it is now.
    if (index < 0 || index >= m_folders->count())
        co_return;
    // The loader takes its own copy of the folder, so the list may change while the video sheet is
    // open. Unlike openFromInput(), the outcome is not taken over and the outer sheet stays open.
    QCoro::Task<bool> importing = runVideoSheet(m_target, true, BiliVideoSheetCtrl::starLoader(m_folders->list().at(index)));
    co_await std::move(importing);
}

// ---- uploaders ------------------------------------------------------------------------------------

BiliUpImportCtrl::BiliUpImportCtrl(MySongListStore *target, QObject *parent)
    : BiliOuterImportCtrl(target, parent), m_collections(std::make_unique<BiliUpFolderListStore>())
{
    QPointer<BiliUpImportCtrl> self(this);
    m_list = outerList<BiliUpFolderEntity_c>(m_collections.get(), [self](int index) {
        if (self)
            myDetach(self->openRowTask(index), QStringLiteral("open a collection"), BiliImport_c::mylog());
    }, this);
}

QCoro::Task<> BiliUpImportCtrl::lookupTask()
{
    QPointer<BiliUpImportCtrl> self(this);
    const std::optional<qint64> uid = inputUid();
    if (!uid)
        co_return;
    // Both tabs need the uid checked above. The uploads tab opens the video sheet at once, while
    // the folders tab goes on to list the uploader's collections.
    if (!m_foldersTab) {
        QCoro::Task<> opening = openFromInput(false, BiliVideoSheetCtrl::uploadsLoader(*uid));
        co_await std::move(opening);
        co_return;
    }
    m_collections->setIsAllShimmer(true);
    auto reading = MyBiliPlugin_c::_instance().getBiliUpFolderlist(*uid);
    const std::optional<QList<BiliUpFolderEntity_c>> folders = co_await std::move(reading);
    // Checked before any member is used, since the sheet may have closed or been deleted during
    // the read.
    if (!self || m_closed)
        co_return;
    if (!folders)
        MyPopup::showSWinToast(QStringLiteral("加载失败"));
    else
        m_collections->update_list(*folders);
    m_collections->setIsAllShimmer(false);
}

QCoro::Task<> BiliUpImportCtrl::openRowTask(int index)
{
    if (index < 0 || index >= m_collections->count())
        co_return;
    // As with favourites, the collection is copied into the loader, and this sheet stays open when
    // the video sheet ends.
    QCoro::Task<bool> importing =
        runVideoSheet(m_target, false, BiliVideoSheetCtrl::collectionLoader(m_collections->list().at(index)));
    co_await std::move(importing);
}

// ---- the add-music rows ---------------------------------------------------------------------------

QCoro::Task<bool> BiliImportRows_c::menuEvent_leadBiliVideos(MySongListStore *store)
{
    return runSheet(std::make_unique<BiliVideosImportCtrl>(store), [](BiliVideosImportCtrl *s) { return BiliImportUi_i::instance()->videos(s); });
}

QCoro::Task<bool> BiliImportRows_c::showLeadMultiBiliSong(MySongListStore *store)
{
    // The song list may be deleted while the user is typing, so it is watched during the wait and
    // checked again before the second sheet opens.
    QPointer<MySongListStore> target(store);
    auto multiTextTask = BiliImportUi_i::instance()->multiText();
    const std::optional<QString> text = co_await std::move(multiTextTask);
    // An abandoned or empty text ends the import here, with false as the result.
    if (!text || text->isEmpty() || !target)
        co_return false;
    QCoro::Task<bool> running = runSheet(std::make_unique<BiliMultiImportCtrl>(target, *text),
                                         [](BiliMultiImportCtrl *s) { return BiliImportUi_i::instance()->multi(s); });
    co_return co_await std::move(running);
}

QCoro::Task<bool> BiliImportRows_c::menuEvent_leadBiliStar(MySongListStore *store)
{
    return runSheet(std::make_unique<BiliStarImportCtrl>(store), [](BiliStarImportCtrl *s) { return BiliImportUi_i::instance()->star(s); });
}

QCoro::Task<bool> BiliImportRows_c::showLeadBiliUpVideos(MySongListStore *store)
{
    return runSheet(std::make_unique<BiliUpImportCtrl>(store), [](BiliUpImportCtrl *s) { return BiliImportUi_i::instance()->up(s); });
}

// Registers the four imports as add-music actions under fixed keys. These keys must match the ones
// used to look the actions up. Inserting replaces an existing entry, so a repeated call adds no
// duplicates.
void BiliImportRows_c::install()
{
    QHash<QString, SongBottomSheet::AddMusicAction> &actions = SongBottomSheet::addMusicActions();
    actions.insert(QStringLiteral("biliVideos"), &menuEvent_leadBiliVideos);
    actions.insert(QStringLiteral("biliMulti"), &showLeadMultiBiliSong);
    actions.insert(QStringLiteral("biliStar"), &menuEvent_leadBiliStar);
    actions.insert(QStringLiteral("biliUp"), &showLeadBiliUpVideos);
}
