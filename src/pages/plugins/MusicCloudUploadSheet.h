#pragma once

#include "MusicCloudUploadController.h"
#include "MyListCtrl.h"
#include "MyListStore.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

// A queued song as a row of the upload sheet shows it (the row's "item").
struct MusicCloudUploadRow_c {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(int itemState READ itemState CONSTANT)
    Q_PROPERTY(QString stateSvg READ stateSvg CONSTANT)
    Q_PROPERTY(QString stateColor READ stateColor CONSTANT)

public:
    MusicCloudUploadEntity_c entity;

    QString name() const { return entity.song.name; }
    QString artist() const { return entity.song.artist; }
    int itemState() const { return int(entity.itemState); }
    // Success or Ignore "right", Faild "cancel", any other "refresh".
    QString stateSvg() const;
    // "right" and "refresh" in the accent colour #66ccff, "cancel" in #ebc2ce.
    QString stateColor() const;
};
Q_DECLARE_METATYPE(MusicCloudUploadRow_c)

template <>
struct MyListItemTraits<MusicCloudUploadEntity_c> {
    static QVariant item(const MusicCloudUploadEntity_c &value) { return QVariant::fromValue(MusicCloudUploadRow_c{value}); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const MusicCloudUploadEntity_c &, int) { return {}; }
};

// The upload sheet "云盘上传任务" while it is open (showUploadList, which the music cloud's
// PluginsCloud::showUploadList asks for): it reads the one queue and calls its start, pause and
// stop; it never changes the queue otherwise.
//
//   progress       the current song's progress (0–1) as last reported; redrawn at most every
//                  250 ms while reports come, and not at all while none come
//   reportedState  the state last reported through the queue's onItemStateChange
//   rows           the queue's own list (shared, not copied), redrawn on every change of an item,
//                  the count or currentIndex; the row at currentIndex is drawn selected; 500 ms
//                  after the rows start they scroll to currentIndex
//   tip            "请保持应用前台运行上传，等待上传完成\n" + status + "\n" (statusText)
//
// attach() makes this sheet the one the queue reports to (the last opened wins); detach() drops
// the progress report when the sheet closes, leaving the other two set.
class MusicCloudUploadSheet_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(MusicCloudUploadController_c *queue READ queue CONSTANT)
    Q_PROPERTY(MyListBaseStore *rows READ rows CONSTANT)
    Q_PROPERTY(MyListCtrlBase *rowsCtrl READ rowsCtrl CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(int reportedState READ reportedState NOTIFY tipChanged)
    Q_PROPERTY(int uploadState READ uploadState NOTIFY tipChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY tipChanged)
    Q_PROPERTY(QString tip READ tip NOTIFY tipChanged)

public:
    static constexpr int progressRedrawMs = 250;
    static constexpr int scrollAfterStartMs = 500;

    explicit MusicCloudUploadSheet_c(std::shared_ptr<MusicCloudUploadController_c> queue, QObject *parent = nullptr);

    // The sheet over `queue` (maximal size, not closed by a tap outside), until it closes; its
    // progress report is dropped when it closes. The program opens it on every
    // PluginsCloud::uploadListRequested (MyApp).
    static QCoro::Task<> showUploadList(std::shared_ptr<MusicCloudUploadController_c> queue);
    static QUrl uploadSheetUrl();
    ~MusicCloudUploadSheet_c() override;

    MusicCloudUploadController_c *queue() const { return m_queue.get(); }
    MyListBaseStore *rows() const { return m_rows.get(); }
    MyListStore<MusicCloudUploadEntity_c> *typedRows() const { return m_rows.get(); }
    MyListCtrlBase *rowsCtrl() const { return m_rowsCtrl.get(); }
    double progress() const { return m_progress; }
    QString progressText() const { return progressTextOf(m_progress); }
    int reportedState() const { return int(m_reported); }
    int uploadState() const { return m_queue->uploadStateInt(); }
    int currentIndex() const { return m_queue->currentIndex(); }
    QString tip() const;

    void attach();
    void detach();

    // The status line by the queue's state, its current index out of `count`, the current song's
    // name and the reported state (the table in the implementation). A queue stopped with songs
    // left reads "已取消上传（已上传n首）", never "已全部完成上传".
    static QString statusText(MusicCloudUploadState_e state, int currentIndex, int count, const QString &currentName,
                              MusicCloudUploadItemState_e reported, int successNum);
    // progress × 100 with exactly one decimal, then " %": 0.375 → "37.5 %".
    static QString progressTextOf(double progress01);

    Q_INVOKABLE void start() { m_queue->start(); }
    Q_INVOKABLE void pause() { m_queue->pause(); }
    Q_INVOKABLE void stop() { m_queue->stop(); }

signals:
    void progressChanged();
    void tipChanged();

private:
    void setProgress(double progress01);
    void showRows();

    std::shared_ptr<MusicCloudUploadController_c> m_queue;
    std::unique_ptr<MyListStore<MusicCloudUploadEntity_c>> m_rows;
    std::unique_ptr<MyListWidgetCtrl<MusicCloudUploadEntity_c>> m_rowsCtrl;
    double m_progress = 0;
    double m_pendingProgress = 0;
    MusicCloudUploadItemState_e m_reported = MusicCloudUploadItemState_e::Wait;
    QElapsedTimer m_lastRedraw;
    QTimer m_redraw;
};
