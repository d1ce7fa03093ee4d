/*
 * Sorts ticked local lyrics into groups, asks for confirmation and sends the chosen ones to the
 * service one at a time, keeping the counters its two sheets read. uploadLyric() builds the flow
 * object and waits on the confirmation sheet; confirm() starts runDo(), which fills the run list,
 * schedules loop() and waits on the progress sheet while loop() sends. The two coroutines share
 * m_runState, which interrupt() changes and loop() reads before a request. The object can go away
 * during a wait, so they test a QPointer before touching members again.
 */
#include "LyricUploadFlow.h"

#include "GlobalStore.h"
#include "LyricLocalList.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "UserStore.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QSet>

namespace {

LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

// The registry test comes first, so the user store is not asked for when none is registered.
bool signedIn() { return MyStoreRegistry::has<UserStore>() && GlobalStore::user_s()->isLogin(); }

constexpr int checkSettleMs = 500;
constexpr int loopStartMs = 1000;
// The pause before a row's request, which is also the time in which interrupt() can still stop
// that row.
constexpr int stepMs = 100;

} // namespace

LyricUploadFlow::Sheets &LyricUploadFlow::sheets()
{
    // Built on the first call and returned by reference, so a replacement assigned by a caller
    // holds for later calls too.
    static Sheets s{
        [](LyricUploadFlow *flow) {
            return showLyricSheet(QStringLiteral("LyricUploadConfirmSheet.qml"), QStringLiteral("确定上传歌词？"),
                                  QStringLiteral("flow"), flow);
        },
        [](LyricUploadFlow *flow) {
            return showLyricSheet(QStringLiteral("LyricUploadProgressSheet.qml"), QStringLiteral("正在上传歌词..."),
                                  QStringLiteral("flow"), flow, false);
        },
        [] { MyRoute_c::back(); },
    };
    return s;
}

LyricUploadFlow::LyricUploadFlow(QObject *parent) : QObject(parent)
{
    m_runStore = std::make_unique<LyricListStore>();
    MyListWidgetOptions_c<LyricEntity_c> options;
    options.enableCheck = false;
    options.enableDrop = false;
    options.showBtnTipCount = false;
    options.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    // Reads m_current whenever it is called, so loop() only changes the index and then calls
    // update() on the store.
    options.selected = [this](const LyricEntity_c &, int index) { return index == m_current; };
    m_runCtrl = std::make_unique<MyListWidgetCtrl<LyricEntity_c>>(m_runStore.get(), std::move(options));
    m_runCtrl->init();
}

LyricUploadFlow::~LyricUploadFlow()
{
    // The controller was built on the store's raw pointer, so it goes first.
    m_runCtrl.reset();
    m_runStore.reset();
}

void LyricUploadFlow::setRemoveEmpty(bool on)
{
    if (m_removeEmpty == on)
        return;
    m_removeEmpty = on;
    emit groupsChanged();
}

QString LyricUploadFlow::sendText() const
{
    // The same sum runDo() sends: 5 uploadable and 2 empty lyrics give 5 with the switch on and 7
    // with it off.
    const qsizetype n = m_uploadable.size() + (m_removeEmpty ? 0 : m_empty.size());
    return QStringLiteral("即将上传") + QString::number(n) + QStringLiteral("个歌词");
}

QString LyricUploadFlow::progressText() const
{
    // The total is the number of rows, not of requests made: 10 rows interrupted after 3 successes
    // and 1 failure read 3, 1 and 10.
    return QStringLiteral("成功") + QString::number(m_success) + QStringLiteral(",失败") + QString::number(m_fail)
           + QStringLiteral(",共") + QString::number(m_runStore->count()) + QStringLiteral("个");
}

QString LyricUploadFlow::stateSvg(int index) const
{
    // value() gives an empty optional for an index out of range, so such a row looks like one
    // still waiting.
    const std::optional<bool> r = m_results.value(index);
    return !r ? QStringLiteral("refresh") : *r ? QStringLiteral("right") : QStringLiteral("cancel");
}

QString LyricUploadFlow::stateColor(int index) const
{
    const std::optional<bool> r = m_results.value(index);
    return r && !*r ? QStringLiteral("#ebc2ce") : QStringLiteral("#66ccff");
}

void LyricUploadFlow::setRunState(int state)
{
    if (m_runState == state)
        return;
    m_runState = state;
    emit runChanged();
}

// The result does not say that anything was sent: true also covers a signed-out user and a failed
// reload, while false means a missing list or store, or no ticks.
QCoro::Task<bool> LyricUploadFlow::uploadLyric(LyricLocalList *list)
{
    LyricStore *store = lyricStoreOrNull();
    if (!list || !store || !list->lyricStore())
        co_return false;
    if (!signedIn()) {
        MyPopup::showSWinToast(QStringLiteral("请先登录账号"));
        co_return true;
    }
    QPointer<LyricLocalList> guard(list);
    LyricListStore *rows = list->lyricStore();
    // With nothing ticked the method returns below and leaves the list in edit mode, ready for
    // ticking.
    if (!rows->isEditing())
        rows->editOpen();
    const QList<int> ticked = list->tickOrder();
    if (ticked.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请选中想上传的歌词"));
        co_return false;
    }
    // The rows are copied before the first co_await, so later changes to the list cannot shift
    // what is uploaded.
    QList<LyricEntity_c> records;
    for (int i : ticked)
        if (i >= 0 && i < rows->count())
            records.append(rows->at(i));

    MyPopup::showEasyLoading(QStringLiteral("正在更新创建的歌词列表信息..."));
    QPointer<LyricStore> lyric(store);
    const bool loaded = co_await store->service()->load_created();
    if (!lyric || !loaded) {
        MyPopup::closeEasy();
        MyPopup::showSWinToast(QStringLiteral("更新创建的歌词列表信息失败"));
        co_return true;
    }
    MyPopup::showEasyLoading(QStringLiteral("正在检查重复..."));
    // QSet lookup is case-sensitive, so the service's hashes are lower-cased once here. Lyrics
    // without a hash are left out and match nothing.
    QSet<QString> hashes;
    for (const LyricEntity_c &own : lyric->lrcs_my())
        if (own.src_hash && !own.src_hash->isEmpty())
            hashes.insert(own.src_hash->toLower());

    auto flow = std::make_unique<LyricUploadFlow>();
    flow->m_ticked = int(ticked.size());
    // Each record is a copy, so a text loaded here stays in the flow's groups and is not written
    // to the local list.
    for (LyricEntity_c record : records) {
        if (!record.srcAvailable) {
            const std::optional<LyricSrcEntity_c> text = co_await lyric->load_lyric_src(record, false);
            if (!lyric) {
                MyPopup::closeEasy();
                co_return true;
            }
            if (!text) {
                flow->m_unreadable.append(record);
                continue;
            }
            record.src = *text;
            record.srcAvailable = true;
        }
        // Emptiness is tested before the hash, so a lyric without lines counts as empty even if
        // its hash is known.
        if (record.src.lrc.isEmpty())
            flow->m_empty.append(record);
        else if (hashes.contains(record.src.jsonMd5()))
            flow->m_duplicate.append(record);
        else
            flow->m_uploadable.append(record);
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(checkSettleMs));
    MyPopup::closeEasy();
    MyPopup::showSWinToast(QStringLiteral("检查完成"));
    emit flow->groupsChanged();
    co_await sheets().confirm(flow.get());
    // The sheets use the raw pointer, so ownership is given up only once the confirmation sheet
    // has closed. That sheet stays open beneath the progress sheet during a run.
    deleteAfterSheet(flow.release());
    co_return true;
}

void LyricUploadFlow::confirm()
{
    // QCoro tasks start at once, so runDo() has already left runStarting when this method returns
    // and a second tap does nothing.
    if (m_runState != runStarting)
        return;
    myDetach(runDo(), QStringLiteral("上传歌词"), LyricStore::mylog());
}

QCoro::Task<> LyricUploadFlow::runDo()
{
    if (m_runState != runStarting)
        co_return;
    QList<LyricEntity_c> list = m_uploadable;
    if (!m_removeEmpty)
        list.append(m_empty);
    // One empty result per row, set before the rows appear; loop() writes by index and relies on
    // this size.
    m_results = QList<std::optional<bool>>(list.size());
    m_runStore->update_list(list);
    setRunState(runRunning);
    QPointer<LyricUploadFlow> self(this);
    // Scheduled before the wait below, which ends only when the progress sheet closes. With this
    // object as context, the timer does not fire after its destruction.
    QTimer::singleShot(loopStartMs, this, [self] {
        if (self)
            myDetach(self->loop(), QStringLiteral("上传歌词"), LyricStore::mylog());
    });
    co_await sheets().progress(this);
    // The confirmation sheet goes with the progress sheet.
    if (self)
        sheets().close();
}

QCoro::Task<> LyricUploadFlow::loop()
{
    QPointer<LyricUploadFlow> self(this);
    for (int i = 0; i < m_runStore->count(); ++i) {
        m_current = i;
        emit runChanged();
        m_runStore->update();
        // Keeps the previous row in view above the current one: row 5 scrolls to 4, and row 0
        // stays at 0. Detached, so sending does not wait for the scroll.
        myDetach(m_runStore->scrollToIndex(std::max(0, i - 1), true), QStringLiteral("上传歌词滚动"), LyricStore::mylog());
        co_await QCoro::sleepFor(std::chrono::milliseconds(stepMs));
        if (!self)
            co_return;
        const LyricEntity_c copy = m_runStore->at(i).copyWith(200, 20, QString());
        // Checked after the pause and right before the request, so an interrupted row keeps its
        // empty result and its waiting icon.
        if (m_runState != runRunning)
            break;
        LyricStore *store = lyricStoreOrNull();
        if (!store)
            break;
        const std::optional<qint64> lrcid = co_await store->service()->post_add_create_lyric(copy);
        if (!self)
            co_return;
        // An empty id is a failure of this row alone; the loop goes on with the next one.
        m_results[i] = lrcid.has_value();
        ++(lrcid ? m_success : m_fail);
        emit runChanged();
        m_runStore->update();
    }
    // Reached after the last row, an interruption or a missing store alike, so runInterrupted
    // lasts only until the loop notices it.
    setRunState(runFinished);
    m_runStore->update();
}

void LyricUploadFlow::interrupt()
{
    // Limited to a running upload, so a late tap cannot turn a finished run back into an
    // interrupted one.
    if (m_runState == runRunning)
        setRunState(runInterrupted);
}

// Closes only the top sheet, the progress one; runDo(), waiting on it, then resumes and closes the
// confirmation sheet. The reload's result is not looked at, so a failure still lets the sheets
// close.
QCoro::Task<> LyricUploadFlow::finishDo()
{
    QPointer<LyricUploadFlow> self(this);
    MyPopup::showEasyLoading(QStringLiteral("正在更新数据..."));
    if (LyricStore *store = lyricStoreOrNull())
        co_await store->service()->load_created();
    MyPopup::closeEasy();
    if (self)
        sheets().close();
}
