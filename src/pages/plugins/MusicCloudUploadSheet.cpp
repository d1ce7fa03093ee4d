/*
 * Presents a running upload queue in a bottom sheet: its songs as rows, the current song's
 * progress and a status text. Signals from the queue refresh the rows and the tip, while item
 * start, item state and progress arrive through callbacks that attach() installs. Progress passes
 * through a throttle built from m_lastRedraw, m_pendingProgress and the m_redraw timer before it
 * reaches the view. showUploadList ties this together: create, attach, show, wait for closing,
 * detach, delete.
 */
#include "MusicCloudUploadSheet.h"

#include "MyPopup.h"
#include "MyTask.h"

using Item = MusicCloudUploadItemState_e;
using State = MusicCloudUploadState_e;

QString MusicCloudUploadRow_c::stateSvg() const
{
    switch (entity.itemState) {
    case Item::Success:
    case Item::Ignore:
        return QStringLiteral("right");
    case Item::Faild:
        return QStringLiteral("cancel");
    // Covers waiting songs and those in any of the working steps.
    default:
        return QStringLiteral("refresh");
    }
}

QString MusicCloudUploadRow_c::stateColor() const
{
    return entity.itemState == Item::Faild ? QStringLiteral("#ebc2ce") : QStringLiteral("#66ccff");
}

MusicCloudUploadSheet_c::MusicCloudUploadSheet_c(std::shared_ptr<MusicCloudUploadController_c> queue, QObject *parent)
    : QObject(parent)
    , m_queue(std::move(queue))
{
    m_redraw.setSingleShot(true);
    // The timer draws the value pending when it fires, not the one that started it, so the newest
    // report wins.
    connect(&m_redraw, &QTimer::timeout, this, [this] { setProgress(m_pendingProgress); });

    MyListStoreOptions_c options;
    options.onInitFun = [this](MyListBaseStore *store) {
        // The cast holds because this callback is given only to m_rows, which is created with
        // exactly this type.
        auto *rows = static_cast<MyListStore<MusicCloudUploadEntity_c> *>(store);
        QPointer<MusicCloudUploadController_c> q(m_queue.get());
        store->addWorker(connect(m_queue.get(), &MusicCloudUploadController_c::currentIndexChanged, store, [this] { showRows(); }));
        store->addWorker(connect(m_queue.get(), &MusicCloudUploadController_c::itemStateChanged, store, [this] { showRows(); }));
        store->addWorker(connect(m_queue.get(), &MusicCloudUploadController_c::countChanged, store, [this] { showRows(); }));
        // The store is the timer's context, so the scroll is dropped if the rows are gone by then.
        // The queue is watched separately through its own QPointer, and its index is read only
        // when the timer fires.
        QTimer::singleShot(scrollAfterStartMs, store, [rows, q] {
            if (q)
                myDetach(rows->scrollToIndex(q->currentIndex()), QStringLiteral("upload sheet scroll"),
                         MusicCloudUploadController_c::mylog());
        });
    };
    m_rows = std::make_unique<MyListStore<MusicCloudUploadEntity_c>>(m_queue->uploadList(), std::move(options));

    MyListWidgetOptions_c<MusicCloudUploadEntity_c> ctrl;
    // Compares positions rather than songs, so the mark follows the queue as soon as the rows are
    // drawn again.
    ctrl.selected = [this](const MusicCloudUploadEntity_c &, int index) { return index == m_queue->currentIndex(); };
    ctrl.onPositionTap = MyListCtrlBtn_c<std::function<void()>>::shown([this] {
        // The index is copied, so the search keeps one fixed target even if the queue moves on
        // during the scroll.
        const int current = m_queue->currentIndex();
        myDetach(m_rows->scrollToFirstWhen([current](const MusicCloudUploadEntity_c &, int i) { return i == current; }),
                 QStringLiteral("upload sheet focus"), MusicCloudUploadController_c::mylog());
    });
    ctrl.onEditOpen = MyListCtrlBtn_c<MyListCtrlBase::AsyncFn>::hidden();
    ctrl.enableCheck = false;
    ctrl.enableDrop = false;
    m_rowsCtrl = std::make_unique<MyListWidgetCtrl<MusicCloudUploadEntity_c>>(m_rows.get(), std::move(ctrl));
    m_rowsCtrl->init();

    // One signal serves the tip, the upload state and the current index, so a change of either
    // queue value refreshes all bindings that depend on them.
    connect(m_queue.get(), &MusicCloudUploadController_c::uploadStateChanged, this, &MusicCloudUploadSheet_c::tipChanged);
    connect(m_queue.get(), &MusicCloudUploadController_c::currentIndexChanged, this, &MusicCloudUploadSheet_c::tipChanged);
    connect(m_queue.get(), &MusicCloudUploadController_c::countChanged, this, &MusicCloudUploadSheet_c::tipChanged);
}

MusicCloudUploadSheet_c::~MusicCloudUploadSheet_c()
{
    // The row control points into the row store and therefore goes first.
    m_rowsCtrl.reset();
    m_rows.reset();
}

void MusicCloudUploadSheet_c::showRows()
{
    m_rows->update_list(m_queue->uploadList());
}

// The callbacks are single slots on the queue, so setting them replaces those of a sheet opened
// earlier. They test a QPointer because detach() leaves two of them in place and the queue may
// outlive the sheet.
void MusicCloudUploadSheet_c::attach()
{
    QPointer<MusicCloudUploadSheet_c> self(this);
    m_queue->onItemStart = [self](int index) {
        if (self)
            myDetach(self->m_rows->scrollToIndex(index), QStringLiteral("upload sheet scroll"), MusicCloudUploadController_c::mylog());
    };
    m_queue->onItemStateChange = [self](Item state) {
        // A repeated state is not announced again. When two songs in a row are ignored, the second
        // name still reaches the tip through currentIndexChanged.
        if (!self || self->m_reported == state)
            return;
        self->m_reported = state;
        emit self->tipChanged();
    };
    m_queue->onItemProgress = [self](int, double value, double total) {
        // Without a known total there is no fraction to show, and a division by zero is avoided.
        if (!self || total <= 0)
            return;
        const double p = value / total;
        self->m_pendingProgress = p;
        // At most one redraw per interval while reports pour in; the last one always lands.
        if (!self->m_lastRedraw.isValid() || self->m_lastRedraw.elapsed() >= progressRedrawMs) {
            // This value is drawn now, so a redraw still waiting would be redundant.
            self->m_redraw.stop();
            self->setProgress(p);
        } else if (!self->m_redraw.isActive()) {
            // Waits only for the rest of the interval. After a redraw at 0 ms, a report at 100 ms
            // starts the timer with 150 ms; one at 200 ms merely replaces the pending value, which
            // is drawn at about 250 ms.
            self->m_redraw.start(int(progressRedrawMs - self->m_lastRedraw.elapsed()));
        }
    };
}

void MusicCloudUploadSheet_c::detach()
{
    // The callback goes before the timer is stopped, so no further report can start it again.
    m_queue->onItemProgress = nullptr;
    m_redraw.stop();
}

void MusicCloudUploadSheet_c::setProgress(double progress01)
{
    // Restarted even when the value is unchanged, so the interval counts from the last attempt to
    // draw. Until the first call the timer is invalid, which lets the first report through at
    // once.
    m_lastRedraw.start();
    if (m_progress == progress01)
        return;
    m_progress = progress01;
    emit progressChanged();
}

QString MusicCloudUploadSheet_c::progressTextOf(double progress01)
{
    return QString::number(progress01 * 100, 'f', 1) + QStringLiteral(" %");
}

QString MusicCloudUploadSheet_c::tip() const
{
    const MusicCloudUploadController_c &q = *m_queue;
    const int index = q.currentIndex();
    // The index may lie outside the list, for instance equal to the count once all songs are done;
    // the name is then empty.
    const QString name = index >= 0 && index < q.count() ? q.uploadList().at(index).song.name : QString();
    return QStringLiteral("请保持应用前台运行上传，等待上传完成\n")
           + statusText(q.uploadState(), index, q.count(), name, m_reported, q.successNum()) + u'\n';
}

QString MusicCloudUploadSheet_c::statusText(State state, int currentIndex, int count, const QString &name, Item reported,
                                            int successNum)
{
    // The queue's state decides first, and only Uploading goes on to the reported item state. For
    // Stop with index 2 of 5 and one success the text is "已取消上传（已上传1首）"; with index 5 of 5 it is
    // "已全部完成上传".
    switch (state) {
    case State::Pause:
        return QStringLiteral("已暂停");
    case State::Stop:
        // Stopped by "全部取消" with songs left: not "all done".
        if (currentIndex < count)
            return QStringLiteral("已取消上传（已上传%1首）").arg(successNum);
        return QStringLiteral("已全部完成上传");
    case State::Uploading:
        break;
    }
    // Still uploading but past the last song: no current song is left to describe.
    if (currentIndex >= count)
        return QString();
    switch (reported) {
    case Item::Wait: return QStringLiteral("正在等待上传");
    case Item::SumHash: return QStringLiteral("正在分析文件数据");
    case Item::UploadingLyric: return QStringLiteral("正在上传歌词...");
    case Item::UploadingIcon: return QStringLiteral("正在上传封面...");
    case Item::UPloadingFile: return QStringLiteral("正在上传歌曲...");
    case Item::Success: return QStringLiteral("上传成功: ") + name;
    case Item::Faild: return QStringLiteral("上传失败: ") + name;
    case Item::Ignore: return QStringLiteral("已存在，忽略上传: ") + name;
    }
    return QString();
}

QUrl MusicCloudUploadSheet_c::uploadSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/plugins/MusicCloudUploadSheet.qml"));
}

QCoro::Task<> MusicCloudUploadSheet_c::showUploadList(std::shared_ptr<MusicCloudUploadController_c> queue)
{
    if (!queue)
        co_return;
    // The sheet object shares ownership of the queue, which therefore lives at least as long as
    // the sheet object does.
    auto sheet = std::make_unique<MusicCloudUploadSheet_c>(std::move(queue));
    // Attached before the sheet opens, so reports made while it is opening are already received.
    sheet->attach();
    MySheetOpt opt{.enableDismissible = false,
                   .sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheet_c::maxSize(h)); },
                   .contentProperties = {{QStringLiteral("upload"), QVariant::fromValue(static_cast<QObject *>(sheet.get()))}}};
    QCoro::Task<QVariant> showing = MyPopup::showBottomSheet(QVariant(uploadSheetUrl()), QStringLiteral("云盘上传任务"), std::move(opt));
    co_await std::move(showing);
    // Reporting ends before the object is handed over for deletion; it may live on until the event
    // loop gets to it.
    sheet->detach();
    sheet.release()->deleteLater();   // the closing sheet's bindings may still read it
}
