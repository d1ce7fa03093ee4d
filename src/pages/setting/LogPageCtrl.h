#pragma once

#include "MyLogRecordModel.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The log page's state ("/setting/hideSetting/log"): which file is shown and the records read
// from each file. A file is read whole, split and decoded on a worker thread (MyLogReader), never
// on the GUI thread; each file is read once per switch to it and again per refresh, and its
// records are kept while the page lives.
//
// Page (QML) binds: viewType (true: the error log, the initial choice; false: the information
// log; the two buttons "错误日志" and "信息日志" are selected by it), loading (the list's loading
// placeholder), model (the rows of the file shown, MyLogRecordModel), errLogFile and infoLogFile
// (the menu's "错误日志路径" and "信息日志路径" rows).
// Page calls: setViewType(bool) on first display and from the two buttons; refresh() on pull to
// refresh, which reports `refreshed` when done.
class LogPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool viewType READ viewType NOTIFY viewTypeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(MyLogRecordModel *model READ model CONSTANT)
    Q_PROPERTY(QString errLogFile READ errLogFile CONSTANT)
    Q_PROPERTY(QString infoLogFile READ infoLogFile CONSTANT)

public:
    // The files default to the logger's own (MyLogger::errLogFile, infoLogFile).
    explicit LogPageCtrl(QObject *parent = nullptr);
    LogPageCtrl(QString errLogFile, QString infoLogFile, QObject *parent = nullptr);

    bool viewType() const { return m_viewType; }
    bool loading() const { return m_loading; }
    MyLogRecordModel *model() const { return m_model; }
    QString errLogFile() const { return m_errFile; }
    QString infoLogFile() const { return m_infoFile; }
    // The records read from each file; nothing until first read.
    const std::optional<QList<MyLogRecord>> &errList() const { return m_errList; }
    const std::optional<QList<MyLogRecord>> &infoList() const { return m_infoList; }

    // Shows the chosen file: its stored records, or, when it has not been read, the loading
    // placeholder until reload of it completes.
    Q_INVOKABLE void setViewType(bool showErrors);
    // Reads the file (true: the error log) on a worker; its records, newest first, replace the
    // stored ones and show when that file is the one shown. Of two reads of one file running at
    // once, the later one's result stays.
    QCoro::Task<QList<MyLogRecord>> reload(bool errors);
    Q_INVOKABLE MyQmlTask reloadTask(bool errors);
    // Pull to refresh: reload of the file shown, then `refreshed`.
    Q_INVOKABLE void refresh();

signals:
    void viewTypeChanged();
    void loadingChanged();
    void refreshed();

private:
    void setLoading(bool loading);
    void show();

    QString m_errFile;
    QString m_infoFile;
    bool m_viewType = true;
    bool m_loading = false;
    std::optional<QList<MyLogRecord>> m_errList;
    std::optional<QList<MyLogRecord>> m_infoList;
    quint64 m_readSerial[2] = {0, 0};
    MyLogRecordModel *m_model;
};
