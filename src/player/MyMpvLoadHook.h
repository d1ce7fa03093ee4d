#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct mpv_handle;

// Sets a string-list property from a list, without the escaping rules of the text form.
int myMpvSetStringList(mpv_handle *h, const char *name, const QStringList &items);

// Answers libmpv's "on_load" hook on a thread of its own, through a client handle of its own:
// libmpv holds every load until the hook is answered, and a GUI thread busy with the views of a
// song change would hold the next song's sound back for as long.
//
// The engine describes its latest load (set) before it asks libmpv for it, and whether it starts
// by itself or stays paused (setPlay) before each change of the pause it sends. For a file that
// is the load's own address, the hook gives libmpv the load's headers and the demuxer options of
// a local or a network media, and unpauses it when it starts by itself; anything else (an address
// libmpv came to by itself) loads bare and paused as it is.
//
// A pause always wins over a start answered before it: the hook's unpause and the engine's pause
// may reach libmpv in either order, so after unpausing, the hook looks again and, when the engine
// asked for the pause meanwhile, pauses once more, holding the engine's next change until libmpv
// has it (the engine's own later requests then come after it).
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

    // Answers one hook of the client h for the given load (on the engine's thread when libmpv
    // gave no client of its own; nothing else changes the load there meanwhile).
    static void answer(mpv_handle *h, quint64 hookId, const Load &load);

    // Runs on the hook's thread after it has taken the load and before it answers (tests hold
    // the answer there to meet a pause on its way).
    static inline std::function<void()> beforeAnswer;

private:
    void run();
    // The headers and demuxer options of the load; true when it starts by itself.
    static bool prepare(mpv_handle *h, const Load &load);

    mpv_handle *m_h = nullptr;
    std::mutex m_mutex;
    Load m_load;
    quint64 m_changes = 0;   // counts set() and setPlay()
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};
