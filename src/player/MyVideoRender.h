#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

struct mpv_handle;
struct mpv_render_context;

// What the video views share with their renderers, across threads: the engine's handle (null
// while libmpv has not started or after the engine was disposed), the view that draws the video
// now (libmpv allows one render context per handle), and the lock that keeps the render calls
// of several windows apart.
struct MyVideoSource_c {
    std::mutex mutex;                    // guards handle changes, contexts and every render call
    mpv_handle *handle = nullptr;        // under mutex
    int contexts = 0;                    // render contexts alive on handle, under mutex
    std::atomic<quint64> owner{0};       // the view whose renderer may hold the render context
};

// One view's render context, used on its render thread with the view's OpenGL context current.
// It exists only while its view is the owner; giving way frees it so the next owner can make one.
class MyVideoRenderCtx_c {
public:
    using GetProcAddress = void *(*)(void *ctx, const char *name);
    using UpdateFn = void (*)(void *ctx);

    MyVideoRenderCtx_c(std::shared_ptr<MyVideoSource_c> source, quint64 viewId);
    ~MyVideoRenderCtx_c();   // frees the context (the OpenGL context must be current)
    MyVideoRenderCtx_c(const MyVideoRenderCtx_c &) = delete;
    MyVideoRenderCtx_c &operator=(const MyVideoRenderCtx_c &) = delete;

    // Makes the render context when this view is the owner and none exists, or frees it when
    // another view became the owner. updateFn(updateCtx) is called on libmpv's threads whenever
    // a new frame is ready; it must only post. True while this view holds a context.
    bool sync(GetProcAddress getProc, void *procCtx, UpdateFn updateFn, void *updateCtx);
    // Draws the newest frame (or the last one again) into the framebuffer object, upright.
    bool draw(int fbo, int width, int height);
    bool active() const { return m_ctx != nullptr; }

private:
    void release();

    std::shared_ptr<MyVideoSource_c> m_source;
    quint64 m_viewId;
    mpv_render_context *m_ctx = nullptr;
    mpv_handle *m_heldHandle = nullptr;
};
