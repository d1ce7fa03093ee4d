#include "MyVideoItem.h"

#include "MyKeepAwake.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>

// Receives libmpv's update callback (on libmpv's threads) and the renderer's changes, and posts
// them to the item. It belongs to the renderer's state: it is deleted after the render context is
// freed, when no callback can reach it any more, and an item that is already gone simply receives
// nothing.
class MyVideoRelay : public QObject {
    Q_OBJECT
signals:
    void frameReady();
    void renderingChanged(bool rendering);
};

// What the renderer and the item's release jobs share; used on the render thread only.
struct MyVideoRenderState {
    MyVideoRelay relay;
    std::unique_ptr<MyVideoRenderCtx_c> ctx;   // declared after the relay: freed first

    static void *getProcAddress(void *ctx, const char *name)
    {
        return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(ctx)->getProcAddress(name));
    }
    static void onUpdate(void *relay) { emit static_cast<MyVideoRelay *>(relay)->frameReady(); }

    // Makes or frees the render context as the owner says; tells the item when that changed.
    bool sync()
    {
        const bool was = ctx && ctx->active();
        const bool active = ctx && ctx->sync(&getProcAddress, QOpenGLContext::currentContext(), &onUpdate, &relay);
        if (active != was)
            emit relay.renderingChanged(active);
        return active;
    }
    void reset()
    {
        const bool was = ctx && ctx->active();
        ctx.reset();   // on the render thread, the OpenGL context current
        if (was)
            emit relay.renderingChanged(false);
    }
    ~MyVideoRenderState() { reset(); }
};

// Frees the context of an item that gave way while it is not drawn (hidden items render nothing).
class MyVideoReleaseJob : public QRunnable {
public:
    explicit MyVideoReleaseJob(std::weak_ptr<MyVideoRenderState> state) : m_state(std::move(state)) {}
    void run() override
    {
        if (const auto state = m_state.lock())
            state->sync();
    }

private:
    std::weak_ptr<MyVideoRenderState> m_state;
};

class MyVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MyVideoRenderer(const MyVideoItem *item)
    {
        QObject::connect(&m_state->relay, &MyVideoRelay::frameReady, item, &MyVideoItem::onFrame, Qt::QueuedConnection);
        QObject::connect(&m_state->relay, &MyVideoRelay::renderingChanged, item, &MyVideoItem::onRendering,
                         Qt::QueuedConnection);
        item->m_renderState = m_state;
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *video = static_cast<MyVideoItem *>(item);
        m_fill = video->fillColor();
        const std::shared_ptr<MyVideoSource_c> source = video->source();
        if (m_source != source || m_viewId != video->viewId() || (source && !m_state->ctx)) {
            m_state->reset();
            m_source = source;
            m_viewId = video->viewId();
            if (source)
                m_state->ctx = std::make_unique<MyVideoRenderCtx_c>(source, m_viewId);
        }
    }

    void render() override
    {
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (m_state->sync() && m_state->ctx->draw(int(fbo->handle()), fbo->width(), fbo->height())) {
            QQuickOpenGLUtils::resetOpenGLState();
            return;
        }
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        f->glClearColor(m_fill.redF(), m_fill.greenF(), m_fill.blueF(), m_fill.alphaF());
        f->glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    std::shared_ptr<MyVideoRenderState> m_state = std::make_shared<MyVideoRenderState>();
    std::shared_ptr<MyVideoSource_c> m_source;
    quint64 m_viewId = 0;
    QColor m_fill;
};

MyVideoItem::MyVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
{
}

MyVideoItem::~MyVideoItem()
{
    MyKeepAwake::instance()->hold(this, false);
    if (m_ctrl && m_viewId)
        m_ctrl->detachView(m_viewId);
}

QQuickFramebufferObject::Renderer *MyVideoItem::createRenderer() const { return new MyVideoRenderer(this); }

void MyVideoItem::setCtrl(MyVideoCtrl_c *ctrl)
{
    if (m_ctrl == ctrl)
        return;
    if (m_ctrl) {
        disconnect(m_ctrl, nullptr, this, nullptr);
        m_ctrl->detachView(m_viewId);
    }
    m_ctrl = ctrl;
    m_viewId = 0;
    if (m_ctrl) {
        m_viewId = m_ctrl->attachView();
        connect(m_ctrl, &MyVideoCtrl_c::ownerChanged, this, [this] {
            if (isShown())
                update();
            if (m_drawing && m_ctrl->owner() != m_viewId && window()) {
                // Hidden, this item draws no frame in which it could give its context up.
                window()->scheduleRenderJob(new MyVideoReleaseJob(m_renderState), QQuickWindow::NoStage);
                window()->update();
            }
            followKeepAwake();
        });
        connect(m_ctrl, &MyVideoCtrl_c::hasPictureChanged, this, &MyVideoItem::followKeepAwake);
        // An item made with its parent never saw its window arrive (no override runs in the base
        // constructor).
        if (m_watchedWindow != window())
            watchWindow(window());
        followShown();
    }
    update();
    emit ctrlChanged();
}

void MyVideoItem::setFillColor(const QColor &color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    update();
    emit fillColorChanged();
}

void MyVideoItem::setKeepScreenOn(bool on)
{
    if (m_keepScreenOn == on)
        return;
    m_keepScreenOn = on;
    followKeepAwake();
    emit keepScreenOnChanged();
}

void MyVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        followShown();
}

void MyVideoItem::watchWindow(QQuickWindow *w)
{
    disconnect(m_windowConnection);
    m_watchedWindow = w;
    if (w)
        m_windowConnection = connect(w, &QWindow::visibilityChanged, this, &MyVideoItem::followShown);
}

bool MyVideoItem::isShown() const
{
    const QQuickWindow *w = window();
    return isVisible() && w && w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden;
}

void MyVideoItem::followShown()
{
    if (!m_ctrl)
        return;
    m_ctrl->setViewShown(m_viewId, isShown());
    followKeepAwake();
}

void MyVideoItem::onFrame()
{
    // A minimised window may still be drawn (no window manager minimises it): no frame then.
    if (isShown() && m_ctrl && m_ctrl->owner() == m_viewId)
        update();
}

void MyVideoItem::onRendering(bool rendering)
{
    if (m_ctrl)
        m_ctrl->setViewRendering(m_viewId, rendering);
    if (m_drawing != rendering) {
        m_drawing = rendering;
        emit drawingChanged();
    }
    followKeepAwake();
}

void MyVideoItem::followKeepAwake()
{
    MyKeepAwake::instance()->hold(this, m_keepScreenOn && m_drawing && isShown() && m_ctrl && m_ctrl->owner() == m_viewId);
}

#include "MyVideoItem.moc"
