#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

struct mpv_handle;

// Sets a string-list property from a list, without the escaping rules of the text form.
int myMpvSetStringList(mpv_handle *h, const char *name, const QStringList &items);

// Answers libmpv's "on_load" hook on a thread of its own, through a client handle of its own:
// libmpv holds every load until the hook is answered, and a GUI thread busy with the views of a
// song change would hold the next song's sound back for as long.
//
// The engine describes its latest load (set) before it asks libmpv for it, and whether it still
// starts by itself (setPlay) as that changes. For a file that is the load's own address, the hook
// gives libmpv the load's headers and the demuxer options of a local or a network media, and
// unpauses it when it starts by itself; anything else (an address libmpv came to by itself) loads
// bare and paused as it is.
class MyMpvLoadHook {
public:
    struct Load {
        QString address;
        bool isLocal = false;
        QMap<QString, QString> headers;
        bool play = false;
    };

    // A hook client on the core's handle; inactive (answers nothing, holds nothing) when libmpv
    // refuses it.
    explicit MyMpvLoadHook(mpv_handle *core);
    ~MyMpvLoadHook();   // before the core's handle is released
    MyMpvLoadHook(const MyMpvLoadHook &) = delete;
    MyMpvLoadHook &operator=(const MyMpvLoadHook &) = delete;

    bool active() const { return m_h != nullptr; }
    void set(Load load);
    void setPlay(bool play);

    // Answers one hook of the client h for the given load (on the hook's thread, or on the
    // engine's when libmpv gave no client).
    static void answer(mpv_handle *h, quint64 hookId, const Load &load);

private:
    void run();

    mpv_handle *m_h = nullptr;
    std::mutex m_mutex;
    Load m_load;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};
