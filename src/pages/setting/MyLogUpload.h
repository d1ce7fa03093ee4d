#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One upload of the two log files to the service's object storage, as the hidden settings
// page's sheet shows it: `progress` from 0 to 1 and `uploading` until it ends.
//
// For the info log (object type 12, progress 0.1 to 0.5) and then the error log (type 11, 0.6 to
// 1.0): a file that does not exist is skipped; one of 10 MiB or more first loses its head down to
// its last 10 MiB less 1 KiB; the bytes the file holds at that moment are sent; only when the
// upload gave its result are exactly those bytes removed from the head of the file. Cuts go
// through MyLogger, which holds the files open, so entries written during the upload stay. A
// failure stops the run: the uploading flag clears, the progress stays, the failure is logged
// ("日志上传失败") and no log loses anything.
class MyLogUpload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)

public:
    explicit MyLogUpload(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr qint64 trimAt = 10485760;
    static constexpr qint64 trimKeep = 10484736;
    static constexpr int startDelayMs = 500;

    double progress() const { return m_progress; }
    bool uploading() const { return m_uploading; }

    // True when every existing log was sent and cut.
    QCoro::Task<bool> run();
    // Runs 500 ms from now (the sheet has opened by then).
    Q_INVOKABLE void start();

signals:
    void changed();

private:
    void setProgress(double value);
    QCoro::Task<> uploadOne(QString path, qint64 fileType, double from, double share);

    double m_progress = 0;
    bool m_uploading = true;
};
