/*
 * Sends the two log files one after the other and cuts from each what was sent. A call to start()
 * waits briefly and launches run(), which awaits uploadOne() for the info log and then for the
 * error log. An exception thrown in uploadOne() surfaces in run(), which logs it and ends the
 * upload. The object can be destroyed while a coroutine is suspended, so each one keeps a QPointer
 * to it and tests that before touching members.
 */
#include "MyLogUpload.h"

#include "MyLogger.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "SrcStore.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QCoroFuture>
#include <QtConcurrent>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("HideSettingPage"));
    return logger;
}

// The first `size` bytes of the file (fewer when it has fewer).
QByteArray readHead(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw MyException(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.read(size);
}

} // namespace

void MyLogUpload::setProgress(double value)
{
    m_progress = value;
    emit changed();
}

void MyLogUpload::start()
{
    // With this as the timer's context, the lambda never runs if the object is destroyed during
    // the delay.
    QTimer::singleShot(startDelayMs, this, [this] { myDetach(run(), QStringLiteral("log upload"), mylog()); });
}

QCoro::Task<bool> MyLogUpload::run()
{
    QPointer<MyLogUpload> self(this);
    try {
        co_await uploadOne(MyLogger::infoLogFile(), 12, 0.1, 0.4);
        // The await may have outlived the object. Without this test setProgress would write to
        // freed memory.
        if (!self)
            co_return false;
        setProgress(0.5);
        co_await uploadOne(MyLogger::errLogFile(), 11, 0.6, 0.4);
        if (!self)
            co_return false;
        setProgress(1.0);
        m_uploading = false;
        emit changed();
        co_return true;
    } catch (...) {
        // This part uses no member, so a failure is logged even when the object is already gone.
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("日志上传失败"), QStringList{info.text}));
    }
    if (self) {
        m_uploading = false;
        emit changed();
    }
    co_return false;
}

// The path is taken by value because the coroutine frame must own it across the suspensions.
QCoro::Task<> MyLogUpload::uploadOne(QString path, qint64 fileType, double from, double share)
{
    QPointer<MyLogUpload> self(this);
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return;
    qint64 size = QFileInfo(path).size();
    if (size >= trimAt) {
        // Cutting before the read bounds what is held in memory. A file of 12582912 bytes loses
        // its first 2098176 and keeps the newest 10484736.
        if (!MyLogger::dropHead(path, size - trimKeep))
            throw MyException(QStringLiteral("cannot trim %1").arg(path));
        size = trimKeep;
    }
    setProgress(from);
    // Reading on a pool thread keeps the calling thread free while the file loads.
    QFuture<QByteArray> reading = QtConcurrent::run(readHead, path, size);
    const QByteArray bytes = co_await reading;
    if (bytes.isEmpty())
        co_return;   // nothing logged: nothing to send or cut
    // Captures the QPointer instead of this, since progress may be reported after the object is
    // gone. The total is tested to avoid dividing by zero. For the error log, half sent gives 0.6
    // + 0.4 * 0.5 = 0.8.
    const auto onSend = [self, from, share](qint64 sent, qint64 total) {
        if (self && total > 0)
            self->setProgress(from + share * double(sent) / double(total));
    };
    // Built before the co_await: GCC 12 miscompiles braced lists inside one.
    MyCosUploadOpt opt{.fileType = fileType, .in_data = bytes, .onSendProgress = onSend};
    const auto stored = co_await SrcStore::cos_upload(path, std::move(opt));
    if (!stored)
        throw MyException(QStringLiteral("the upload of %1 gave no result").arg(QFileInfo(path).fileName()));
    // The cut uses bytes.size() and not size, because readHead may return fewer bytes than it was
    // asked for.
    if (!MyLogger::dropHead(path, bytes.size()))
        throw MyException(QStringLiteral("cannot empty %1").arg(path));
}
