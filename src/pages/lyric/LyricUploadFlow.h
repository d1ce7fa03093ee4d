#pragma once

#include "LyricCtrlList.h"
#include "MyQmlTask.h"

#include <QObject>
#include <QPointer>

#include <memory>

class LyricLocalList;

// One upload of ticked local lyrics to the user's own lyrics on the service, and the state its
// two sheets show (LyricUploadConfirmSheet.qml, LyricUploadProgressSheet.qml).
//
// Check (uploadLyric): signed out → toast "请先登录账号", nothing else. The list enters edit
// mode; nothing ticked → toast "请选中想上传的歌词", false. The user's own lyrics are reloaded
// ("正在更新创建的歌词列表信息..."; a failure: "更新创建的歌词列表信息失败", stop). Each
// ticked row, in the order of ticking, goes into one group: unreadable (its text cannot be
// read), empty (no lines), duplicate (the MD5 of its text's JSON — the very bytes a creation
// sends — is the src_hash of one of the user's lyrics) or uploadable.
//
// Confirmation "确定上传歌词？": the groups' sizes and the switch "去除空歌词" (on); " 确定 "
// starts the run. Run "正在上传歌词...": the uploadable rows, then the empty ones while the
// switch is off, one request at a time, 1 s after the sheet opens; each copy is sent as a
// reprint (copyright 20), public (access 200), without description. runState 1 running,
// 2 interrupted (" 中断 ": the request in flight completes, no other is sent), 3 finished.
// " 已完成 " reloads the user's lyrics ("正在更新数据...") and closes both sheets.
class LyricUploadFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool removeEmpty READ removeEmpty WRITE setRemoveEmpty NOTIFY groupsChanged)
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY groupsChanged)
    Q_PROPERTY(int uploadableCount READ uploadableCount NOTIFY groupsChanged)
    Q_PROPERTY(int emptyCount READ emptyCount NOTIFY groupsChanged)
    Q_PROPERTY(int duplicateCount READ duplicateCount NOTIFY groupsChanged)
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY groupsChanged)
    Q_PROPERTY(QString sendText READ sendText NOTIFY groupsChanged)
    Q_PROPERTY(int runState READ runState NOTIFY runChanged)
    Q_PROPERTY(int successCount READ successCount NOTIFY runChanged)
    Q_PROPERTY(int failCount READ failCount NOTIFY runChanged)
    Q_PROPERTY(int current READ current NOTIFY runChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY runChanged)
    Q_PROPERTY(MyListCtrlBase *runList READ runList CONSTANT)

public:
    // How the two sheets open and close; tests replace them. `confirm` and `progress` complete
    // when their sheet has closed; `close` closes the top sheet.
    struct Sheets {
        std::function<QCoro::Task<>(LyricUploadFlow *)> confirm;
        std::function<QCoro::Task<>(LyricUploadFlow *)> progress;
        std::function<void()> close;
    };
    static Sheets &sheets();

    static constexpr int runStarting = 0;
    static constexpr int runRunning = 1;
    static constexpr int runInterrupted = 2;
    static constexpr int runFinished = 3;

    explicit LyricUploadFlow(QObject *parent = nullptr);
    ~LyricUploadFlow() override;

    // The whole upload for the list's ticked rows: false when nothing was ticked, else true.
    static QCoro::Task<bool> uploadLyric(LyricLocalList *list);

    bool removeEmpty() const { return m_removeEmpty; }
    void setRemoveEmpty(bool on);
    int tickedCount() const { return m_ticked; }
    int uploadableCount() const { return int(m_uploadable.size()); }
    int emptyCount() const { return int(m_empty.size()); }
    int duplicateCount() const { return int(m_duplicate.size()); }
    int unreadableCount() const { return int(m_unreadable.size()); }
    const QList<LyricEntity_c> &uploadable() const { return m_uploadable; }
    const QList<LyricEntity_c> &empty() const { return m_empty; }
    const QList<LyricEntity_c> &duplicate() const { return m_duplicate; }
    const QList<LyricEntity_c> &unreadable() const { return m_unreadable; }
    // "即将上传" + n + "个歌词".
    QString sendText() const;

    int runState() const { return m_runState; }
    int successCount() const { return m_success; }
    int failCount() const { return m_fail; }
    int current() const { return m_current; }
    // "成功" + successes + ",失败" + failures + ",共" + size + "个".
    QString progressText() const;
    MyListCtrlBase *runList() const { return m_runCtrl.get(); }
    const QList<std::optional<bool>> &results() const { return m_results; }
    // The state icon of a run row: "refresh" before its turn, "right", "cancel"; and its colour.
    Q_INVOKABLE QString stateSvg(int index) const;
    Q_INVOKABLE QString stateColor(int index) const;

    // " 确定 " of the confirmation sheet: the run with its progress sheet (not waited for).
    Q_INVOKABLE void confirm();
    QCoro::Task<> runDo();
    Q_INVOKABLE void interrupt();
    // " 已完成 ".
    Q_INVOKABLE MyQmlTask finish() { return finishDo(); }
    QCoro::Task<> finishDo();

signals:
    void groupsChanged();
    void runChanged();

private:
    QCoro::Task<> loop();
    void setRunState(int state);

    bool m_removeEmpty = true;
    int m_ticked = 0;
    QList<LyricEntity_c> m_uploadable, m_empty, m_duplicate, m_unreadable;
    int m_runState = runStarting;
    int m_success = 0;
    int m_fail = 0;
    int m_current = 0;
    QList<std::optional<bool>> m_results;
    std::unique_ptr<LyricListStore> m_runStore;
    std::unique_ptr<MyListWidgetCtrl<LyricEntity_c>> m_runCtrl;
};
