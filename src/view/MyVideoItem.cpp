#include "MyVideoItem.h"

#include "MyKeepAwake.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>
#include <QPainter>
#include <QPainterPath>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGSimpleTextureNode>
#include <QSGTextureMaterial>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// Receives libmpv's update callback (on libmpv's threads) and the renderer's changes, and posts
// them to the item. It belongs to the renderer's state: it is deleted after the render context is
// freed, when no callback can reach it any more, and an item that is already gone simply receives
// nothing.
class MyVideoRelay : public QObject {
    Q_OBJECT
signals:
    void frameReady();
    void renderingChanged(bool rendering);
    void drawn();   // in software: a new picture is ready to show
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

// Drawing in software: libmpv draws each frame into memory on the video worker, one thread for
// every item (libmpv's software renderer draws on the calling thread, and a frame that waits
// its turn is better than two that compete), and the item shows the newest picture. The item
// and the worker's jobs share this; the render context is used on the worker only.
struct MyVideoSoftState {
    MyVideoRelay relay;
    std::unique_ptr<MyVideoRenderCtx_c> ctx;   // declared after the relay: freed first
    std::shared_ptr<MyVideoSource_c> ctxSource;
    quint64 ctxView = 0;

    std::mutex mutex;   // guards what follows, which the item sets
    std::shared_ptr<MyVideoSource_c> source;   // none once the item is gone
    quint64 viewId = 0;
    QSize target;        // device pixels
    QImage picture;      // the newest frame drawn
    bool queued = false;
    bool draw = false;

    static void onUpdate(void *relay) { emit static_cast<MyVideoRelay *>(relay)->frameReady(); }
    // With the mutex held: runs the state on the worker, unless a run waits there already.
    static void queue(const std::shared_ptr<MyVideoSoftState> &state)
    {
        if (state->queued)
            return;
        state->queued = true;
        static QPointer<QThreadPool> worker;
        if (!worker) {
            worker = new QThreadPool(QCoreApplication::instance());
            worker->setMaxThreadCount(1);
        }
        worker->start([state] { state->run(); });
    }
    // Rows 64 bytes aligned, as libmpv's converters prefer.
    static QImage newPicture(QSize size)
    {
        const qsizetype stride = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
        void *pixels = std::aligned_alloc(64, size_t(stride) * size.height());
        if (!pixels)
            return {};
        return QImage(static_cast<uchar *>(pixels), size.width(), size.height(), stride, QImage::Format_RGB32,
                      [](void *p) { std::free(p); }, pixels);
    }

    // On the worker: follows the owner, then draws when asked.
    void run()
    {
        std::shared_ptr<MyVideoSource_c> wanted;
        quint64 view = 0;
        QSize size;
        bool mustDraw = false;
        {
            std::lock_guard lock(mutex);
            wanted = source;
            view = viewId;
            size = target;
            mustDraw = draw;
            draw = false;
            queued = false;
        }
        const bool was = ctx && ctx->active();
        if (ctxSource != wanted || ctxView != view) {
            ctx.reset();
            ctxSource = wanted;
            ctxView = view;
            if (wanted)
                ctx = std::make_unique<MyVideoRenderCtx_c>(wanted, view);
        }
        const bool active = ctx && ctx->syncSoftware(&onUpdate, &relay);
        if (active != was)
            emit relay.renderingChanged(active);
        if (!active || !mustDraw || size.isEmpty())
            return;
        QImage frame = newPicture(size);
        if (frame.isNull() || !ctx->drawSoftware(size.width(), size.height(), size_t(frame.bytesPerLine()), frame.bits()))
            return;
        // libmpv leaves the fourth byte undefined; the window's backing store reads it as alpha.
        for (int y = 0; y < frame.height(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                row[x] |= 0xff000000u;
        }
        {
            std::lock_guard lock(mutex);
            picture = std::move(frame);
        }
        emit relay.drawn();
    }
};

MyVideoItem::MyVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
{
}

MyVideoItem::~MyVideoItem()
{
    if (m_soft) {
        // The worker frees the render context, so that the next view can make one.
        std::lock_guard lock(m_soft->mutex);
        m_soft->source.reset();
        m_soft->draw = false;
        MyVideoSoftState::queue(m_soft);
    }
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
            if (drawsInSoftware()) {
                requestSoftware(false);
            } else if (m_drawing && m_ctrl->owner() != m_viewId && window()) {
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
    if (!isShown() || !m_ctrl || m_ctrl->owner() != m_viewId)
        return;
    if (drawsInSoftware())
        requestSoftware(true);   // shown once drawn
    else
        update();
}

MyVideoSoftState &MyVideoItem::soft()
{
    if (!m_soft) {
        m_soft = std::make_shared<MyVideoSoftState>();
        connect(&m_soft->relay, &MyVideoRelay::frameReady, this, &MyVideoItem::onFrame, Qt::QueuedConnection);
        connect(&m_soft->relay, &MyVideoRelay::renderingChanged, this, &MyVideoItem::onRendering, Qt::QueuedConnection);
        connect(&m_soft->relay, &MyVideoRelay::drawn, this, &QQuickItem::update, Qt::QueuedConnection);
    }
    return *m_soft;
}

void MyVideoItem::requestSoftware(bool draw)
{
    MyVideoSoftState &state = soft();
    std::lock_guard lock(state.mutex);
    state.source = source();
    state.viewId = m_viewId;
    state.draw = state.draw || draw;
    MyVideoSoftState::queue(m_soft);
}

void MyVideoItem::setRadius(qreal r)
{
    r = std::max<qreal>(0, r);
    if (qFuzzyCompare(m_radius + 1, r + 1))
        return;
    m_radius = r;
    update();
    emit radiusChanged();
}

namespace {

// Triangles from the centre to the edge of a w × h box with corners of radius r, each vertex with
// the texture's point there (v turned over when the texture is upside down).
void fillRoundedGeometry(QSGGeometry *g, qreal w, qreal h, qreal r, bool mirrored)
{
    constexpr int perCorner = 16;
    r = std::min({r, w / 2, h / 2});
    QList<QPointF> edge;
    const QPointF centres[4] = {{w - r, h - r}, {r, h - r}, {r, r}, {w - r, r}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= perCorner; ++i) {
            const qreal a = (c + qreal(i) / perCorner) * std::numbers::pi / 2;
            edge.append(centres[c] + QPointF(std::cos(a) * r, std::sin(a) * r));
        }
    g->allocate(int(edge.size()) * 3);
    QSGGeometry::TexturedPoint2D *v = g->vertexDataAsTexturedPoint2D();
    const auto put = [&](QSGGeometry::TexturedPoint2D &p, QPointF at) {
        const float u = float(at.x() / w), t = float(at.y() / h);
        p.set(float(at.x()), float(at.y()), u, mirrored ? 1 - t : t);
    };
    for (qsizetype i = 0; i < edge.size(); ++i) {
        put(v[3 * i], QPointF(w / 2, h / 2));
        put(v[3 * i + 1], edge.at(i));
        put(v[3 * i + 2], edge.at((i + 1) % edge.size()));
    }
}

// A copy of `image` cut to its box with corners of radius r (device pixels), transparent outside.
QImage roundedCopy(const QImage &image, qreal r)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), image.size()), r, r);
    p.setClipPath(path);
    p.drawImage(0, 0, image);
    return out;
}

} // namespace

QSGNode *MyVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    // Known once the item is drawn (the window's renderer exists then, and for no longer than it).
    m_software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!m_software)
        return updateFramebufferNode(node, data);
    MyVideoSoftState &state = soft();
    const QSize target = (size() * window()->effectiveDevicePixelRatio()).toSize();
    QImage picture;
    {
        std::lock_guard lock(state.mutex);
        state.target = target;
        picture = state.picture;
    }
    // A new size is drawn again; a view that does not draw yet asks whether it may.
    if (picture.size() != target || !m_drawing)
        requestSoftware(true);
    const qreal corner = m_radius * window()->effectiveDevicePixelRatio();
    if (corner > 0 && (!m_drawing || picture.isNull()) && !target.isEmpty()) {
        // The fill, cut as the picture would be.
        picture = QImage(target, QImage::Format_RGB32);
        picture.fill(m_fillColor);
    }
    if ((m_drawing || corner > 0) && !picture.isNull()) {
        // A node per picture: it frees its picture with itself.
        delete node;
        QSGImageNode *image = window()->createImageNode();
        image->setOwnsTexture(true);
        image->setTexture(window()->createTextureFromImage(corner > 0 ? roundedCopy(picture, corner) : picture));
        image->setRect(boundingRect());
        return image;
    }
    auto *fill = dynamic_cast<QSGRectangleNode *>(node);
    if (!fill) {
        delete node;
        fill = window()->createRectangleNode();
    }
    fill->setRect(boundingRect());
    fill->setColor(m_fillColor);
    return fill;
}

QSGNode *MyVideoItem::updateFramebufferNode(QSGNode *node, UpdatePaintNodeData *data)
{
    // Rounded, the framebuffer's own node (which renders the frame) lies in a holder and draws
    // nothing itself; a shape beside it draws its texture.
    QSGNode *holder = node && node->type() == QSGNode::BasicNodeType ? node : nullptr;
    QSGNode *own = holder ? holder->firstChild() : node;
    QSGGeometryNode *shape = holder ? static_cast<QSGGeometryNode *>(holder->lastChild()) : nullptr;
    if (holder && own)
        holder->removeChildNode(own);
    if (own == shape)
        own = nullptr;   // (the framebuffer's node was dropped when the item had no size)
    QSGNode *made = QQuickFramebufferObject::updatePaintNode(own, data);
    auto *texture = dynamic_cast<QSGSimpleTextureNode *>(made);
    if (m_radius <= 0 || !texture) {
        delete holder;
        return made;
    }
    if (!holder) {
        holder = new QSGNode;
        shape = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        shape->setGeometry(geometry);
        shape->setFlag(QSGNode::OwnsGeometry);
        shape->setMaterial(new QSGTextureMaterial);
        shape->setFlag(QSGNode::OwnsMaterial);
        holder->appendChildNode(shape);
    }
    holder->prependChildNode(made);
    texture->setRect(QRectF());
    auto *material = static_cast<QSGTextureMaterial *>(shape->material());
    material->setTexture(texture->texture());
    material->setFiltering(QSGTexture::Linear);
    fillRoundedGeometry(shape->geometry(), width(), height(), m_radius,
                        texture->textureCoordinatesTransform().testFlag(QSGSimpleTextureNode::MirrorVertically));
    shape->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return holder;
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
