#include "MyMpvLoadHook.h"

#include "MyMpvStart.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <mpv/client.h>

namespace {

constexpr quint64 kOnLoad = 1;

} // namespace

int myMpvSetStringList(mpv_handle *h, const char *name, const QStringList &items)
{
    QList<QByteArray> bytes;
    for (const QString &text : items)
        bytes << text.toUtf8();
    QList<mpv_node> values(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = bytes[i].data();
    }
    mpv_node_list list{};
    list.num = int(values.size());
    list.values = values.data();
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    return mpv_set_property(h, name, MPV_FORMAT_NODE, &node);
}

MyMpvLoadHook::MyMpvLoadHook(mpv_handle *core)
{
    mpv_handle *h = mpv_create_client(core, "tesselo-load");
    if (!h)
        return;
    if (mpv_hook_add(h, kOnLoad, "on_load", 0) < 0) {
        mpv_destroy(h);
        return;
    }
    m_h = h;
    m_thread = std::thread([this] { run(); });
}

MyMpvLoadHook::~MyMpvLoadHook()
{
    if (!m_h)
        return;
    m_quit.store(true);
    mpv_wakeup(m_h);
    m_thread.join();
    // libmpv goes on with a hook its client left unanswered.
    mpv_destroy(m_h);
}

void MyMpvLoadHook::set(Load load)
{
    std::lock_guard lock(m_mutex);
    m_load = std::move(load);
    ++m_changes;
}

void MyMpvLoadHook::setPlay(bool play)
{
    std::lock_guard lock(m_mutex);
    m_load.play = play;
    ++m_changes;
}

void MyMpvLoadHook::run()
{
    while (!m_quit.load()) {
        mpv_event *event = mpv_wait_event(m_h, -1);
        if (!event || event->event_id == MPV_EVENT_SHUTDOWN)
            return;
        if (event->event_id != MPV_EVENT_HOOK || event->reply_userdata != kOnLoad)
            continue;
        const quint64 hookId = static_cast<mpv_event_hook *>(event->data)->id;
        Load load;
        quint64 changes = 0;
        {
            std::lock_guard lock(m_mutex);
            load = m_load;
            changes = m_changes;
        }
        if (beforeAnswer)
            beforeAnswer();
        if (prepare(m_h, load)) {
            mpv_set_property_string(m_h, "pause", "no");
            // The engine's pause may have reached libmpv before this unpause: it is given again.
            // Held under the lock until libmpv has it, so a later change of the engine's comes
            // after it.
            std::lock_guard lock(m_mutex);
            if (m_changes != changes && !m_load.play)
                mpv_set_property_string(m_h, "pause", "yes");
        }
        mpv_hook_continue(m_h, hookId);
    }
}

bool MyMpvLoadHook::prepare(mpv_handle *h, const Load &load)
{
    // Headers go only with the address they were given for; anything else loads bare.
    char *value = mpv_get_property_string(h, "stream-open-filename");
    const QString url = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    // libmpv names a local file given as a file:// address by its path here.
    const bool ours = !url.isEmpty() && !load.address.isEmpty()
                      && (url == load.address || (load.isLocal && url == QUrl(load.address).toLocalFile()));
    QStringList headers;
    if (ours)
        for (auto it = load.headers.cbegin(); it != load.headers.cend(); ++it)
            headers << it.key() + QStringLiteral(": ") + it.value();
    myMpvSetStringList(h, "http-header-fields", headers);
    mpv_set_property_string(h, "file-local-options/demuxer-lavf-o",
                            ours && load.isLocal ? kMyMpvLavfLocal : kMyMpvLavfNetwork);
    // The previous file has ended and its sound is dropped by now: unpausing here cannot let its
    // rest be heard. The pause itself is unpaused, not this file's own: a file's own value goes
    // back to the pause at its end, and each change of the pause waits for the sound server.
    return ours && load.play;
}

void MyMpvLoadHook::answer(mpv_handle *h, quint64 hookId, const Load &load)
{
    if (prepare(h, load))
        mpv_set_property_string(h, "pause", "no");
    mpv_hook_continue(h, hookId);
}
