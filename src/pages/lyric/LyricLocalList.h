#pragma once

#include "LyricCtrlList.h"
#include "MyLocalFileConfig.h"
#include "MyQmlTask.h"

#include <QPointer>
#include <QTimer>

class LyricLocalList;

// The scan settings sheet "扫描歌词" of a local lyric list, over LyricStore's scan configuration
// (edited in place; stored when the sheet closes, whichever way):
//   findType   a copy of the configuration's; only " 扫描 " puts it back
//   paths      the configuration's own folders: every add or remove writes them at once
//   " 扫描 "   no size limit, the sheet's find type, the scan of the disk (not the stored rows)
//              with the list's busy flag and tips; the sheet closes at once
class LyricScanSheetCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int findType READ findTypeInt WRITE setFindTypeInt NOTIFY findTypeChanged)
    Q_PROPERTY(QStringList paths READ paths NOTIFY pathsChanged)

public:
    explicit LyricScanSheetCtrl(LyricLocalList *list, QObject *parent = nullptr);
    LyricLocalList *owner() const { return m_list; }

    int findTypeInt() const { return int(findType); }
    void setFindTypeInt(int v);
    MyLocalFileFindType_e findType = MyLocalFileFindType_e::BySoft;

    QStringList paths() const;
    // A folder picked or typed: the first row.
    Q_INVOKABLE void addPath(const QString &path);
    // Exactly these rows go, in whatever order they come.
    Q_INVOKABLE void removePaths(QList<int> rows);
    // "请输入文件夹路径" for an empty text, "该文件夹不存在" for no folder; "" when it may be added.
    Q_INVOKABLE static QString checkTypedFolder(const QString &text);
    // "添加自定义目录" and the add control: the desktop's folder dialog (GlobalStore::pickDirectory).
    Q_INVOKABLE MyQmlTask pickDirectory() { return pickDo(); }
    QCoro::Task<bool> pickDo();
    // " 扫描 " (the sheet closes itself).
    Q_INVOKABLE void startScan();

signals:
    void findTypeChanged();
    void pathsChanged();

private:
    QPointer<LyricLocalList> m_list;
};

// The local ".lrc" files of LyricStore as a lyric list (LyricLocalList.qml draws it).
//
//   rows       LyricStore's localLyrics, redrawn whenever they change; no dragging
//   tip        a line over the list (tipText): "正在扫描[.lrc]歌词文件...", "扫描完成", "扫描失败";
//              a showTip text is cleared 5 s later unless the list is busy
//   busy       while a scan runs and while an upload runs; meanwhile "重新扫描", "上传到云" and
//              pull-to-refresh do nothing
//   bar        the count tag and the "upload" button (loading while busy): uploadLyric
//   menu       outside edit mode "重新扫描", then (with the upload entry) "上传到云", then the
//              kit's rows; in edit mode "上传到云" and the kit's rows
//   refresh    the scan settings sheet (load_local with doFlush); always answers true
//   save       leaves edit mode and sends nothing; no cancel button
//
// load_local without doFlush loads the list once a run (the stored rows first, the disk when
// none are stored); with doFlush it opens the scan settings sheet.
class LyricLocalList : public LyricCtrlList {
    Q_OBJECT
    Q_PROPERTY(QString tipText READ tipText NOTIFY tipChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool uploadEntry READ uploadEntry CONSTANT)

public:
    // The sheet's opener; tests replace it (the default shows LyricScanSheet.qml and waits for
    // it to close).
    using ScanSheetFn = std::function<QCoro::Task<>(LyricScanSheetCtrl *sheet)>;
    static ScanSheetFn &scanSheet();

    LyricLocalList(bool uploadEntry, LyricListStore *store, LyricCtrlListOptions_c options, QObject *parent = nullptr);
    ~LyricLocalList() override;
    // A store over LyricStore's local lyric files that follows their changes (the owner keeps it
    // beyond the list).
    static std::unique_ptr<LyricListStore> makeStore();

    QString tipText() const { return m_tip; }
    bool busy() const { return m_busy; }
    bool uploadEntry() const { return m_uploadEntry; }
    void setBusy(bool on);
    void setTip(const QString &text);

    QCoro::Task<> load_local(bool doFlush = false);
    Q_INVOKABLE void loadLocal(bool doFlush = false);
    // The view was shown for the first time: load_local 500 ms later.
    Q_INVOKABLE void firstShown();
    Q_INVOKABLE void showTip(const QString &text);
    // The upload of the ticked files to the user's own lyrics (LyricUploadFlow).
    QCoro::Task<bool> uploadLyric();
    Q_INVOKABLE MyQmlTask upload() { return uploadLyric(); }

    // The scan started by " 扫描 " of the settings sheet.
    QCoro::Task<> scanFromSheet(MyLocalFileFindType_e findType);

signals:
    void tipChanged();
    void busyChanged();

protected:
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    MenuFn onMenuTapFun() override;
    CtrlBtn<EditFn> onEditSaveFun() override { return CtrlBtn<EditFn>::shown(); }

private:
    // The callback that shows each list the scan passes.
    std::function<void(const QList<LyricEntity_c> *)> showing();
    QCoro::Task<> scanDo(bool doFlush, bool useCache);

    bool m_uploadEntry;
    bool m_busy = false;
    QString m_tip;
    QTimer m_tipTimer;
};
