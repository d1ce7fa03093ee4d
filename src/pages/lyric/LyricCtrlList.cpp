/*
 * Adds the lyric parts to the list kit's controller: keyword search, the order of ticking, saving
 * a new order and editing a row, with two helpers for sheets. The controller copies the store's
 * ticked positions at each store update, and tickOrder() later reconciles that copy with the
 * present ones. Saving and reloading go through the lyric store's service, if that store is
 * registered. The add and edit actions answer false when their control cannot act.
 */
#include "LyricCtrlList.h"

#include "GlobalStore.h"
#include "LyricService.h"
#include "LyricStore.h"
#include "MyPopup.h"
#include "MySheet.h"
#include "MyTask.h"

#include <QPointer>
#include <QTimer>

namespace {

LyricStore *lyricStoreOrNull() { return MyStoreRegistry::has<LyricStore>() ? LyricStore::to() : nullptr; }

MyListWidgetOptions_c<LyricEntity_c> fixedOptions(MyListWidgetOptions_c<LyricEntity_c> options)
{
    options.showBtnTipCount = false;   // the bar draws its own count tag
    return options;
}

// Expects keyword in lower case already. The match goes both ways: "love" finds "Love Song", and
// so does "love song live". Empty text is refused first, because any keyword contains the empty
// string and such a field would match everything.
bool keeps(const QString &text, const QString &keyword)
{
    if (text.isEmpty())
        return false;
    const QString a = text.toLower();
    return a.contains(keyword) || keyword.contains(a);
}

} // namespace

QString LyricListRow_c::accessTag() const
{
    return record.access == 200 ? QStringLiteral("公开") : QStringLiteral("私密");
}

LyricCtrlList::LyricCtrlList(QObject *parent) : LyricCtrlList(nullptr, LyricCtrlListOptions_c(), parent) {}

// The base is initialised before m_lyric, so options.list is read before the move takes the
// options away.
LyricCtrlList::LyricCtrlList(LyricListStore *store, LyricCtrlListOptions_c options, QObject *parent)
    : MyListWidgetCtrl<LyricEntity_c>(store, fixedOptions(options.list), parent)
    , m_lyric(std::move(options))
{
}

void LyricCtrlList::setEmptyText(const QString &text)
{
    if (m_lyric.emptyText == text)
        return;
    m_lyric.emptyText = text;
    emit emptyTextChanged();
}

// Remembered ticks that still hold come first, in their order; ticks not yet remembered follow by
// position. With {4, 1} remembered and {1, 4, 7, 5} in the store, the result is {4, 1, 5, 7}. A
// remembered position that is no longer ticked drops out.
QList<int> LyricCtrlList::tickOrder() const
{
    const LyricListStore *s = typedStore();
    if (!s)
        return {};
    const QList<int> &now = s->checkIndexList();
    QList<int> out;
    for (int i : m_ticked)
        if (now.contains(i) && !out.contains(i))
            out.append(i);
    QList<int> rest;
    for (int i : now)
        if (!out.contains(i))
            rest.append(i);
    std::sort(rest.begin(), rest.end());
    return out + rest;
}

QList<LyricEntity_c> LyricCtrlList::searchLyrics(const QList<LyricEntity_c> &list, const QString &keyword,
                                                 const std::function<void(const QList<LyricEntity_c> &)> &result)
{
    QList<LyricEntity_c> out;
    if (keyword.isEmpty()) {
        out = list;
    } else {
        const QString key = keyword.toLower();
        for (const LyricEntity_c &r : list)
            if (keeps(r.name, key) || keeps(r.artist, key) || keeps(r.depict, key))
                out.append(r);
    }
    // The default is an empty std::function, and calling that would throw.
    if (result)
        result(out);
    return out;
}

void LyricCtrlList::initFunction()
{
    MyListWidgetCtrl<LyricEntity_c>::initFunction();
    if (LyricListStore *s = typedStore()) {
        // The kit sorts the checks just before its remove hook runs; the order of ticking is
        // what the store held at its last change.
        s->addWorker(connect(s, &MyListBaseStore::updated, this, [this] {
            // The store is asked for again at each update instead of capturing s.
            if (const LyricListStore *st = typedStore())
                m_ticked = st->checkIndexList();
        }));
    }
}

LyricCtrlList::TipFn LyricCtrlList::onRemoveDoItemTipFun()
{
    if (m_options.onRemoveDoItemTip)
        return m_options.onRemoveDoItemTip;
    return [](const LyricEntity_c &r, int) { return r.name; };
}

LyricCtrlList::CtrlBtn<LyricCtrlList::EditFn> LyricCtrlList::onEditSaveFun()
{
    // A save control given in the options replaces the default one below entirely.
    if (m_options.onEditSave)
        return *m_options.onEditSave;
    return CtrlBtn<EditFn>::shown([](const QList<LyricEntity_c> &list, const std::optional<QList<LyricEntity_c>> &, bool) -> QCoro::Task<bool> {
        LyricStore *store = lyricStoreOrNull();
        if (!store)
            co_return false;
        // The ids keep the order of the list, since that order is what gets saved.
        QList<qint64> ids;
        ids.reserve(list.size());
        for (const LyricEntity_c &r : list)
            ids.append(r.lrcid);
        co_return co_await store->service()->post_order_create(ids);
    });
}

QCoro::Task<bool> LyricCtrlList::addLyricDo()
{
    if (!m_lyric.onAddLyricTap || !m_lyric.onAddLyricTap->acts() || !m_lyric.onAddLyricTap->fun)
        co_return false;
    co_return co_await m_lyric.onAddLyricTap->fun();
}

QCoro::Task<bool> LyricCtrlList::itemEditDo(int index)
{
    LyricListStore *s = typedStore();
    // The index is checked right before at(index) reads the row, with no suspension in between.
    // The edit function takes the record by value, so later changes to the list do not alter what
    // it was given.
    if (!m_lyric.onItemEdit || !m_lyric.onItemEdit->acts() || !m_lyric.onItemEdit->fun || !s || index < 0
        || index >= s->count())
        co_return false;
    const bool changed = co_await m_lyric.onItemEdit->fun(s->at(index), index);
    // The reload is awaited, so the caller gets its answer only afterwards. The answer stays the
    // edit's own: true even if no lyric store is registered and nothing is reloaded.
    if (changed)
        if (LyricStore *store = lyricStoreOrNull())
            co_await store->service()->load_created();
    co_return changed;
}

void deleteAfterSheet(QObject *state)
{
    // The state is also the timer's context, so if it is destroyed within the 5 seconds the call
    // is dropped and it is not deleted twice.
    if (state)
        QTimer::singleShot(5000, state, &QObject::deleteLater);
}

// The strings are taken by value and so live in the coroutine across the wait. obj is a bare
// pointer, so the caller must keep it alive until the sheet has closed; deleteAfterSheet() then
// allows for the view's last reads.
QCoro::Task<> showLyricSheet(QString file, QString title, QString key, QObject *obj, bool dismissible)
{
    MySheetOpt opt{.enableDismissible = dismissible, .contentProperties = {{key, QVariant::fromValue(obj)}}};
    opt.sizeBuilder = [](double h) -> std::optional<MySize_c> { return MySheet_c::maxSize(h); };
    const QUrl url(QStringLiteral("qrc:/Tesselo/Components/lyric/") + file);
    QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(url), title, std::move(opt));
    co_await std::move(showing);
}
