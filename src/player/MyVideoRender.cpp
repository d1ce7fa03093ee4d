/*
 * Gives one view at a time a libmpv render context and draws frames through it. A caller first
 * runs sync or syncSoftware, which both end in syncWith, and can draw once that has returned true.
 * The source's mutex is held while a context is made, drawn with or freed, so views on different
 * threads take turns. The owner id, the handle and the context count in the shared source decide
 * who may create one.
 */
#include "MyVideoRender.h"

#include "MyMpvHandleKeeper.h"

#include <mpv/render.h>
#include <mpv/render_gl.h>

MyVideoRenderCtx_c::MyVideoRenderCtx_c(std::shared_ptr<MyVideoSource_c> source, quint64 viewId)
    : m_source(std::move(source))
    , m_viewId(viewId)
{
}

MyVideoRenderCtx_c::~MyVideoRenderCtx_c()
{
    // release expects the mutex to be held and does not lock it itself, because syncWith calls it
    // with the lock taken and a std::mutex must not be locked twice by one thread. The guard ends
    // before m_source is destroyed, so the mutex outlives it.
    std::lock_guard lock(m_source->mutex);
    release();
}

void MyVideoRenderCtx_c::release()
{
    if (!m_ctx)
        return;
    // After this returns libmpv calls the update callback no more; video is switched off until
    // a context exists again.
    mpv_render_context_free(m_ctx);
    m_ctx = nullptr;
    --m_source->contexts;
    myMpvUnholdHandle(m_heldHandle);
    m_heldHandle = nullptr;
}

bool MyVideoRenderCtx_c::sync(GetProcAddress getProc, void *procCtx, UpdateFn updateFn, void *updateCtx)
{
    mpv_opengl_init_params gl{getProc, procCtx};
    return syncWith(MPV_RENDER_API_TYPE_OPENGL, &gl, updateFn, updateCtx);
}

bool MyVideoRenderCtx_c::syncSoftware(UpdateFn updateFn, void *updateCtx)
{
    return syncWith(MPV_RENDER_API_TYPE_SW, nullptr, updateFn, updateCtx);
}

bool MyVideoRenderCtx_c::syncWith(const char *apiType, void *glInit, UpdateFn updateFn, void *updateCtx)
{
    std::lock_guard lock(m_source->mutex);
    const bool owner = m_source->owner.load() == m_viewId;
    // A changed handle frees the context even when the owner stayed the same, since the context
    // belongs to the handle held until now.
    if (m_ctx && (!owner || m_source->handle != m_heldHandle))
        release();
    // While another view's context is still counted, the new owner gets false and has to sync
    // again after that view has released its own.
    if (m_ctx || !owner || !m_source->handle || m_source->contexts > 0)
        return m_ctx != nullptr;
    mpv_handle *handle = m_source->handle;
    if (!myMpvHoldHandle(handle))
        return false;
    int advanced = 0;   // with advanced control libmpv stalls unless every update is answered
    // In software glInit is null, so the third entry already ends the list.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(apiType)},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {glInit ? MPV_RENDER_PARAM_OPENGL_INIT_PARAMS : MPV_RENDER_PARAM_INVALID, glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_ctx, handle, params) < 0) {
        m_ctx = nullptr;
        myMpvUnholdHandle(handle);
        return false;
    }
    m_heldHandle = handle;
    ++m_source->contexts;
    mpv_render_context_set_update_callback(m_ctx, updateFn, updateCtx);
    return true;
}

bool MyVideoRenderCtx_c::draw(int fbo, int width, int height)
{
    std::lock_guard lock(m_source->mutex);
    if (!m_ctx)
        return false;
    mpv_opengl_fbo target{fbo, width, height, 0};
    // Qt Quick's framebuffer objects are not flipped: the first row is the top of the picture.
    int flipY = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_ctx, params) >= 0;
}

bool MyVideoRenderCtx_c::drawSoftware(int width, int height, size_t stride, void *pixels)
{
    std::lock_guard lock(m_source->mutex);
    if (!m_ctx)
        return false;
    int size[2] = {width, height};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("bgr0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_ctx, params) >= 0;
}
