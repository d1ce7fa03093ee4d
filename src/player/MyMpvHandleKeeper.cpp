/*
 * Counts the holds on each libmpv handle, so that a release arriving while some remain is put off.
 * One map under one mutex carries this between threads. The unhold that brings the count to zero
 * removes the entry and destroys the handle if a release has marked it.
 */
#include "MyMpvHandleKeeper.h"

#include <mpv/client.h>

#include <map>
#include <mutex>

namespace {

struct Entry {
    int holds = 0;
    bool released = false;
};

std::mutex g_mutex;
std::map<mpv_handle *, Entry> g_entries;   // only handles with holds or a pending release

} // namespace

bool myMpvHoldHandle(mpv_handle *handle)
{
    if (!handle)
        return false;
    std::lock_guard lock(g_mutex);
    Entry &e = g_entries[handle];
    if (e.released)
        return false;
    ++e.holds;
    return true;
}

void myMpvUnholdHandle(mpv_handle *handle)
{
    bool destroy = false;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_entries.find(handle);
        if (it == g_entries.end())
            return;
        // Two holds and then a release: the first unhold goes 2 to 1 and destroys nothing, the
        // second 1 to 0 and does.
        if (--it->second.holds <= 0) {
            destroy = it->second.released;
            g_entries.erase(it);
        }
    }
    // Destroying waits for the player to shut down, so it runs after the lock is dropped.
    if (destroy)
        mpv_terminate_destroy(handle);
}

void myMpvReleaseHandle(mpv_handle *handle)
{
    if (!handle)
        return;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_entries.find(handle);
        if (it != g_entries.end() && it->second.holds > 0) {
            it->second.released = true;
            // Silent until the views let go; the handle takes no other call from here on.
            mpv_set_property_string(handle, "pause", "yes");
            return;
        }
        if (it != g_entries.end())
            g_entries.erase(it);
    }
    mpv_terminate_destroy(handle);
}
