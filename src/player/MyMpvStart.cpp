// The start of libmpv in this process (see MyMpvStart.h).
#include "MyMpvStart.h"

#include "MyMpvLoader.h"

#include <QPromise>

#include <mpv/client.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

const char *const kMyMpvLavfNetwork =
    "seg_max_retry=5,strict=experimental,protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]";
const char *const kMyMpvLavfLocal =
    "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
    "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]";

// A handle with the options every engine starts with, initialised; null with the reason when
// libmpv refuses. Callable from any thread.
mpv_handle *myMpvCreateInitialized(QStringList *error)
{
    // libmpv refuses to start unless numbers are formatted the C way.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
    mpv_handle *h = mpv_create();
    if (!h) {
        *error = {QStringLiteral("mpv_create failed"), QString::fromUtf8(mpv_error_string(MPV_ERROR_UNINITIALIZED))};
        return nullptr;
    }
    mpv_set_option_string(h, "vid", "no");
    const char *const initial[][2] = {
        {"idle", "yes"}, {"pause", "yes"}, {"keep-open", "yes"}, {"audio-display", "no"},
        {"network-timeout", "5"}, {"subs-fallback", "yes"}, {"subs-with-matching-audio", "yes"},
        {"osc", "no"}, {"osd-level", "0"}, {"title", "Tesselo"},
        {"demuxer-max-bytes", "134217728"}, {"demuxer-max-back-bytes", "134217728"},
        {"vo", "null"}, {"demuxer-lavf-o", kMyMpvLavfNetwork}, {"sub-ass", "no"},
        {"sub-visibility", "no"}, {"secondary-sub-visibility", "no"},
        // No scripts: the program uses none, each delays the first load until it has started,
        // and the youtube-dl hook would hand a failed network address (with its headers) to
        // another program.
        {"load-scripts", "no"}, {"ytdl", "no"}, {"load-stats-overlay", "no"}, {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
    };
    for (const auto &kv : initial)
        mpv_set_option_string(h, kv[0], kv[1]);
    if (int rc = mpv_initialize(h); rc < 0) {
        mpv_terminate_destroy(h);
        *error = {QStringLiteral("mpv_initialize failed"), QString::fromUtf8(mpv_error_string(rc))};
        return nullptr;
    }
    const char *const after[][2] = {
        {"loop-file", "no"}, {"loop-playlist", "no"}, {"audio-pitch-correction", "no"},
        {"audio-display", "embedded-first"}, {"audio-fallback-to-null", "yes"}, {"sub", "no"}, {"sub-auto", "no"},
    };
    for (const auto &kv : after)
        mpv_set_property_string(h, kv[0], kv[1]);
    return h;
}

namespace {

// The start of the process: the handle the preload made for the first engine, and the media a
// new process was handed, started on that handle before any engine exists.
struct MyMpvStart {
    std::mutex mutex;
    std::condition_variable gateChanged;
    bool gateOpen = true;          // closed until the program has set the C number format
    // The environment's LC_NUMERIC as it was before the start named C there (see
    // preloadBeforeApp), until preload() gives it back.
    std::optional<QByteArray> numericEnv;
    bool numericEnvChanged = false;
    mpv_handle *prepared = nullptr;  // null once taken, or when it failed
    MyMpvEarlyLoad guessed;         // loaded paused on `prepared` before it was asked for
    QByteArray requested;           // the early media, until it is started
    double volume01 = 1;
    MyMpvOptions options;           // set before it plays
    MyMpvEarlyLoad started;         // the early media as started on `prepared`
    // The sound output of the early media is open, or will not open: set by the preload's
    // watcher, or when the preload failed.
    bool outputSettled = false;
    bool outputOpen = false;
    std::condition_variable outputChanged;
};

MyMpvStart &startState()
{
    static MyMpvStart state;
    return state;
}

// Loads a local media on h (paused unless play); its playlist entry, -1 when refused.
qint64 loadLocal(mpv_handle *h, const QByteArray &address, bool play)
{
    // A file on this machine: it may name further local files (see kMyMpvLavfLocal).
    mpv_set_property_string(h, "demuxer-lavf-o", kMyMpvLavfLocal);
    mpv_set_property_string(h, "pause", play ? "no" : "yes");
    const char *load[] = {"loadfile", address.constData(), "replace", nullptr};
    mpv_node result{};
    qint64 entry = -1;
    if (mpv_command_ret(h, load, &result) >= 0) {
        if (result.format == MPV_FORMAT_NODE_MAP)
            for (int i = 0; i < result.u.list->num; ++i)
                if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                    && result.u.list->values[i].format == MPV_FORMAT_INT64)
                    entry = result.u.list->values[i].u.int64;
        mpv_free_node_contents(&result);
    }
    if (entry < 0) {
        mpv_set_property_string(h, "pause", "yes");
        mpv_set_property_string(h, "demuxer-lavf-o", kMyMpvLavfNetwork);
    }
    return entry;
}

// Starts the requested media on h, playing at once (the state's mutex is held). The media
// guessed at the start plays on as it is loaded; any other replaces it.
void startRequested(mpv_handle *h, MyMpvStart &state)
{
    const QByteArray address = std::exchange(state.requested, {});
    const MyMpvEarlyLoad guessed = std::exchange(state.guessed, {});
    // The stored playback settings apply from the first sample; set on a file loaded paused,
    // they take effect before it plays.
    for (const auto &[name, value] : std::as_const(state.options))
        mpv_set_property_string(h, name.constData(), value.constData());
    mpv_set_property_string(h, "volume", QByteArray::number(state.volume01 * 100).constData());
    qint64 entry = guessed.entry;
    if (entry >= 0 && guessed.address == address)
        mpv_set_property_string(h, "pause", "no");
    else
        entry = loadLocal(h, address, true);
    if (entry >= 0)
        state.started = MyMpvEarlyLoad{address, entry};
}

void settleOutput(MyMpvStart &state, bool open)
{
    {
        std::lock_guard lock(state.mutex);
        state.outputSettled = true;
        state.outputOpen = open;
    }
    state.outputChanged.notify_all();
}

// Follows the early media on a client of its own until its sound output is open (the first
// playback start, paused or not) or its load has ended; gives up after a while.
void watchOutput(mpv_handle *watcher, MyMpvStart &state)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
    bool open = false;
    for (;;) {
        const double left = std::chrono::duration<double>(until - Clock::now()).count();
        if (left <= 0)
            break;
        const mpv_event *event = mpv_wait_event(watcher, left);
        if (!event || event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) {
            open = true;
            break;
        }
    }
    settleOutput(state, open);
    mpv_destroy(watcher);
}

QFuture<void> startPreload()
{
    // A thread of its own: the global pool may be busy with the start's other work. Starting
    // libmpv's core takes a while too, so the first engine's handle is made here as well.
    static const QFuture<void> loading = [] {
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> future = promise->future();
        promise->start();
        std::thread([promise] {
            if (myMpvLoadLibrary()) {
                MyMpvStart &state = startState();
                {
                    std::unique_lock lock(state.mutex);
                    state.gateChanged.wait(lock, [&state] { return state.gateOpen; });
                }
                QStringList error;
                mpv_handle *h = myMpvCreateInitialized(&error);
                mpv_handle *watcher = nullptr;
                {
                    std::lock_guard lock(state.mutex);
                    // Made before anything loads, so that it hears the first load's events.
                    if (h && !(state.requested.isEmpty() && state.guessed.address.isEmpty()))
                        watcher = mpv_create_client(h, "start");
                    state.prepared = h;
                    if (h && !state.requested.isEmpty())
                        startRequested(h, state);
                    else if (h && !state.guessed.address.isEmpty())
                        state.guessed.entry = loadLocal(h, state.guessed.address, false);
                }
                promise->finish();
                if (watcher)
                    watchOutput(watcher, state);
                else
                    settleOutput(state, false);
                return;
            }
            settleOutput(startState(), false);
            promise->finish();
        }).detach();
        return future;
    }();
    return loading;
}

} // namespace

QFuture<void> myMpvPreload()
{
    MyMpvStart &state = startState();
    {
        std::lock_guard lock(state.mutex);
        state.gateOpen = true;
        // The programs this one opens get the user's number format again.
        // Other threads may read the environment by now: the variable is overwritten, never
        // removed (removing shifts the entries under a concurrent reader). Unset before, it
        // takes what it stood for, the value of LANG.
        if (std::exchange(state.numericEnvChanged, false)) {
            const QByteArray value = state.numericEnv.value_or(qgetenv("LANG"));
            if (value != "C")
                qputenv("LC_NUMERIC", value.isEmpty() ? QByteArray("C") : value);
        }
    }
    state.gateChanged.notify_all();
    return startPreload();
}

void myMpvPreloadBeforeApp(const QString &guessAddress, const std::function<void()> &beforeLoading)
{
    MyMpvStart &state = startState();
    {
        std::lock_guard lock(state.mutex);
        state.guessed = MyMpvEarlyLoad{guessAddress.toUtf8(), -1};
        // libmpv starts only under the C number format, and the toolkit sets the format from
        // the environment as it starts. Named C there (unless LC_ALL names another), the
        // format stays C throughout and the handle can be made while the toolkit starts.
        const QByteArray all = qgetenv("LC_ALL");
        if (all.isEmpty()) {
            if (qEnvironmentVariableIsSet("LC_NUMERIC"))
                state.numericEnv = qgetenv("LC_NUMERIC");
            qputenv("LC_NUMERIC", "C");
            state.numericEnvChanged = true;
            state.gateOpen = true;
        } else {
            state.gateOpen = all == "C" || all == "POSIX";
        }
    }
    // A thread started while the library loads waits for the loader (it sets up its thread-local
    // storage under the loader's lock) until the loading is done. The environment is set for
    // libmpv before they start.
    if (beforeLoading)
        beforeLoading();
    startPreload();
}

bool myMpvRequestEarly(const QByteArray &address, double volume01, const MyMpvOptions &options)
{
    MyMpvStart &state = startState();
    std::lock_guard lock(state.mutex);
    // One early media per process; asked for again (by the engine that takes it on), the same.
    if (state.started.entry >= 0 || !state.requested.isEmpty())
        return state.started.address == address || state.requested == address;
    state.requested = address;
    state.volume01 = volume01;
    state.options = options;
    if (state.prepared)
        startRequested(state.prepared, state);
    return true;
}

bool myMpvAwaitEarlyOutput(std::chrono::milliseconds cap)
{
    MyMpvStart &state = startState();
    std::unique_lock lock(state.mutex);
    return state.outputChanged.wait_for(lock, cap, [&state] { return state.outputSettled; }) && state.outputOpen;
}

mpv_handle *myMpvTakePrepared()
{
    MyMpvStart &state = startState();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.prepared, nullptr);
}

MyMpvEarlyLoad myMpvTakeEarly(mpv_handle *h)
{
    MyMpvStart &state = startState();
    std::lock_guard lock(state.mutex);
    if (!state.requested.isEmpty())
        startRequested(h, state);
    if (std::exchange(state.guessed, {}).entry >= 0) {
        // Loaded at the start but never asked for (nothing plays before the user agrees).
        const char *const stop[] = {"stop", nullptr};
        mpv_command_async(h, 0, const_cast<const char **>(stop));
        mpv_set_property_string(h, "demuxer-lavf-o", kMyMpvLavfNetwork);
    }
    return std::exchange(state.started, MyMpvEarlyLoad{});
}
