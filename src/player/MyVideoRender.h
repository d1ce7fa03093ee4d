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

// One view's render context: on OpenGL, used on its render thread with the view's OpenGL context
// current; in software (libmpv draws into memory), used on one thread at a time. It exists only
// while its view is the owner; giving way frees it so the next owner can make one.
class MyVideoRenderCtx_c {
public:
    using GetProcAddress = void *(*)(void *ctx, const char *name);
    using UpdateFn = void (*)(void *ctx);

    MyVideoRenderCtx_c(std::shared_ptr<MyVideoSource_c> source, quint64 viewId);
    ~MyVideoRenderCtx_c();   // frees the context (an OpenGL context must be current)
    MyVideoRenderCtx_c(const MyVideoRenderCtx_c &) = delete;
    MyVideoRenderCtx_c &operator=(const MyVideoRenderCtx_c &) = delete;

    // Makes the render context when this view is the owner and none exists, or frees it when
    // another view became the owner. updateFn(updateCtx) is called on libmpv's threads whenever
    // a new frame is ready; it must only post. True while this view holds a context.
    bool sync(GetProcAddress getProc, void *procCtx, UpdateFn updateFn, void *updateCtx);
    // The same for a context that draws into memory.
    bool syncSoftware(UpdateFn updateFn, void *updateCtx);
    // Draws the newest frame (or the last one again) into the framebuffer object, upright.
    bool draw(int fbo, int width, int height);
    // Draws it into memory: `width` x `height` pixels of 4 bytes each, blue, green, red and one
    // byte left undefined, in rows `stride` bytes apart, the first row the top of the picture.
    bool drawSoftware(int width, int height, size_t stride, void *pixels);
    bool active() const { return m_ctx != nullptr; }

private:
    bool syncWith(const char *apiType, void *glInit, UpdateFn updateFn, void *updateCtx);
    void release();

    std::shared_ptr<MyVideoSource_c> m_source;
    quint64 m_viewId;
    mpv_render_context *m_ctx = nullptr;
    mpv_handle *m_heldHandle = nullptr;
};
