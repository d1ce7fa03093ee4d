#pragma once

#include "MyVideoRender.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MyAudioEngine_i;
class MyMpvEngine_c;

// The video output of the libmpv engine (the player's videoCtrl): the views that show the video
// (MyVideoOutput items) attach to it, and it decides which of them draws.
//
// libmpv renders into one render context per handle, so one view draws at a time: the newest
// attached view that is shown (visible in a window that is not minimised). The others show their
// fill colour. A view that gives way frees its context on its render thread; the next owner makes
// one then.
//
// The sound never depends on the views: libmpv starts with "vid" = "no". When a render context
// exists the video track is selected ("vo" = "libmpv", "vid" = "auto"); when the last one is freed
// it is deselected again, so a media keeps playing its sound with or without a picture, and a view
// rebuilt while playing picks the video up again.
//
// GUI thread only; renderers reach what they need through source().
class MyVideoCtrl_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    // The controller of a libmpv engine; none for any other engine (the second engine shows no
    // video).
    static MyVideoCtrl_c *create(MyAudioEngine_i *engine, QObject *parent);

    std::shared_ptr<MyVideoSource_c> source() const { return m_source; }

    // Views: ids are never reused. A view is shown while it is visible in a window that is not
    // minimised; the newest shown view draws.
    quint64 attachView();
    void detachView(quint64 id);
    void setViewShown(quint64 id, bool shown);
    quint64 owner() const { return m_source->owner.load(); }
    // The renderer of view `id` made (true) or freed (false) its render context.
    void setViewRendering(quint64 id, bool rendering);
    // A view draws the video now.
    bool hasPicture() const { return m_renderingView != 0; }

    // The engine is going away: views stop drawing from its handle.
    void dispose();

signals:
    // The drawing view changed, or what renderers draw from did: every view redraws once.
    void ownerChanged();
    void hasPictureChanged();

private:
    explicit MyVideoCtrl_c(MyMpvEngine_c *engine, QObject *parent);
    void takeHandle();
    void chooseOwner();
    void selectVideo(bool on);

    QPointer<MyMpvEngine_c> m_engine;
    std::shared_ptr<MyVideoSource_c> m_source = std::make_shared<MyVideoSource_c>();
    struct View {
        quint64 id;
        bool shown;
    };
    QList<View> m_views;   // in attach order
    quint64 m_nextId = 1;
    quint64 m_renderingView = 0;
    bool m_outputSet = false;
};
