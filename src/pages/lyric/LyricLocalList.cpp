/*
 * Fills a lyric list from local files and runs the sheet that chooses what is scanned. loadLocal
 * leads to load_local, which either scans directly or opens the sheet; the sheet's startScan calls
 * back into scanFromSheet, which writes the settings and scans. Both classes work on the one scan
 * configuration inside LyricStore, so an edit in the sheet is visible to the list at once. Rows
 * arrive through the callback given to the loader and, for a store from makeStore, through
 * localLyricsChanged. The busy flag keeps sheet, scan and upload from being started over each
 * other by the user.
 */
#include "LyricLocalList.h"

#include "GlobalStore.h"
#include "LocalScanOptionsCtrl.h"
#include "LyricLocalLibrary.h"
#include "LyricStore.h"
#include "LyricUploadFlow.h"
#include "MyListUi.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"

#include <QCoroTimer>
#include <QPointer>

namespace {

LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

const QString scanningTip = QStringLiteral("正在扫描[.lrc]歌词文件...");
const QString scanDoneTip = QStringLiteral("扫描完成");
const QString scanFailTip = QStringLiteral("扫描失败");
constexpr int tipMs = 5000;
constexpr int firstLoadMs = 500;

// The options come by value, so the caller's own stay as they are; enableDrop is turned off
// whatever they say.
LyricCtrlListOptions_c localOptions(LyricCtrlListOptions_c options)
{
    options.list.enableDrop = false;
    return options;
}

} // namespace

// ---- the scan settings sheet ---------------------------------------------------------------

LyricScanSheetCtrl::LyricScanSheetCtrl(LyricLocalList *list, QObject *parent) : QObject(parent), m_list(list)
{
    // Without a store the sheet keeps the field's default, BySoft.
    if (LyricStore *store = lyricStoreOrNull())
        findType = store->local()->localLyricConfig().findType;
}

void LyricScanSheetCtrl::setFindTypeInt(int v)
{
    // Any number other than FastBySystem's becomes BySoft, so a stray value from QML cannot end up
    // as an undefined enum value.
    const auto type = v == int(MyLocalFileFindType_e::FastBySystem) ? MyLocalFileFindType_e::FastBySystem
                                                                     : MyLocalFileFindType_e::BySoft;
    if (type == findType)
        return;
    findType = type;
    emit findTypeChanged();
}

QStringList LyricScanSheetCtrl::paths() const
{
    LyricStore *store = lyricStoreOrNull();
    return store ? store->local()->localLyricConfig().paths : QStringList();
}

void LyricScanSheetCtrl::addPath(const QString &path)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store || path.isEmpty())
        return;
    store->local()->localLyricConfigRef().paths.prepend(path);
    emit pathsChanged();
}

void LyricScanSheetCtrl::removePaths(QList<int> rows)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        return;
    QStringList &paths = store->local()->localLyricConfigRef().paths;
    // Removing from the highest row down keeps the remaining row numbers valid. For paths a, b, c
    // and rows 0, 2, 0 the sorted rows are 2, 0, 0, and after the duplicate is dropped c and then
    // a go, leaving b. In ascending order, removing row 0 first would move c to row 1 and row 2
    // would no longer exist.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // std::unique drops only neighbouring duplicates, so it depends on the sort above. Without it
    // the second 0 in that example would remove b as well.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        if (row >= 0 && row < paths.size())
            paths.removeAt(row);
    emit pathsChanged();
}

QString LyricScanSheetCtrl::checkTypedFolder(const QString &text) { return LocalScanOptionsCtrl::checkTypedFolder(text); }

QCoro::Task<bool> LyricScanSheetCtrl::pickDo()
{
    if (!MyStoreRegistry::has<GlobalStore>())
        co_return false;
    QPointer<LyricScanSheetCtrl> self(this);
    QCoro::Task<std::optional<QString>> picking = GlobalStore::global_s()->pickDirectory();
    const std::optional<QString> picked = co_await std::move(picking);
    // The sheet may have been closed while the folder dialog was open, and the dialog may give no
    // folder; in both cases the paths stay as they are.
    if (!self || !picked || picked->isEmpty())
        co_return false;
    addPath(*picked);
    co_return true;
}

void LyricScanSheetCtrl::startScan()
{
    // The scan belongs to the list, so it goes on after the sheet has closed. A QCoro task runs at
    // once up to its first suspension, so scanFromSheet has put its settings into the
    // configuration before back() closes the sheet and load_local stores them.
    if (m_list)
        myDetach(m_list->scanFromSheet(findType), QStringLiteral("扫描[.lrc]歌词文件"), LyricStore::mylog());
    MyRoute_c::back();
}

// ---- the list ------------------------------------------------------------------------------

LyricLocalList::ScanSheetFn &LyricLocalList::scanSheet()
{
    // One opener serves all lists, and assigning through the returned reference replaces it for
    // the rest of the run.
    static ScanSheetFn fn = [](LyricScanSheetCtrl *sheet) {
        return showLyricSheet(QStringLiteral("LyricScanSheet.qml"), QStringLiteral("扫描歌词"), QStringLiteral("ctrl"), sheet);
    };
    return fn;
}

std::unique_ptr<LyricListStore> LyricLocalList::makeStore()
{
    LyricStore *lyric = lyricStoreOrNull();
    auto store = std::make_unique<LyricListStore>(lyric ? lyric->local()->localLyrics() : QList<LyricEntity_c>());
    if (lyric) {
        LyricListStore *s = store.get();
        QPointer<LyricStore> source(lyric);
        // With s as the context object, Qt drops the connection when the list store is destroyed,
        // so the plain pointer in the lambda stays valid. LyricStore has a lifetime of its own and
        // is therefore held by a QPointer.
        s->addWorker(QObject::connect(lyric->local(), &LyricLocalLibrary::localLyricsChanged, s, [s, source] {
            if (source)
                s->update_list(source->local()->localLyrics());
        }));
    }
    return store;
}

LyricLocalList::LyricLocalList(bool uploadEntry, LyricListStore *store, LyricCtrlListOptions_c options, QObject *parent)
    : LyricCtrlList(store, localOptions(std::move(options)), parent)
    , m_uploadEntry(uploadEntry)
{
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(tipMs);
    // setTip does not stop a running timer, so the busy check protects the tip of a newer scan. If
    // a scan ends at 0 s and another starts at 3 s, the timeout at 5 s finds the list busy and
    // leaves the scanning text; the end of that scan starts the timer again.
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        if (!m_busy)
            setTip(QString());
    });
}

LyricLocalList::~LyricLocalList() = default;

void LyricLocalList::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void LyricLocalList::setTip(const QString &text)
{
    if (m_tip == text)
        return;
    m_tip = text;
    emit tipChanged();
}

void LyricLocalList::showTip(const QString &text)
{
    setTip(text);
    // Starting a running timer begins the interval anew, so a text shown shortly after another
    // still gets its full time.
    m_tipTimer.start();
}

std::function<void(const QList<LyricEntity_c> *)> LyricLocalList::showing()
{
    QPointer<LyricLocalList> self(this);
    // The loader may call this after the list is gone, and then nothing happens. A null list is
    // shown as an empty one.
    return [self](const QList<LyricEntity_c> *list) {
        if (self && self->lyricStore())
            self->lyricStore()->update_list(list ? *list : QList<LyricEntity_c>());
    };
}

QCoro::Task<> LyricLocalList::scanDo(bool doFlush, bool useCache)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    QPointer<LyricLocalList> self(this);
    setBusy(true);
    setTip(scanningTip);
    bool ok = false;
    // An exception is logged and treated as a failed scan. If it left the coroutine here, the busy
    // flag would stay set and refresh and upload would remain blocked.
    try {
        QCoro::Task<bool> loading = store->local()->load_localLyric(doFlush, showing(), useCache);
        ok = co_await std::move(loading);
    } catch (const std::exception &e) {
        LyricStore::mylog().severe(MyLogItem(QStringLiteral("扫描[.lrc]歌词文件失败"), QStringList{QString::fromUtf8(e.what())}));
        ok = false;
    }
    if (!self)
        co_return;
    setBusy(false);
    showTip(ok ? scanDoneTip : scanFailTip);
}

QCoro::Task<> LyricLocalList::load_local(bool doFlush)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    if (!doFlush) {
        if (!store->local()->isLocalLyricLoaded())
            co_await scanDo(false, true);
        co_return;
    }
    QPointer<LyricStore> lyric(store);
    // The argument is the list and not a Qt parent, so the sheet is not destroyed along with the
    // list while it is still open; it is handed to deleteAfterSheet explicitly. After the wait
    // only local variables are used, because this list may be gone.
    auto *sheet = new LyricScanSheetCtrl(this);
    co_await scanSheet()(sheet);
    deleteAfterSheet(sheet);
    // The folders were edited in place; stored however the sheet closed.
    if (lyric)
        lyric->local()->save_localLyricConfig();
}

void LyricLocalList::loadLocal(bool doFlush)
{
    // Only opening the sheet is refused while busy; a plain load goes on to load_local.
    if (doFlush && m_busy)
        return;
    myDetach(load_local(doFlush), QStringLiteral("扫描[.lrc]歌词文件"), LyricStore::mylog());
}

void LyricLocalList::firstShown()
{
    QPointer<LyricLocalList> self(this);
    // Passing this as the context cancels the call if the list is destroyed within the delay.
    QTimer::singleShot(firstLoadMs, this, [self] {
        if (self)
            self->loadLocal(false);
    });
}

QCoro::Task<> LyricLocalList::scanFromSheet(MyLocalFileFindType_e findType)
{
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    // scanDo takes neither setting as an argument, so both must stand in the shared configuration
    // before it is called.
    MyLocalFileConfig_c &config = store->local()->localLyricConfigRef();
    config.limitSize = -1;
    config.findType = findType;
    co_await scanDo(true, false);
}

QCoro::Task<bool> LyricLocalList::uploadLyric()
{
    if (m_busy)
        co_return false;
    QPointer<LyricLocalList> self(this);
    setBusy(true);
    const bool answer = co_await LyricUploadFlow::uploadLyric(this);
    // The flow works on this list, which can disappear before the answer comes; the answer is a
    // local and is returned either way.
    if (self)
        setBusy(false);
    co_return answer;
}

std::optional<MyListEvent_c<LyricLocalList::AsyncFn>> LyricLocalList::onReflushFun()
{
    // A refresh handler given in the options takes precedence over the scan sheet.
    if (m_options.onReflush)
        return m_options.onReflush;
    QPointer<LyricLocalList> self(this);
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [self]() -> QCoro::Task<bool> {
                                      // loadLocal only starts the work, so the refresh gesture
                                      // ends at once instead of waiting for the sheet or the scan.
                                      if (self && !self->busy())
                                          self->loadLocal(true);
                                      co_return true;
                                  }};
}

LyricLocalList::MenuFn LyricLocalList::onMenuTapFun()
{
    QPointer<LyricLocalList> self(this);
    return [self](MenuRows rows, bool editing) -> QCoro::Task<std::optional<MenuRows>> {
        if (!self)
            co_return std::nullopt;
        // Idle is read once, when the menu is built: a busy list shows its rows without emphasis
        // and without a tap handler. Should the list become busy while the menu is open, loadLocal
        // and uploadLyric check the flag again.
        const bool idle = !self->busy();
        MenuRows out;
        if (!editing) {
            MyListMenuRow_c rescan{.id = QStringLiteral("rescan"), .title = QStringLiteral("重新扫描"),
                                   .svgName = QStringLiteral("reload"), .emphasis = idle, .pointRight = true};
            if (idle)
                rescan.onTap = [self] {
                    // The menu is closed before the list is checked, so it goes away even if the
                    // list no longer exists.
                    MyListUi::instance()->closeMenu();
                    if (self)
                        self->loadLocal(true);
                };
            out.append(rescan);
        }
        if (self->uploadEntry()) {
            MyListMenuRow_c up{.id = QStringLiteral("upload"), .title = QStringLiteral("上传到云"),
                               .subtitle = QStringLiteral("将选中的本地歌词上传到云，以便多端同步"),
                               .svgName = QStringLiteral("upload"), .emphasis = idle};
            if (idle)
                up.onTap = [self] {
                    MyListUi::instance()->closeMenu();
                    if (self)
                        myDetach(self->uploadLyric(), QStringLiteral("上传到云"), LyricStore::mylog());
                };
            out.append(up);
        }
        out.append(rows);
        co_return out;
    };
}
