/*
 * Connects a store of video parts to a list control and keeps the chosen part in step with both.
 * The constructor builds the two with their callbacks, load() fills the store once and may preset
 * the selection, a tap replaces that selection, and confirm() copies it into the result. A page
 * number above 0 marks a real selection throughout; the initial -1 means none.
 */
#include "BiliPartPickCtrl.h"

#include "MyBiliPlugin.h"
#include "MyTask.h"
#include "PlaylistSongs.h"
#include "SongFormCtrl.h"

#include <QCoroTimer>
#include <QPointer>

BiliPartPickCtrl::BiliPartPickCtrl(QString bvid, std::optional<qint64> wantedPage, QObject *parent)
    : QObject(parent), m_bvid(std::move(bvid)), m_wanted(wantedPage)
{
    MyListStoreOptions_c storeOptions;
    storeOptions.isAllShimmer = true;
    m_store = std::make_unique<BiliPartListStore>(QList<BiliVideoInfoPagesItem_c>(), std::move(storeOptions));
    // The callbacks below hold this guard rather than a bare this, so one that fires after the
    // picker is destroyed does nothing.
    QPointer<BiliPartPickCtrl> self(this);
    BiliItemListOptions_c options;
    options.enableCheck = false;
    options.enableDrop = false;
    options.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    m_ctrl = PlaylistSongs::buildBiliItemList<BiliVideoInfoPagesItem_c>(
        m_store.get(),
        [self](const BiliVideoInfoPagesItem_c &, int index) {
            if (self)
                self->tapPart(index);
        },
        MyListCtrlBtn_c<std::function<void()>>::shown([self] {
            if (!self || self->m_selected.page <= 0)
                return;
            // Copied, because the scroll runs detached and the selection may change before the
            // predicate is called.
            const qint64 page = self->m_selected.page;
            myDetach(self->m_store->scrollToFirstWhen([page](const BiliVideoInfoPagesItem_c &p, int) { return p.page == page; }),
                     QStringLiteral("locate the part"), SongFormCtrl::mylog());
        }),
        [self](const BiliVideoInfoPagesItem_c &part, int) { return self && part.page == self->m_selected.page; },
        std::move(options), this);
}

BiliPartPickCtrl::~BiliPartPickCtrl() = default;

void BiliPartPickCtrl::setImportInfo(bool on)
{
    if (m_importInfo == on)
        return;
    m_importInfo = on;
    emit changed();
}

QCoro::Task<> BiliPartPickCtrl::load()
{
    if (m_started)
        co_return;
    // Set before the first suspension and not cleared again, so a second call returns at once,
    // even after a failed read.
    m_started = true;
    QPointer<BiliPartPickCtrl> self(this);
    auto getBiliVideoInfoTask = MyBiliPlugin_c::_instance().getBiliVideoInfo(m_bvid);
    const std::optional<BiliVideoInfoEntity_c> video = co_await std::move(getBiliVideoInfoTask);
    if (!self)
        co_return;
    if (!video) {
        m_store->update_list({});
        m_store->setIsAllShimmer(false);
        emit changed();
        co_return;
    }
    m_author = video->own;
    // With pages 1 to 3, a wanted 2 selects the second part; a wanted 7 matches nothing, the
    // selection keeps page -1 and no scroll follows.
    if (m_wanted && *m_wanted > 0) {
        for (const BiliVideoInfoPagesItem_c &p : video->pages)
            if (p.page == *m_wanted)
                m_selected = p;
    }
    m_store->update_list(video->pages);
    m_store->setIsAllShimmer(false);
    emit changed();
    if (m_selected.page > 0) {
        auto pauseTask = QCoro::sleepFor(scrollDelay);
        co_await std::move(pauseTask);
        if (!self)
            co_return;
        const qint64 page = m_selected.page;
        auto scrollToFirstWhenTask = m_store->scrollToFirstWhen([page](const BiliVideoInfoPagesItem_c &, int index) { return index == page; }, -1);
        co_await std::move(scrollToFirstWhenTask);
    }
}

void BiliPartPickCtrl::tapPart(int index)
{
    // The store starts with an empty list, so an index that arrives before the parts do is out of
    // range and ignored.
    if (index < 0 || index >= m_store->count())
        return;
    m_selected = m_store->list().at(index);
    // Must follow the assignment, because the row-marking callback compares each part with
    // m_selected.
    m_store->update();
    emit changed();
}

void BiliPartPickCtrl::confirm()
{
    if (m_selected.page > 0)
        m_result = m_selected;
    else
        m_result.reset();
}
