// The libmpv functions the engine calls, resolved from the library when first used. The program
// is not linked to libmpv: loading it pulls in some two hundred shared libraries, which would
// otherwise all be mapped before the window draws its first frame.
#include "MyMpvLoader.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {

// Both values are atomics because myMpvLoadInfo() reads them without passing through the call_once
// that writes them.
std::atomic<bool> g_loadedOnMainThread{false};
std::atomic<qint64> g_loadMs{-1};

// Opens the library at the first call and gives the same handle ever after. A failure is final
// too: the null stays for the rest of the run and no later call tries again. The handle is never
// closed, so the function pointers taken from it stay valid.
void *library()
{
    static void *handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        QElapsedTimer timer;
        timer.start();
        const QCoreApplication *app = QCoreApplication::instance();
        // Stored before the slow dlopen. Without an application object there is no main thread to
        // compare with, and the answer is false.
        g_loadedOnMainThread = app && QThread::currentThread() == app->thread();
        // RTLD_NOW binds the symbols during the open, so an unresolved one makes the open fail
        // here instead of ending the program at some later call. RTLD_LOCAL keeps the library's
        // symbols out of the lookup of libraries loaded afterwards.
        handle = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
        // The versioned name goes first because it pins the interface version; the plain name
        // takes whichever version it points to.
        if (!handle)
            handle = dlopen("libmpv.so", RTLD_NOW | RTLD_LOCAL);
        // Written after a failed open as well, so a value of 0 or more means that opening was
        // tried, not that it worked.
        g_loadMs = timer.elapsed();
    });
    return handle;
}

// F is the function's pointer type. The cast is unchecked, so F has to match the real signature;
// the forwarders below get it from the libmpv headers with decltype. Null comes back when the
// library or the symbol is missing.
template <typename F>
F resolve(const char *name)
{
    void *lib = library();
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

} // namespace

// Calling this early on a worker moves the cost of the open there; a forwarder called meanwhile on
// another thread still blocks until it is done.
bool myMpvLoadLibrary() { return library() != nullptr; }

// Does not open the library itself. The braces evaluate left to right, so the time is read first:
// once it is no longer -1, the thread flag stored before it is final. During the open the result
// can be -1 together with true.
MyMpvLoadInfo myMpvLoadInfo() { return {g_loadMs.load(), g_loadedOnMainThread.load()}; }

// Each forwarder resolves its function once; without the library it answers as libmpv does for
// a handle that never started.
#define TESSELO_MPV_FORWARD(ret, name, fallback, params, args) \
    extern "C" ret name params                                  \
    {                                                           \
        static const auto fn = resolve<decltype(&name)>(#name); \
        if (!fn)                                                \
            return fallback;                                    \
        return fn args;                                         \
    }

// The lookup result sits in a static inside each forwarder, so a symbol the library lacks gives
// the fallback on every call. The void functions pass void() as their fallback, which makes
// "return fallback" valid in them.
TESSELO_MPV_FORWARD(mpv_handle *, mpv_create, nullptr, (void), ())
TESSELO_MPV_FORWARD(int, mpv_initialize, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx), (ctx))
TESSELO_MPV_FORWARD(void, mpv_terminate_destroy, void(), (mpv_handle * ctx), (ctx))
TESSELO_MPV_FORWARD(mpv_handle *, mpv_create_client, nullptr, (mpv_handle * ctx, const char *name), (ctx, name))
TESSELO_MPV_FORWARD(void, mpv_destroy, void(), (mpv_handle * ctx), (ctx))
TESSELO_MPV_FORWARD(void, mpv_wakeup, void(), (mpv_handle * ctx), (ctx))
TESSELO_MPV_FORWARD(const char *, mpv_error_string, "libmpv could not be loaded", (int error), (error))
TESSELO_MPV_FORWARD(void, mpv_free, void(), (void *data), (data))
TESSELO_MPV_FORWARD(int, mpv_set_option_string, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data))
TESSELO_MPV_FORWARD(int, mpv_command_async, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, uint64_t reply, const char **args), (ctx, reply, args))
TESSELO_MPV_FORWARD(int, mpv_command_ret, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, const char **args, mpv_node *result), (ctx, args, result))
TESSELO_MPV_FORWARD(void, mpv_free_node_contents, void(), (mpv_node * node), (node))
TESSELO_MPV_FORWARD(int, mpv_get_property_async, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format), (ctx, reply, name, format))
TESSELO_MPV_FORWARD(int, mpv_command_string, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, const char *args),
                    (ctx, args))
TESSELO_MPV_FORWARD(char *, mpv_get_property_string, nullptr, (mpv_handle * ctx, const char *name), (ctx, name))
TESSELO_MPV_FORWARD(int, mpv_hook_add, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, uint64_t reply, const char *name, int priority), (ctx, reply, name, priority))
TESSELO_MPV_FORWARD(int, mpv_hook_continue, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, uint64_t id), (ctx, id))
TESSELO_MPV_FORWARD(int, mpv_observe_property, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format),
                    (ctx, reply, name, format))
TESSELO_MPV_FORWARD(int, mpv_request_log_messages, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, const char *level),
                    (ctx, level))
TESSELO_MPV_FORWARD(int, mpv_set_property, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data))
TESSELO_MPV_FORWARD(int, mpv_set_property_async, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format, void *data),
                    (ctx, reply, name, format, data))
TESSELO_MPV_FORWARD(int, mpv_set_property_string, MPV_ERROR_UNINITIALIZED,
                    (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data))
TESSELO_MPV_FORWARD(void, mpv_set_wakeup_callback, void(), (mpv_handle * ctx, void (*cb)(void *), void *d),
                    (ctx, cb, d))
TESSELO_MPV_FORWARD(mpv_event *, mpv_wait_event, nullptr, (mpv_handle * ctx, double timeout), (ctx, timeout))

// The render API of the video output (MyVideoRenderCtx_c).
TESSELO_MPV_FORWARD(int, mpv_render_context_create, MPV_ERROR_UNINITIALIZED,
                    (mpv_render_context * *res, mpv_handle *mpv, mpv_render_param *params), (res, mpv, params))
TESSELO_MPV_FORWARD(int, mpv_render_context_render, MPV_ERROR_UNINITIALIZED,
                    (mpv_render_context * ctx, mpv_render_param *params), (ctx, params))
TESSELO_MPV_FORWARD(void, mpv_render_context_set_update_callback, void(),
                    (mpv_render_context * ctx, mpv_render_update_fn cb, void *d), (ctx, cb, d))
TESSELO_MPV_FORWARD(void, mpv_render_context_free, void(), (mpv_render_context * ctx), (ctx))
