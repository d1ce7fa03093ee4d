#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// Writes one download's body into a file on the writer thread that all downloads share, so the
// thread that receives the body (the GUI thread) never waits on the disk and never holds more of
// it than the fragments on their way. The file is written as a QSaveFile: the path is replaced only
// by commit(), and a sink dropped before that leaves the path as it was.
//
// Fragments are written in the order they are given. A failure (the file cannot be made, the disk
// is full) is kept, later fragments are dropped, and commit() reports it.
class MyNetFileSink {
public:
    explicit MyNetFileSink(QString path);
    ~MyNetFileSink();
    MyNetFileSink(const MyNetFileSink &) = delete;
    MyNetFileSink &operator=(const MyNetFileSink &) = delete;

    const QString &path() const { return m_path; }

    // Opens the file (on the writer thread); the first write opens it too.
    void open();
    // Hands a fragment over; returns at once.
    void write(QByteArray fragment);
    // Bytes handed over and not written yet.
    qint64 pending() const;
    bool failed() const;
    // Why it failed ("" while it has not).
    QString error() const;
    // Runs fn on context's thread each time the bytes waiting fall to at most limit after a
    // write, while context lives.
    void setOnDrained(QObject *context, qint64 limit, std::function<void()> fn);

    // Waits for every fragment, then moves the file into place: "" on success, else the reason.
    QCoro::Task<QString> commit();
    // Drops the file: nothing is moved into place.
    void cancel();

private:
    struct State;
    QString m_path;
    std::shared_ptr<State> m_state;
};
