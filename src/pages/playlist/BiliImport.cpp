/*
 * Turns Bilibili ids into songs at the front of a song list, with one controller for a single
 * video and one for many ids, one per line. Both fetch video data asynchronously into an entry
 * store shown by a list widget, then walk the selection backwards and hand the songs to a shared
 * insert that flips them into selection order. The many-id controller keeps chosen page numbers
 * parallel to its entries, and these also decide what a loading pass still fetches. Code resuming
 * from a fetch first checks that its controller still exists, then that its sheet is open.
 */
#include "BiliImport.h"

#include "MyBiliPlugin.h"
#include "MyGlobalUtil_c.h"
#include "MyListUi.h"
#include "MyTask.h"
#include "PlaylistEntity.h"
#include "PlaylistSongs.h"

#include <QCoroTimer>
#include <QRegularExpression>

#include <algorithm>

const MyLogger &BiliImport_c::mylog()
{
    static const MyLogger logger(QStringLiteral("BiliImport"));
    return logger;
}

// Returns how many songs went in, 0 for a null target. Callers pass the songs last to first: given
// C, B, A, the reversal below puts A, B, C at the top of the list.
qsizetype BiliImport_c::insertEach(MySongListStore *target, const QList<SongEntity_c> &songs, bool dedup)
{
    if (!target)
        return 0;
    if (!target->isEditing())
        target->editOpen();
    // Inserting one by one at the front is appending (dedup and sids against the list and the
    // earlier copies, one set of keys for the whole batch) and putting the copies first, last in.
    QList<SongEntity_c> items = target->list();
    // cAddSongs appends to this working copy, so whatever lies past the old size is what survived
    // dedup.
    const qsizetype before = items.size();
    PlaylistEntity_c::cAddSongs(items, songs, dedup);
    QList<SongEntity_c> copies = items.mid(before);
    std::reverse(copies.begin(), copies.end());
    const qsizetype added = copies.size();
    if (added > 0)
        target->insertItems(0, copies);
    // Set even when dedup dropped all the songs and nothing was inserted.
    target->setEditChange(true);
    myDetach(target->scrollToIndex(0, false), QStringLiteral("scroll to the first row"), mylog());
    return added;
}

// Joins the active switches in one bracket: 3 songs with dedup alone and the unit "首" give
// "[去重]成功添加3首"; with both switches off there is no bracket at all.
QString BiliImport_c::toastText(qsizetype added, bool ignoreInvalid, bool dedup, const QString &unit)
{
    QStringList tags;
    if (ignoreInvalid)
        tags << QStringLiteral("忽略失效");
    if (dedup)
        tags << QStringLiteral("去重");
    const QString tag = tags.isEmpty() ? QString() : u'[' + tags.join(u'|') + u']';
    return tag + QStringLiteral("成功添加") + QString::number(added) + unit;
}

// ---- the entry list ------------------------------------------------------------------------------

namespace {

MyListWidgetOptions_c<BiliVideoInfoEntity_c> entryListOptions(bool check, std::function<void(int)> onTap)
{
    MyListWidgetOptions_c<BiliVideoInfoEntity_c> o;
    if (onTap)
        o.onItemTap = [onTap = std::move(onTap)](const BiliVideoInfoEntity_c &, int index) { onTap(index); };
    o.enableCheck = check;
    o.enableDrop = false;
    // A list without check boxes gets no button for entering edit mode, so its row taps keep going
    // to onTap.
    if (!check)
        o.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    return o;
}

} // namespace

BiliImportListCtrl::BiliImportListCtrl(BiliVideoListStore *store, bool check, std::function<void(int)> onTap, QObject *parent)
    : MyListWidgetCtrl<BiliVideoInfoEntity_c>(store, entryListOptions(check, std::move(onTap)), parent)
{
    init();
}

// ---- one video -------------------------------------------------------------------------------------

BiliVideosImportCtrl::BiliVideosImportCtrl(MySongListStore *target, QObject *parent)
    : QObject(parent), m_target(target), m_input(new MyTextHolder(this)), m_entries(std::make_unique<BiliVideoListStore>()),
      m_list(new BiliImportListCtrl(m_entries.get(), true, {}, this))
{
}

void BiliVideosImportCtrl::setDedup(bool on)
{
    if (m_dedup != on) {
        m_dedup = on;
        emit changed();
    }
}

// Input without an id returns before anything is touched, so the rows of an earlier lookup stay
// and one still running remains valid.
QCoro::Task<> BiliVideosImportCtrl::lookupTask()
{
    QPointer<BiliVideosImportCtrl> self(this);
    const std::optional<QString> bvid = MyGlobalUtil_c::getBvidFromStr(m_input->text());
    if (!bvid) {
        MyListUi::instance()->toast(QStringLiteral("请输入正确的AV号或BV号"));
        co_return;
    }
    // Numbers this lookup; an older one still waiting finds its number outdated when it resumes
    // and gives up.
    const quint64 gen = ++m_gen;
    m_input->setText(*bvid);
    m_entries->update_list({});
    m_entries->editExit();
    m_entries->setIsAllShimmer(true);
    auto fetching = MyBiliPlugin_c::_instance().getBiliVideoInfo(*bvid);
    const std::optional<BiliVideoInfoEntity_c> video = co_await std::move(fetching);
    // The pointer is tested first because the other two operands read members of an object that
    // may be gone. A superseded lookup leaves the shimmer on, since the newer one turns it off.
    if (!self || m_closed || gen != m_gen)
        co_return;
    // Stored even when the fetch failed, so the previous video is never paired with the now empty
    // list.
    m_video = video;
    if (video) {
        m_entries->update_list(video->getList());
        m_entries->editOpen();
        m_entries->checkAll();
    }
    m_entries->setIsAllShimmer(false);
    emit changed();
}

bool BiliVideosImportCtrl::importTicked()
{
    const QList<int> ticked = m_entries->checkIndexList();
    if (m_entries->count() == 0 || ticked.isEmpty() || !m_target) {
        m_result = false;
        return false;
    }
    QList<SongEntity_c> songs;
    // Backwards because insertEach reverses again: ticks 0, 1, 2 become songs 2, 1, 0 and end up
    // as 0, 1, 2 at the top.
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
        songs << BiliImportSong_c::songOf(BiliImportFlow_e::OneVideo, m_entries->list().at(*it), m_video ? &*m_video : nullptr);
    const qsizetype added = BiliImport_c::insertEach(m_target, songs, m_dedup);
    MyListUi::instance()->toast(BiliImport_c::toastText(added, false, m_dedup, QStringLiteral("首")));
    // Records that the import ran, not that songs were added: it is true even if dedup skipped
    // them all.
    m_result = true;
    return true;
}

// ---- several videos --------------------------------------------------------------------------------

BiliMultiImportCtrl::BiliMultiImportCtrl(MySongListStore *target, QString text, QObject *parent)
    : QObject(parent), m_target(target), m_text(std::move(text))
{
    MyListStoreOptions_c options;
    options.isAllShimmer = true;
    m_entries = std::make_unique<BiliVideoListStore>(QList<BiliVideoInfoEntity_c>(), std::move(options));
    QPointer<BiliMultiImportCtrl> self(this);
    // The list has no check boxes, so a tap is passed on as a signal asking for that entry's part
    // sheet.
    m_list = new BiliImportListCtrl(m_entries.get(), false, [self](int index) {
        if (self)
            emit self->partsAsked(index);
    }, this);
}

// Repeated ids are kept and become separate entries. A "\r\n" break yields an extra empty line,
// which holds no id and drops out.
QStringList BiliMultiImportCtrl::idsOf(const QString &text)
{
    QStringList ids;
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    for (const QString &line : text.split(lineBreak)) {
        std::optional<QString> id = MyGlobalUtil_c::filterBvid(line);
        if (!id)
            id = MyGlobalUtil_c::biliAvidToBvid(line);
        if (id)
            ids << *id;
    }
    return ids;
}

void BiliMultiImportCtrl::setDedup(bool on)
{
    if (m_dedup != on) {
        m_dedup = on;
        notify();
    }
}

QCoro::Task<> BiliMultiImportCtrl::startTask()
{
    QPointer<BiliMultiImportCtrl> self(this);
    auto pauseTask = QCoro::sleepFor(parseDelay);
    co_await std::move(pauseTask);
    if (!self || m_closed)
        co_return;
    QList<BiliVideoInfoEntity_c> entries;
    for (const QString &id : idsOf(m_text)) {
        BiliVideoInfoEntity_c e;
        e.bvid = id;
        entries << e;
    }
    // Sized before the store is filled, so an index valid for the entries is also valid here;
    // setChosen and loadPass write by index relying on that.
    m_chosen = QList<QList<qint64>>(entries.size());
    m_entries->update_list(entries);
    m_entries->setIsAllShimmer(false);
    if (entries.isEmpty()) {
        m_state = State_e::Stop;
        m_loading = false;
        notify();
        co_return;
    }
    auto loadPassTask = loadPass();
    co_await std::move(loadPassTask);
}

// Walks the entries in order and fetches those without a chosen page. A failed fetch leaves the
// choice empty, so with choices [1], [], [1] the next pass requests only the second entry.
QCoro::Task<> BiliMultiImportCtrl::loadPass()
{
    QPointer<BiliMultiImportCtrl> self(this);
    m_passRunning = true;
    m_loading = true;
    m_state = State_e::Loading;
    ++m_passes;
    notify();
    for (int i = 0; i < m_entries->count(); ++i) {
        // A pause request is looked at only here: a fetch already under way still stores its
        // answer, and a resume that arrives before this check lets the same pass go on.
        if (m_state == State_e::ShouldToStop || m_closed)
            break;
        if (!m_chosen.value(i).isEmpty())
            continue;
        m_current = i;
        notify();
        myDetach(m_entries->scrollToIndex(i), QStringLiteral("scroll to the entry"), BiliImport_c::mylog());
        auto fetching = MyBiliPlugin_c::_instance().getBiliVideoInfo(m_entries->list().at(i).bvid);
        const std::optional<BiliVideoInfoEntity_c> video = co_await std::move(fetching);
        if (!self)
            co_return;
        // Breaks instead of returning, so that the running flag and the state are still reset
        // below.
        if (m_closed)
            break;
        if (video) {
            // The list is read again after the wait and only this row is replaced, then the whole
            // list is handed back to the store.
            QList<BiliVideoInfoEntity_c> list = m_entries->list();
            list[i] = *video;
            m_entries->update_list(list);
            // Choosing the first page by default also marks the entry as loaded, so later passes
            // skip it.
            if (!video->pages.isEmpty())
                m_chosen[i] = {video->pages.first().page};
        }
        notify();
        auto pauseTask = QCoro::sleepFor(pause);
        co_await std::move(pauseTask);
        if (!self)
            co_return;
    }
    m_passRunning = false;
    m_state = State_e::Stop;
    m_loading = false;
    notify();
}

void BiliMultiImportCtrl::toggle()
{
    if (m_state == State_e::Loading) {
        // Only a request; loadPass itself moves the state on to Stop.
        m_state = State_e::ShouldToStop;
    } else if (m_passRunning) {
        m_state = State_e::Loading;   // the pass has not reached its next entry yet: it goes on
    } else {
        // No pass is running, so a new one starts; it sets the state and notifies by itself, hence
        // the early return.
        myDetach(loadPass(), QStringLiteral("load the videos"), BiliImport_c::mylog());
        return;
    }
    notify();
}

void BiliMultiImportCtrl::setChosen(int index, QList<qint64> pages)
{
    if (index < 0 || index >= m_entries->count())
        return;
    const BiliVideoInfoEntity_c &e = m_entries->list().at(index);
    // A loaded entry thus never ends up with an empty choice, which would make a later pass fetch
    // it again. An entry without parts keeps the empty list.
    if (pages.isEmpty() && !e.pages.isEmpty())
        pages = {e.pages.first().page};
    m_chosen[index] = pages;
    m_entries->update();
    notify();
}

QObject *BiliMultiImportCtrl::openParts(int index)
{
    if (index < 0 || index >= m_entries->count() || m_entries->list().at(index).pages.isEmpty())
        return nullptr;
    if (m_partsCtrl)
        m_partsCtrl->deleteLater();
    const BiliVideoInfoEntity_c &e = m_entries->list().at(index);
    m_partsIndex = index;
    m_parts = std::make_unique<BiliPartListStore>(e.pages);
    BiliItemListOptions_c options;
    options.enableDrop = false;
    m_partsCtrl = PlaylistSongs::buildBiliItemList<BiliVideoInfoPagesItem_c>(m_parts.get(), {}, std::nullopt, {}, std::move(options), this);
    m_parts->editOpen();
    // Ticks follow the order of the choice, not of the rows: a choice of 3, 1 ticks page 3 first,
    // so confirming unchanged gives 3, 1 again. The isChecked test keeps a repeated page from
    // being toggled off.
    for (qint64 page : m_chosen.value(index))
        for (int i = 0; i < e.pages.size(); ++i)
            if (e.pages.at(i).page == page && !m_parts->isChecked(i))
                m_parts->toggleCheck(i);
    notify();
    return m_partsCtrl;
}

void BiliMultiImportCtrl::confirmParts()
{
    if (!m_parts || m_partsIndex < 0 || m_partsIndex >= m_entries->count())
        return;
    QList<qint64> pages;
    // Turns row indexes into page numbers, the form the choices are stored in; with no tick,
    // setChosen falls back to the first part.
    for (int i : m_parts->checkIndexList())
        pages << m_parts->list().at(i).page;
    setChosen(m_partsIndex, pages);
}

QString BiliMultiImportCtrl::mainLine(int index) const
{
    if (index < 0 || index >= m_entries->count())
        return {};
    const BiliVideoInfoEntity_c &e = m_entries->list().at(index);
    // An empty choice means the entry is not loaded, so only its id is shown.
    return m_chosen.value(index).isEmpty() ? e.bvid : e.title + QStringLiteral(" - ") + e.own;
}

// An entry without a choice, or an index out of range, gives "[]".
QString BiliMultiImportCtrl::chosenLine(int index) const
{
    QStringList pages;
    for (qint64 p : m_chosen.value(index))
        pages << QString::number(p);
    return u'[' + pages.join(QStringLiteral(", ")) + u']';
}

// Chosen over available parts, such as "2/5"; empty until the entry has parts.
QString BiliMultiImportCtrl::countTag(int index) const
{
    if (index < 0 || index >= m_entries->count() || m_entries->list().at(index).pages.isEmpty())
        return {};
    return QString::number(m_chosen.value(index).size()) + u'/' + QString::number(m_entries->list().at(index).pages.size());
}

// Can run before all entries are loaded: those without a choice add nothing, and the result is
// still true.
bool BiliMultiImportCtrl::importChosen()
{
    if (m_entries->count() == 0 || !m_target) {
        m_result = false;
        return false;
    }
    QList<SongEntity_c> songs;
    // Entries and their pages both run backwards to offset the reversal in insertEach: A with
    // pages 1, 3 and B with page 1 are collected as B1, A3, A1 and land as A1, A3, B1.
    for (int i = m_entries->count() - 1; i >= 0; --i) {
        const BiliVideoInfoEntity_c &e = m_entries->list().at(i);
        const QList<qint64> &pages = m_chosen.value(i);
        for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
            // Looks the part up by page number; a chosen page that matches no part is passed over.
            for (const BiliVideoInfoPagesItem_c &p : e.pages) {
                if (p.page == *it) {
                    songs << BiliImportSong_c::songOf(BiliImportFlow_e::SeveralVideos, e, nullptr, &p);
                    break;
                }
            }
        }
    }
    const qsizetype added = BiliImport_c::insertEach(m_target, songs, m_dedup);
    MyListUi::instance()->toast(BiliImport_c::toastText(added, false, m_dedup));
    m_result = true;
    return true;
}
