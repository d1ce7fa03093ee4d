#pragma once

#include "BiliListItems.h"
#include "MyListCtrl.h"
#include "MyQmlTask.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

// One opening of the part picker "选择bili歌曲" of the song form (BiliPartPickSheet.qml): the parts
// of one video in a kit list without check boxes, dragging or edit mode, the switch
// "导入选择的歌曲信息" (on at start) and the chosen part.
//
//   load       the list shows its placeholder while the video is read; a failure leaves it empty.
//              On success `author` takes the video's author, the wanted part (page number above 0)
//              becomes the selection and, `scrollDelay` later, the list scrolls to it.
//   tap        a row becomes the selection (its row marked)
//   locate     scrolls to the selected part
//   confirm    the selection as the result, the switch into importInfo; with nothing selected
//              (nothing tapped, nothing wanted, or the load failed) there is no result, so the
//              form stays as it was
//   cancel     no result
class BiliPartPickCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the song form")
    Q_PROPERTY(QObject *ctrl READ ctrlObject CONSTANT)
    Q_PROPERTY(bool importInfo READ importInfo WRITE setImportInfo NOTIFY changed)
    Q_PROPERTY(qint64 selectedPage READ selectedPage NOTIFY changed)

public:
    BiliPartPickCtrl(QString bvid, std::optional<qint64> wantedPage, QObject *parent = nullptr);
    ~BiliPartPickCtrl() override;

    static inline std::chrono::milliseconds scrollDelay{700};

    QObject *ctrlObject() const { return m_ctrl; }
    BiliPartListStore *store() const { return m_store.get(); }
    bool importInfo() const { return m_importInfo; }
    void setImportInfo(bool on);
    qint64 selectedPage() const { return m_selected.page; }
    const QString &author() const { return m_author; }
    const std::optional<BiliVideoInfoPagesItem_c> &result() const { return m_result; }

    // Reads the video; the sheet starts it when its list first shows.
    Q_INVOKABLE MyQmlTask start() { return load(); }
    QCoro::Task<> load();
    Q_INVOKABLE void tapPart(int index);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel() { m_result.reset(); }

signals:
    void changed();

private:
    QString m_bvid;
    std::optional<qint64> m_wanted;
    std::unique_ptr<BiliPartListStore> m_store;
    MyListWidgetCtrl<BiliVideoInfoPagesItem_c> *m_ctrl = nullptr;
    BiliVideoInfoPagesItem_c m_selected{.duration = 0, .cover = {}, .part = {}, .page = -1};
    std::optional<BiliVideoInfoPagesItem_c> m_result;
    QString m_author;
    bool m_importInfo = true;
    bool m_started = false;
};
