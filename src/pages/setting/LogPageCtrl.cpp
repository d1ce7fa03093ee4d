/*
 * Reads the two log files on worker threads and shows one of them through the model. setViewType
 * and refresh lead to reload, which stores the records for its file and calls show if that file is
 * still the chosen one. A serial per file lets a newer read displace an older one.
 */
#include "LogPageCtrl.h"

#include "MyLogReader.h"
#include "MyTask.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LogPage"));
    return logger;
}

} // namespace

LogPageCtrl::LogPageCtrl(QObject *parent)
    : LogPageCtrl(MyLogger::errLogFile(), MyLogger::infoLogFile(), parent)
{
}

LogPageCtrl::LogPageCtrl(QString errLogFile, QString infoLogFile, QObject *parent)
    : QObject(parent)
    , m_errFile(std::move(errLogFile))
    , m_infoFile(std::move(infoLogFile))
    , m_model(new MyLogRecordModel(this))
{
}

void LogPageCtrl::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void LogPageCtrl::show()
{
    const std::optional<QList<MyLogRecord>> &list = m_viewType ? m_errList : m_infoList;
    m_model->setRecords(list.value_or(QList<MyLogRecord>()));
    // Loading means that the file has not been read yet. A file without records still has a list,
    // so it shows as empty and not as loading.
    setLoading(!list);
}

void LogPageCtrl::setViewType(bool showErrors)
{
    if (m_viewType != showErrors) {
        m_viewType = showErrors;
        emit viewTypeChanged();
    }
    // Runs even when the choice is unchanged: the first call usually passes true, which is already
    // the initial value, and must still start the read.
    show();
    if (!(showErrors ? m_errList : m_infoList))
        myDetach(reload(showErrors), QStringLiteral("LogPage.reload"), mylog());
}

QCoro::Task<QList<MyLogRecord>> LogPageCtrl::reload(bool errors)
{
    const QString path = errors ? m_errFile : m_infoFile;
    // Slot 1 counts error log reads, slot 0 information log reads. If read 2 starts while read 1
    // runs, read 1 finds 1 against 2 and its records are not stored.
    const quint64 serial = ++m_readSerial[errors ? 1 : 0];
    QPointer<LogPageCtrl> self(this);
    // The path is captured by value, so the worker never touches the controller.
    QFuture<QList<MyLogRecord>> read = QtConcurrent::run([path] { return MyLogReader::readFile(path); });
    QList<MyLogRecord> records = co_await read;
    if (!self || serial != m_readSerial[errors ? 1 : 0])
        co_return records;
    (errors ? m_errList : m_infoList) = records;
    // The page may have switched files during the read; the records are then kept for later
    // without disturbing the list on show.
    if (m_viewType == errors)
        show();
    co_return records;
}

MyQmlTask LogPageCtrl::reloadTask(bool errors)
{
    // Takes parameters instead of captures: a coroutine copies its parameters into its frame,
    // whereas captures would die with the temporary lambda at the first wait.
    return [](QPointer<LogPageCtrl> self, bool e) -> QCoro::Task<int> {
        if (!self)
            co_return 0;
        co_return int((co_await self->reload(e)).size());
    }(this, errors);
}

void LogPageCtrl::refresh()
{
    myDetach([](QPointer<LogPageCtrl> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->reload(self->m_viewType);
        if (self)
            emit self->refreshed();
    }(this), QStringLiteral("LogPage.refresh"), mylog());
}
