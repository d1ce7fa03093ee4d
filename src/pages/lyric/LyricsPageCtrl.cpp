/*
 * Drives a page that switches between the local lyrics and the user's own lyrics on the service.
 * The local list is built in the constructor, the user's list on the first call of userList(),
 * whose options route taps, adding, editing and removal back to the coroutines here. m_userStore
 * holds a copy of the lyric store's lrcs_my(), which showOwn() replaces when the service signals
 * lrcs_myChanged. Rows can therefore change or vanish while a coroutine waits, so self and
 * m_userStore are tested again before the rows are touched.
 */
#include "LyricsPageCtrl.h"

#include "GlobalStore.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "UserStore.h"

#include <QCoroTimer>
#include <QPointer>

namespace {

LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }
bool signedIn() { return MyStoreRegistry::has<UserStore>() && GlobalStore::user_s()->isLogin(); }

// Used twice in addLyric(): after the add page closes and after the new order is sent.
constexpr int settleMs = 500;

} // namespace

LyricsPageCtrl::LyricsPageCtrl(QObject *parent) : QObject(parent)
{
    // The store comes first because the list is given its raw pointer.
    m_localStore = LyricLocalList::makeStore();
    m_localList = std::make_unique<LyricLocalList>(true, m_localStore.get(), LyricCtrlListOptions_c());
    m_localList->init();
}

LyricsPageCtrl::~LyricsPageCtrl()
{
    // Each list goes before the store it was built on.
    m_userList.reset();
    m_userStore.reset();
    m_localList.reset();
    m_localStore.reset();
}

void LyricsPageCtrl::setShowType(int type)
{
    // A value other than showLocal becomes showUser before the comparison, so an unknown type is
    // not stored and emits nothing while the user's lyrics are already shown.
    type = type == showLocal ? showLocal : showUser;
    if (m_showType == type)
        return;
    m_showType = type;
    emit showTypeChanged();
}

// Does nothing until userList() has created the store. It replaces the whole list, so an index
// taken earlier may afterwards name another lyric.
void LyricsPageCtrl::showOwn()
{
    if (LyricStore *store = lyricStoreOrNull(); store && m_userStore)
        m_userStore->update_list(store->lrcs_my());
}

LyricCtrlList *LyricsPageCtrl::userList()
{
    if (m_userList)
        return m_userList.get();
    LyricStore *store = lyricStoreOrNull();
    m_userStore = std::make_unique<LyricListStore>(store ? store->lrcs_my() : QList<LyricEntity_c>());
    // The store is the connection's context object, so the slot stops firing once the store is
    // destroyed.
    if (store)
        m_userStore->addWorker(connect(store->service(), &LyricService::lrcs_myChanged, m_userStore.get(), [this] { showOwn(); }));
    // Read once while the list is built; the edit button, the empty-list add action and the empty
    // text all follow this one value.
    const bool in = signedIn();
    using Btn = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>;
    // The callbacks hold this guard instead of a bare pointer, because they may be called, or
    // resume, after the page controller has gone.
    QPointer<LyricsPageCtrl> self(this);
    LyricCtrlListOptions_c options;
    options.editOpen = in ? Btn::shown() : Btn::hidden();
    options.enableShowEmptyAdd = in;
    options.emptyText = in ? QString() : QStringLiteral("请先登录账号");
    options.onAddLyricTap = Btn::shown([self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->addLyric();
    });
    options.onItemEdit = MyListCtrlBtn_c<LyricCtrlListOptions_c::EditFn>::shown(
        [self](LyricEntity_c record, int) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->editItem(std::move(record));
        });
    options.list.onItemTap = [self](const LyricEntity_c &record, int index) {
        if (self)
            myDetach(self->onItemTap(record, index), QStringLiteral("打开歌词编辑"), LyricStore::mylog());
    };
    options.list.onReflush = MyListEvent_c<MyListCtrlBase::AsyncFn>{MyListEventState_e::Enable, []() -> QCoro::Task<bool> {
                                                                        LyricStore *s = lyricStoreOrNull();
                                                                        if (!s)
                                                                            co_return false;
                                                                        co_return co_await s->service()->load_created();
                                                                    }};
    options.list.onRemoveDo = MyListCtrlBtn_c<std::function<QCoro::Task<bool>(QList<int>)>>::shown(
        [self](QList<int>) -> QCoro::Task<bool> {
            // The indexes passed in are ignored; removeTicked() reads the tick order from the list
            // itself.
            if (!self)
                co_return false;
            co_return co_await self->removeTicked();
        });
    m_userList = std::make_unique<LyricCtrlList>(m_userStore.get(), std::move(options));
    m_userList->init();
    return m_userList.get();
}

// The record is taken by value, so it outlives the row it came from while the editor is open. The
// row's text is first marked as not loaded, then read again only if the editor answers true.
QCoro::Task<> LyricsPageCtrl::onItemTap(LyricEntity_c record, int index)
{
    QPointer<LyricsPageCtrl> self(this);
    QCoro::Task<QVariant> editing = MyRoute_c::toNamed(QStringLiteral("/lyric/srcEditList"), QVariant::fromValue(record));
    const QVariant answer = co_await std::move(editing);
    if (!self || !m_userStore)
        co_return;
    // Finds the lyric's current row: the old index if it still holds the same lyric, else a
    // search, else -1. If a lyric tapped at row 2 has moved to row 3 after a reload, the index
    // test fails and the search returns 3.
    auto at = [this, &record, index]() -> int {
        if (index >= 0 && index < m_userStore->count() && m_userStore->at(index).isSameLyric(record))
            return index;
        for (int i = 0; i < m_userStore->count(); ++i)
            if (m_userStore->at(i).isSameLyric(record))
                return i;
        return -1;
    };
    // Whatever the editor did, the text shown next time is the stored one.
    record.srcAvailable = false;
    if (const int i = at(); i >= 0)
        m_userStore->setItem(i, record);
    // Only a real bool true counts as saved. Leaving the editor without a result ends here, with
    // the row still marked as not loaded.
    if (!(answer.typeId() == QMetaType::Bool && answer.toBool()))
        co_return;
    LyricStore *store = lyricStoreOrNull();
    if (!store)
        co_return;
    const std::optional<LyricSrcEntity_c> text = co_await store->load_lyric_src(record);
    if (!self || !m_userStore || !text)
        co_return;
    record.src = *text;
    record.srcAvailable = true;
    // The row is looked up again because the list may have changed while the text was loading.
    if (const int i = at(); i >= 0)
        m_userStore->setItem(i, record);
}

// Returns false when the add page did not answer true or the controller has gone by then; after
// that point it returns true, even if no row is left to open.
QCoro::Task<bool> LyricsPageCtrl::addLyric()
{
    QPointer<LyricsPageCtrl> self(this);
    QCoro::Task<QVariant> adding = MyRoute_c::toNamed(QStringLiteral("/lyric/addlyric"));
    const QVariant answer = co_await std::move(adding);
    co_await QCoro::sleepFor(std::chrono::milliseconds(settleMs));
    if (!self || !m_userStore || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
        co_return false;
    showOwn();
    LyricStore *store = lyricStoreOrNull();
    if (store) {
        // The ids of all rows go out in the order now shown, taken after showOwn() has refreshed
        // them.
        QList<qint64> ids;
        for (const LyricEntity_c &r : m_userStore->list())
            ids.append(r.lrcid);
        co_await store->service()->post_order_create(ids);
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(settleMs));
    if (!self || !m_userStore || m_userStore->count() == 0)
        co_return true;
    const int last = m_userStore->count() - 1;
    co_await m_userStore->scrollToIndex(last);
    // The list may have shrunk during the scroll, so the saved index is checked again before at()
    // uses it.
    if (!self || !m_userStore || last >= m_userStore->count())
        co_return true;
    // Detached, so the add action ends without waiting for the editor to close.
    myDetach(onItemTap(m_userStore->at(last), last), QStringLiteral("打开歌词编辑"), LyricStore::mylog());
    co_return true;
}

// Returns false on every path, completed removal included, so the result does not tell whether
// lyrics were removed.
QCoro::Task<bool> LyricsPageCtrl::removeTicked()
{
    LyricStore *store = lyricStoreOrNull();
    if (!store || !m_userList)
        co_return false;
    QPointer<LyricsPageCtrl> self(this);
    const QList<int> order = m_userList->tickOrder();
    QList<LyricEntity_c> records;
    // Collects copies in reverse tick order: ticks on 4, 1, 3 are removed as 3, 1, 4. Working on
    // records rather than indexes keeps the loop right if the rows change between requests.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (*it >= 0 && *it < m_userStore->count())
            records.append(m_userStore->at(*it));
    QPointer<LyricStore> lyric(store);
    for (const LyricEntity_c &r : records) {
        // The answer is not looked at, so one refused removal does not stop the rest.
        co_await store->service()->post_remove_created_lyric(r);
        if (!lyric)
            co_return false;
    }
    if (!self || !m_userStore)
        co_return false;
    // Ticks are read as row indexes, so they are cleared before the rows are replaced and could
    // mean other lyrics.
    m_userStore->clearChecks();
    showOwn();
    co_return false;
}

QCoro::Task<bool> LyricsPageCtrl::editItem(LyricEntity_c record)
{
    QCoro::Task<QVariant> editing = MyRoute_c::toNamed(QStringLiteral("/lyric/editlyric"), QVariant::fromValue(record));
    const QVariant answer = co_await std::move(editing);
    // The type must match exactly, since canConvert() alone also accepts types that merely
    // convert. An empty answer fails here and counts as not edited.
    if (!answer.canConvert<LyricEntity_c>() || answer.typeId() != qMetaTypeId<LyricEntity_c>())
        co_return false;
    // Emitted on the service's behalf so that the connection made in userList() runs showOwn().
    // The rows then come from lrcs_my(), not from the returned record.
    if (LyricStore *store = lyricStoreOrNull())
        emit store->service()->lrcs_myChanged();
    co_return true;
}
