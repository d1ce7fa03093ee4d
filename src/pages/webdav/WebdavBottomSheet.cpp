/*
 * Uploads picked local songs into a WebDAV folder behind a sheet, and lets the user choose song
 * files from a connection. An upload takes its songs from an installed picker, reads the folder's
 * song info, then builds a sheet controller whose queue reports back through callbacks and
 * signals. Uploaded songs gather in the controller's list, which is written to the folder when a
 * run ends. The controller can outlive its sheet until the queue stops, so callbacks reach it
 * through a QPointer. The picker and the playlist target are functions that must be installed
 * first.
 */
#include "WebdavBottomSheet.h"

#include "GlobalStore.h"
#include "MyFileCacheManager_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "SrcStore.h"
#include "WebdavStore.h"

#include <QCoroTimer>
#include <QJSEngine>
#include <QTimer>

#include <algorithm>

namespace {

const MyLogger &mylog() { return WebdavStore::mylog(); }

// A function-local static exists from its first use, so the picker can be installed whatever the
// order in which files initialise. It starts empty, and callers test it before calling.
WebdavBottomSheet::SelectLocalSongs &selectLocalSongs()
{
    static WebdavBottomSheet::SelectLocalSongs select;
    return select;
}

QString itemStatus(WebdavUploadItemState_e state, const QString &name)
{
    // There is no default branch, so a compiler that checks enum switches can point out a state
    // without a text.
    switch (state) {
    case WebdavUploadItemState_e::Wait: return QStringLiteral("正在等待上传");
    case WebdavUploadItemState_e::SumHash: return QStringLiteral("正在分析文件数据");
    case WebdavUploadItemState_e::UploadingLyric: return QStringLiteral("正在上传歌词...");
    case WebdavUploadItemState_e::UploadingIcon: return QStringLiteral("正在上传封面...");
    case WebdavUploadItemState_e::UPloadingFile: return QStringLiteral("正在上传歌曲...");
    case WebdavUploadItemState_e::Success: return QStringLiteral("上传成功: ") + name;
    case WebdavUploadItemState_e::Faild: return QStringLiteral("上传失败: ") + name;
    case WebdavUploadItemState_e::Ignore: return QStringLiteral("已存在，忽略上传: ") + name;
    }
    return {};
}

WebdavBottomSheet::AppendSongsToList &appendSongs()
{
    static WebdavBottomSheet::AppendSongsToList append;
    return append;
}

MySheetSizeBuilder maxSize()
{
    return [](double available) -> std::optional<MySize_c> {
        const QVariantMap size = MyPopup::bottomSheetMaxSize(available);
        // MySize_c is filled with the height first, then the width.
        return MySize_c{size.value(QStringLiteral("height")).toDouble(), size.value(QStringLiteral("width")).toDouble()};
    };
}

} // namespace

// ---- WebdavUploadListCtrl

WebdavUploadListCtrl::WebdavUploadListCtrl(WebdavUploadSheetCtrl *sheet, MyListStore<WebdavUploadEntity_c> *store)
    : MyListWidgetCtrl<WebdavUploadEntity_c>(store, Options{.enableCheck = false, .enableDrop = false}, sheet)
    , m_sheet(sheet)
{
    setIsFrame(true);
}

WebdavUploadListCtrl::TestFn WebdavUploadListCtrl::selectedFun()
{
    // The sheet's index is read at each call, so the mark follows the queue without a new
    // function.
    return [this](const WebdavUploadEntity_c &, int index) { return index == m_sheet->currentIndex(); };
}

WebdavUploadListCtrl::CtrlBtn<std::function<void()>> WebdavUploadListCtrl::onPositionTapFun()
{
    return CtrlBtn<std::function<void()>>::shown([this] {
        // A negative index means that no item is current, so there is nothing to scroll to.
        if (m_sheet->currentIndex() >= 0)
            myDetach(typedStore()->scrollToIndex(m_sheet->currentIndex()), QStringLiteral("scroll to the item"), mylog());
    });
}

// ---- WebdavUploadSheetCtrl

WebdavUploadSheetCtrl::WebdavUploadSheetCtrl(WebdavEntity_c webdav, QString folder, QList<SongEntity_c> infoSongs,
                                             std::function<void()> onEnd, QObject *parent)
    : QObject(parent)
    , m_webdav(std::move(webdav))
    , m_folder(std::move(folder))
    , m_infoSongs(std::move(infoSongs))
    , m_onEnd(std::move(onEnd))
{
    QPointer<WebdavUploadSheetCtrl> self(this);
    // Each end of a run (pause, cancel, the last item) rewrites the folder's song-info file with
    // the songs uploaded so far, then tells the browser.
    auto onLoopEnd = [self](WebdavUploadController_c *) {
        if (!self)
            return;
        // The connection, folder, songs and callback are passed as parameters, so the coroutine's
        // frame owns copies and the write can finish after the controller is deleted. Captures
        // would sit in the lambda object, which is destroyed at the end of this statement while
        // the coroutine may still be suspended.
        myDetach([](WebdavEntity_c w, QString dir, QList<SongEntity_c> songs, std::function<void()> end) -> QCoro::Task<> {
            if (MyStoreRegistry::has<WebdavStore>())
                co_await WebdavStore::to()->setWebdavSongsInfo(w, dir, songs);
            // Runs even when no WebDAV store is registered and the file was not written.
            if (end)
                end();
        }(self->m_webdav, self->m_folder, self->m_infoSongs, self->m_onEnd),
                 QStringLiteral("WebdavBottomSheet.onLoopEnd"), mylog());
    };
    auto onSuccess = [self](WebdavUploadEntity_c item, MyDirEntity_c entry) -> QCoro::Task<> {
        if (self)
            co_await self->onSuccess(std::move(item), std::move(entry));
    };
    // The queue, the store and the list controller are all tied to this object as their parent, so
    // deleting the controller ends them together.
    m_queue = new WebdavUploadController_c(m_folder, onLoopEnd, onSuccess, m_webdav, this);
    m_store = new MyListStore<WebdavUploadEntity_c>({}, MyListBaseStore::Options(), this);
    m_listCtrl = new WebdavUploadListCtrl(this, m_store);
    // The QML engine calls componentComplete only for objects it creates itself, so this one,
    // built in C++, needs the call by hand.
    m_listCtrl->componentComplete();
    // The current row's mark depends on the queue's index and not on the items' data, so a state
    // change has to refresh the list although no item changed.
    connect(this, &WebdavUploadSheetCtrl::stateChanged, m_store, [this] { m_store->update(); });
    connect(m_queue, &WebdavUploadController_c::uploadStateChanged, this, &WebdavUploadSheetCtrl::stateChanged);
    connect(m_queue, &WebdavUploadController_c::currentIndexChanged, this, &WebdavUploadSheetCtrl::stateChanged);
    connect(m_queue, &WebdavUploadController_c::itemsChanged, this, &WebdavUploadSheetCtrl::showItems);
    connect(m_queue, &WebdavUploadController_c::itemChanged, this, [this](int index) {
        // Replaces one row, where showItems hands over the whole list. An index outside the queue
        // is dropped.
        if (index >= 0 && index < m_queue->count())
            m_store->setItem(index, m_queue->uploadList().at(index));
    });
    m_queue->onItemStart = [self](int index) {
        if (self)
            myDetach(self->m_store->scrollToIndex(index), QStringLiteral("scroll to the item"), mylog());
    };
    m_queue->onItemStateChange = [self](WebdavUploadItemState_e state) {
        if (self) {
            self->m_itemState = state;
            emit self->stateChanged();
        }
    };
    m_queue->onItemProgress = [self](int, double p, double total) {
        // p = 50 with total = 200 gives 0.25. A total of 0 or less would make the division
        // meaningless, so the last progress stays.
        if (self && total > 0) {
            self->m_progress = p / total;
            emit self->progressChanged();
        }
    };
}

void WebdavUploadSheetCtrl::showItems() { m_store->update_list(m_queue->uploadList()); }

void WebdavUploadSheetCtrl::storeStarted()
{
    QPointer<WebdavUploadSheetCtrl> self(this);
    QTimer::singleShot(500, this, [self] {
        // The index is read when the timer fires, so an item that started during the wait is the
        // one scrolled to.
        if (self && self->m_queue->currentIndex() >= 0)
            myDetach(self->m_store->scrollToIndex(self->m_queue->currentIndex()), QStringLiteral("scroll to the item"), mylog());
    });
}

void WebdavUploadSheetCtrl::cancelAll()
{
    // Set before stop(), so a state change signalled from within it already finds the flag, and
    // the status line does not report a finished upload in between.
    m_cancelled = true;
    m_queue->stop();
    emit stateChanged();
}

QString WebdavUploadSheetCtrl::statusText() const
{
    QString status;
    switch (m_queue->uploadState()) {
    case WebdavUploadState_e::Pause:
        status = QStringLiteral("已暂停");
        break;
    case WebdavUploadState_e::Stop: {
        const auto failed = std::count_if(m_queue->uploadList().cbegin(), m_queue->uploadList().cend(),
                                          [](const WebdavUploadEntity_c &item) { return item.itemState == WebdavUploadItemState_e::Faild; });
        // Cancelling takes precedence over failures: with 2 failed songs the line names the 2, but
        // after a cancel it says only that the upload was cancelled.
        if (m_cancelled)
            status = QStringLiteral("已取消上传");
        else if (failed > 0)
            status = QStringLiteral("上传结束（%1首上传失败）").arg(failed);
        else
            status = QStringLiteral("已全部完成上传");
        break;
    }
    // An index of -1 is raised to 0, so the first item is described before the run reaches it, and
    // value() gives a default item if the list is empty.
    case WebdavUploadState_e::Uploading:
        // Past the last item (the run is ending) there is nothing to say.
        if (m_queue->currentIndex() < m_queue->count())
            status = itemStatus(m_itemState, m_queue->uploadList().value(std::max(0, m_queue->currentIndex())).song.name);
        break;
    }
    return QStringLiteral("请保持应用前台运行上传，等待上传完成\n") + status + u'\n';
}

QCoro::Task<> WebdavUploadSheetCtrl::onSuccess(WebdavUploadEntity_c item, MyDirEntity_c entry)
{
    // The local file is the cached copy of the new WebDAV source: playing it needs no download.
    if (!item.song.audio.isEmpty() && entry.song() && !entry.song()->audio.isEmpty() && MyStoreRegistry::has<SrcStore>()) {
        const SongAudioSrc_c &local = item.song.audio.first();
        // Only the type is carried over from the local source; the other fields of the info keep
        // their defaults.
        MySrcInfo_c info;
        info.type = local.info.type;
        co_await SrcStore::to()->fileCacheManagers.audio().addUse(MyFileCacheManager_c::cacheIdOf(entry.song()->audio.first()),
                                                                  MySrc_c<MySrcInfo_c>(local.src, info));
    }
    // Not tied to the cache step above: a song without local audio still has to be listed, because
    // the write at the end of a run takes its songs from here.
    if (entry.song())
        m_infoSongs.append(*entry.song());
}

// ---- WebdavBottomSheet

WebdavBottomSheet *WebdavBottomSheet::instance()
{
    // Created at the first call and kept from then on. It is the parent of the upload controllers
    // and selections made below, which therefore have an owner while their sheets are open.
    static WebdavBottomSheet *sheet = new WebdavBottomSheet();
    return sheet;
}

void WebdavBottomSheet::setSelectLocalSongs(SelectLocalSongs select) { selectLocalSongs() = std::move(select); }
void WebdavBottomSheet::setAppendSongsToList(AppendSongsToList append) { appendSongs() = std::move(append); }

void WebdavBottomSheet::appendSongsToList(const QVariantList &songs)
{
    // Values that do not hold a song are skipped, so the list can be shorter than the one QML
    // passed.
    QList<SongEntity_c> list;
    for (const QVariant &v : songs)
        if (v.canConvert<SongEntity_c>())
            list << v.value<SongEntity_c>();
    if (!appendSongs()) {
        mylog().info(MyLogItem(QStringLiteral("添加到歌单"), QStringList{QStringLiteral("no playlist sheet to add to")}));
        return;
    }
    myDetach(appendSongs()(list), QStringLiteral("添加到歌单"), mylog());
}

QUrl WebdavBottomSheet::uploadSheetUrl() { return QUrl(QStringLiteral("qrc:/Tesselo/Components/webdav/WebdavUploadSheet.qml")); }
QUrl WebdavBottomSheet::selectConnectionSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/webdav/WebdavSelectConnectionSheet.qml"));
}

QCoro::Task<bool> WebdavBottomSheet::uploadWebdavSong(WebdavEntity_c webdav, QString folder, std::function<void()> onEnd)
{
    // Tested before the picker opens, so the user is not asked to choose songs that could not be
    // sent.
    if (!selectLocalSongs() || !MyStoreRegistry::has<WebdavStore>())
        co_return false;
    const std::optional<QList<SongEntity_c>> picked = co_await selectLocalSongs()();
    if (!picked || picked->isEmpty())
        co_return false;
    // A song-info file that exists but cannot be read would lose its songs if written over.
    const WebdavStore::SongsInfo info = co_await WebdavStore::to()->readSongsInfo(webdav, folder);
    if (info.state == WebdavStore::SongsInfo::State::Unreadable) {
        MyPopup::showSWinToast(QStringLiteral("该文件夹的歌曲信息读取失败，未开始上传"));
        co_return false;
    }
    // The songs already in the folder's file seed the controller's list, so the rewrite keeps
    // them: 5 songs there and 3 uploaded ones give a file of 8.
    QPointer<WebdavUploadSheetCtrl> sheet = new WebdavUploadSheetCtrl(webdav, folder, info.songs, std::move(onEnd), instance());
    sheet->queue()->addUploadSongList(*picked);
    // The queue starts by itself a second after the sheet opens.
    QTimer::singleShot(1000, sheet, [sheet] {
        // Starts only a queue that still waits with no current item; one that the user started or
        // stopped within that second is left alone.
        if (sheet && sheet->queue()->uploadState() == WebdavUploadState_e::Pause && sheet->queue()->currentIndex() < 0)
            sheet->start();
    });
    MySheetOpt opt{.enableDismissible = false,
                   .sizeBuilder = maxSize(),
                   .contentProperties = {{QStringLiteral("ctrl"), QVariant::fromValue<QObject *>(sheet.data())}}};
    co_await MyPopup::showBottomSheet(QVariant(uploadSheetUrl()), QStringLiteral("Webdav上传任务"), std::move(opt));
    // The await lasts as long as the sheet is open, and the controller may have been destroyed by
    // then.
    if (sheet) {
        sheet->queue()->onItemProgress = {};
        // The queue ends with its sheet once it is stopped; a running one finishes first.
        if (sheet->queue()->uploadState() == WebdavUploadState_e::Stop)
            sheet->deleteLater();
        else
            connect(sheet->queue(), &WebdavUploadController_c::uploadStateChanged, sheet, [s = sheet.data()] {
                // deleteLater waits for the event loop. A direct delete would destroy the queue, a
                // child of the controller, while it is still emitting this signal.
                if (s->queue()->uploadState() == WebdavUploadState_e::Stop)
                    s->deleteLater();
            });
    }
    co_return true;
}

MyQmlTask WebdavBottomSheet::uploadWebdavSong(const QVariant &webdav, const QString &folder, const QJSValue &onEnd)
{
    // A value that holds no connection becomes a default-constructed one instead of failing here.
    const WebdavEntity_c w = webdav.canConvert<WebdavEntity_c>() ? webdav.value<WebdavEntity_c>() : WebdavEntity_c();
    // The copy keeps the JavaScript function alive after this method returns, since it runs at the
    // end of a run. A value that is not a function is passed over then.
    QJSValue callback = onEnd;
    return uploadWebdavSong(w, folder, [callback]() mutable {
        if (callback.isCallable())
            callback.call();
    });
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> WebdavBottomSheet::showSelectPopup(bool enableCheckDoDedup, bool enableMulit,
                                                                                   MyObj_c<bool> *reDoDedup)
{
    QPointer<WebdavSelection> selection = new WebdavSelection(instance());
    selection->checkDoDedup = enableCheckDoDedup;
    selection->multiple = enableMulit;
    // The switch starts off when there is no holder or the holder has no value.
    selection->dedup = reDoDedup && reDoDedup->value.value_or(false);
    MySheetOpt opt{.contentProperties = {{QStringLiteral("selection"), QVariant::fromValue<QObject *>(selection.data())}}};
    co_await MyPopup::showBottomSheet(QVariant(selectConnectionSheetUrl()), QStringLiteral("Webdav 选择连接"), std::move(opt));
    if (!selection)
        co_return std::nullopt;
    // The object lives on until control returns to the event loop, so its fields and entries() can
    // still be read below, where nothing awaits.
    selection->deleteLater();
    // Returns before reDoDedup is written, so leaving the sheet unconfirmed does not change the
    // caller's switch.
    if (!selection->confirmed)
        co_return std::nullopt;
    if (reDoDedup)
        reDoDedup->value = selection->dedup;
    co_return selection->entries();
}

MyQmlTask WebdavBottomSheet::showSelectPopup(const QJSValue &options)
{
    // A missing property reads as undefined, which toBool() turns into false: {} means no switch
    // and a single choice.
    const bool withSwitch = options.property(QStringLiteral("enableCheckDoDedup")).toBool();
    const bool several = options.property(QStringLiteral("enableMulit")).toBool();
    const QJSValue given = options.property(QStringLiteral("reDoDedup"));
    // The options are read out first and passed by value, because the reference to them need not
    // outlive this method while the coroutine waits for the sheet.
    return [](bool dedupSwitch, bool multiple, QJSValue holder) -> QCoro::Task<QVariant> {
        MyObj_c<bool> dedup;
        // Anything but a boolean leaves the holder empty, and the switch then starts off.
        if (holder.isBool())
            dedup.value = holder.toBool();
        // dedup lives in this coroutine's frame, so the pointer stays valid for as long as the
        // sheet is open.
        const std::optional<QList<MyDirEntity_c>> entries = co_await showSelectPopup(dedupSwitch, multiple, &dedup);
        if (!entries)
            co_return QVariant();
        QVariantList list;
        for (const MyDirEntity_c &e : *entries)
            list << QVariant::fromValue(e);
        co_return QVariantMap{{QStringLiteral("entries"), list}, {QStringLiteral("reDoDedup"), dedup.value.value_or(false)}};
    }(withSwitch, several, given);
}
