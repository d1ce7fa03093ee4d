#include "MyVideoCtrl.h"

#include "MyLogger.h"
#include "MyMpvEngine.h"
#include "MyTask.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyVideoCtrl_c"));
    return logger;
}

} // namespace

MyVideoCtrl_c *MyVideoCtrl_c::create(MyAudioEngine_i *engine, QObject *parent)
{
    auto *mpv = qobject_cast<MyMpvEngine_c *>(engine);
    return mpv ? new MyVideoCtrl_c(mpv, parent) : nullptr;
}

MyVideoCtrl_c::MyVideoCtrl_c(MyMpvEngine_c *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    connect(engine, &MyMpvEngine_c::handleStarted, this, &MyVideoCtrl_c::takeHandle);
    takeHandle();
}

void MyVideoCtrl_c::takeHandle()
{
    mpv_handle *handle = m_engine ? m_engine->handle() : nullptr;
    {
        std::lock_guard lock(m_source->mutex);
        if (m_source->handle == handle)
            return;
        m_source->handle = handle;
    }
    m_outputSet = false;
    emit ownerChanged();
}

void MyVideoCtrl_c::dispose()
{
    {
        // A renderer that read the handle holds it (MyMpvHandleKeeper) before this lock is free.
        std::lock_guard lock(m_source->mutex);
        m_source->handle = nullptr;
    }
    m_engine = nullptr;
    emit ownerChanged();
}

quint64 MyVideoCtrl_c::attachView()
{
    const quint64 id = m_nextId++;
    m_views.append({id, false});
    return id;
}

void MyVideoCtrl_c::detachView(quint64 id)
{
    m_views.removeIf([id](const View &v) { return v.id == id; });
    if (m_renderingView == id)
        setViewRendering(id, false);
    chooseOwner();
}

void MyVideoCtrl_c::setViewShown(quint64 id, bool shown)
{
    for (View &v : m_views)
        if (v.id == id)
            v.shown = shown;
    chooseOwner();
}

void MyVideoCtrl_c::chooseOwner()
{
    quint64 owner = 0;
    for (auto it = m_views.crbegin(); it != m_views.crend() && owner == 0; ++it)
        if (it->shown)
            owner = it->id;
    if (m_source->owner.exchange(owner) != owner)
        emit ownerChanged();
}

void MyVideoCtrl_c::setViewRendering(quint64 id, bool rendering)
{
    if (rendering) {
        m_renderingView = id;
        // A fresh context: the track is selected anew, also when a context was freed and made
        // again before the deselection went out.
        selectVideo(false);
        selectVideo(true);
        emit hasPictureChanged();
    } else if (m_renderingView == id) {
        m_renderingView = 0;
        selectVideo(false);
        emit hasPictureChanged();
        emit ownerChanged();   // the next owner may make its context now
    }
}

void MyVideoCtrl_c::selectVideo(bool on)
{
    if (!m_engine)
        return;
    if (on && !m_outputSet) {
        m_outputSet = true;
        // Frames are drawn when Qt Quick draws; libmpv must not hold the render thread until a
        // frame's display time.
        myDetach(m_engine->setProperty(QStringLiteral("video-timing-offset"), QStringLiteral("0")),
                 QStringLiteral("video-timing-offset"), mylog());
        myDetach(m_engine->setProperty(QStringLiteral("vo"), QStringLiteral("libmpv")), QStringLiteral("vo"), mylog());
    }
    myDetach(m_engine->setProperty(QStringLiteral("vid"), on ? QStringLiteral("auto") : QStringLiteral("no")),
             QStringLiteral("vid"), mylog());
}
