#include "MyNetReadLimit.h"

#include "MyLogger.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>
// A manager's connection thread is reachable only as a member of its private part.
#include <QtNetwork/private/qnetworkaccessmanager_p.h>

#include <atomic>
#include <memory>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyNetReadLimit"));
    return logger;
}

// Qt's connection thread of nam. A manager without one yet gets it at once: Qt makes it with the
// manager's first request, and a folder read in the background is one that reaches no network
// and opens nothing.
QThread *connectionThread(QNetworkAccessManager *nam)
{
    auto *d = static_cast<QNetworkAccessManagerPrivate *>(QObjectPrivate::get(nam));
    if (!d->thread) {
        QNetworkRequest folder(QUrl::fromLocalFile(QDir::rootPath()));
        folder.setAttribute(QNetworkRequest::BackgroundRequestAttribute, true);
        delete nam->get(folder);
    }
    return d->thread;
}

// Holds a thread still at the next message posted to it, until let go (destroyed). Whoever holds
// it never waits for that thread, so the two cannot wait for each other.
class ThreadHold {
public:
    explicit ThreadHold(QThread *thread)
    {
        if (!thread)
            return;
        auto *anchor = new QObject;
        anchor->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, anchor, &QObject::deleteLater);
        QMetaObject::invokeMethod(
            anchor,
            [anchor, gate = m_gate] {
                gate->acquire();
                anchor->deleteLater();
            },
            Qt::QueuedConnection);
    }
    ~ThreadHold() { m_gate->release(); }
    ThreadHold(const ThreadHold &) = delete;
    ThreadHold &operator=(const ThreadHold &) = delete;

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

// Follows Qt's start of a request from the event loop (a request with a body). Its slot runs in
// the start, before Qt's own link passes the request on to the connection thread: it posts the
// hold there ahead of the request, and sets the limit on the next turn of the event loop, behind
// it (Qt makes the link from the reply's limit to that thread in the start too).
class StartWatch : public QObject {
    Q_OBJECT
public:
    StartWatch(QNetworkReply *reply, qint64 backlog)
        : QObject(reply)
        , m_reply(reply)
        , m_backlog(backlog)
    {
    }

public slots:
    void started()
    {
        auto hold = std::make_shared<ThreadHold>(connectionThread(m_reply->manager()));
        QMetaObject::invokeMethod(
            m_reply,
            [reply = m_reply, backlog = m_backlog, hold]() mutable {
                reply->setReadBufferSize(backlog);
                hold.reset();
            },
            Qt::QueuedConnection);
    }

private:
    QNetworkReply *m_reply;
    qint64 m_backlog;
};

// Qt's reply signal that starts the exchange in the connection thread (a private one).
constexpr const char *kStartSignal = "startHttpRequest()";

} // namespace

QNetworkReply *myNetRequestWithReadLimit(QNetworkAccessManager *nam, qint64 backlog, const std::function<QNetworkReply *()> &make)
{
    QNetworkReply *reply = nullptr;
    {
        const ThreadHold hold(connectionThread(nam));
        reply = make();
        reply->setReadBufferSize(backlog);
    }
    if (reply->metaObject()->indexOfSignal(kStartSignal) >= 0) {
        QObject::connect(reply, SIGNAL(startHttpRequest()), new StartWatch(reply, backlog), SLOT(started()), Qt::DirectConnection);
        return reply;
    }
    // Without that signal (another Qt), a request started from the event loop gets its limit
    // once the answer's head is in, and reads past it meanwhile as fast as the answer comes.
    static std::atomic<bool> told = false;
    if (!told.exchange(true)) {
        mylog().warning(MyLogItem(QStringLiteral("no start signal on Qt's replies"),
                                  QStringList{QString::fromLatin1(reply->metaObject()->className()), QString::fromLatin1(kStartSignal)}));
    }
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, backlog] { reply->setReadBufferSize(backlog); },
                     Qt::SingleShotConnection);
    return reply;
}

#include "MyNetReadLimit.moc"
