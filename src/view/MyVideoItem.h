#pragma once

#include "MyVideoCtrl.h"

#include <QColor>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

struct MyVideoRenderState;
struct MyVideoSoftState;

// The engine's video output as a Qt Quick item (QML: MyVideoOutput). It renders libmpv's frames
// through the render API, letterboxed inside the item by libmpv, upright: on OpenGL into its
// framebuffer object, or, where Qt Quick draws in software, into memory on the video worker, the
// item then showing the newest picture. A frame is drawn only when libmpv announces one (its
// update callback reaches the item through a relay that the renderer owns); nothing is drawn
// while the video stands.
//
// Several items may show the same controller; the newest shown one draws (MyVideoCtrl_c), the
// others show fillColor. Without a controller (the second engine) the item shows fillColor.
// With a corner radius (half the side of a square: a circle) the picture and the fill are cut to
// the rounded box, what lies outside it left as it is beneath: on OpenGL the framebuffer's texture
// is drawn on a rounded shape, in software the picture is cut when shown.
// With keepScreenOn, the screen is kept awake while this item draws a picture and is shown.
class MyVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyVideoOutput)
    Q_PROPERTY(MyVideoCtrl_c *ctrl READ ctrl WRITE setCtrl NOTIFY ctrlChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(bool keepScreenOn READ keepScreenOn WRITE setKeepScreenOn NOTIFY keepScreenOnChanged)
    // The corner radius in logical pixels; 0: square corners.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // This item draws the video now.
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)

public:
    explicit MyVideoItem(QQuickItem *parent = nullptr);
    ~MyVideoItem() override;

    Renderer *createRenderer() const override;

    MyVideoCtrl_c *ctrl() const { return m_ctrl; }
    void setCtrl(MyVideoCtrl_c *ctrl);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    bool keepScreenOn() const { return m_keepScreenOn; }
    void setKeepScreenOn(bool on);
    bool drawing() const { return m_drawing; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal r);

    // What the renderer reads in its synchronisation step.
    std::shared_ptr<MyVideoSource_c> source() const { return m_ctrl ? m_ctrl->source() : nullptr; }
    quint64 viewId() const { return m_viewId; }

signals:
    void ctrlChanged();
    void fillColorChanged();
    void keepScreenOnChanged();
    void drawingChanged();
    void radiusChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    // The OpenGL path: the framebuffer's node, cut to the corner radius when there is one.
    QSGNode *updateFramebufferNode(QSGNode *node, UpdatePaintNodeData *data);

private:
    friend class MyVideoRenderer;
    friend struct MyVideoSoftState;
    // Drawing in software: what the item shares with the video worker, made on the first use.
    std::shared_ptr<MyVideoSoftState> m_soft;
    MyVideoSoftState &soft();
    bool m_software = false;   // drawn in software: set while the item is drawn
    bool drawsInSoftware() const { return m_software; }
    // Asks the video worker to follow the owner and, with `draw`, to draw the newest frame.
    void requestSoftware(bool draw);
    // The renderer's state, for jobs that free its context while the item is hidden; set on the
    // render thread while this thread waits (createRenderer).
    mutable std::weak_ptr<MyVideoRenderState> m_renderState;
    void onRendering(bool rendering);
    void onFrame();
    // Visible in a window that is neither minimised nor hidden.
    bool isShown() const;
    void followShown();
    void followKeepAwake();

    QPointer<MyVideoCtrl_c> m_ctrl;
    quint64 m_viewId = 0;
    QColor m_fillColor = Qt::black;
    bool m_keepScreenOn = false;
    qreal m_radius = 0;
    bool m_drawing = false;
    void watchWindow(QQuickWindow *w);
    QMetaObject::Connection m_windowConnection;
    QPointer<QQuickWindow> m_watchedWindow;
};
