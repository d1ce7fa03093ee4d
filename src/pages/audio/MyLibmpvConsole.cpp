/*
 * Gathers the player's log lines into one bounded text and passes a property name and value to the
 * player. Opening empties the text and inputs and installs a hook in the player; each line then
 * arrives through append(), which trims, until closing removes the hook. Sending clears the inputs
 * only once the player's task has completed.
 */
#include "MyLibmpvConsole.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyTask.h"

MyLibmpvConsole_c::MyLibmpvConsole_c(MyAudioPlayer_c *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
}

MyLibmpvConsole_c::MyLibmpvConsole_c(QObject *parent)
    : MyLibmpvConsole_c(MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->player() : nullptr, parent)
{
}

MyLibmpvConsole_c::~MyLibmpvConsole_c() { close(); }

void MyLibmpvConsole_c::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit inputsChanged();
}

void MyLibmpvConsole_c::setValue(const QString &value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit inputsChanged();
}

void MyLibmpvConsole_c::open()
{
    m_log.clear();
    m_key.clear();
    m_value.clear();
    emit logTextChanged();
    emit inputsChanged();
    m_open = true;
    if (m_player) {
        // The hook is stored in the player and may be called after this object is gone; the
        // guarded pointer then turns the line into nothing.
        QPointer<MyLibmpvConsole_c> self(this);
        m_player->onPlayerLog = [self](const QString &line) {
            if (self)
                self->append(line);
        };
    }
}

void MyLibmpvConsole_c::close()
{
    // The destructor comes here too. A console that is not open must leave the hook alone, since
    // it may belong to another console.
    if (!m_open)
        return;
    m_open = false;
    if (m_player)
        m_player->onPlayerLog = nullptr;
    trim();
}

void MyLibmpvConsole_c::append(const QString &line)
{
    m_log += line + u'\n';
    trim();
    emit logTextChanged();
}

void MyLibmpvConsole_c::clear()
{
    m_log.clear();
    emit logTextChanged();
}

void MyLibmpvConsole_c::trim()
{
    // libmpv's lines are ASCII but for file names: counted in characters.
    const qsizetype maxChars = maxLogBytes;
    if (m_log.size() <= maxChars)
        return;
    // With 262154 characters the cut starts at 10; a line end at 25 moves it to 26, so the text
    // begins with a whole line. If no line end follows, or only the one closing the text, the cut
    // stays at 10 rather than emptying the log.
    qsizetype cut = m_log.size() - maxChars;
    const qsizetype lineEnd = m_log.indexOf(u'\n', cut);
    if (lineEnd >= 0 && lineEnd + 1 < m_log.size())
        cut = lineEnd + 1;   // keep whole lines
    m_log.remove(0, cut);
    emit logTextChanged();
}

void MyLibmpvConsole_c::send()
{
    if (m_key.isEmpty() && m_value.isEmpty())
        return;
    m_log += separator;
    trim();
    emit logTextChanged();
    const QString name = m_key, value = m_value;
    QPointer<MyLibmpvConsole_c> self(this);
    // Without a player an already finished task stands in, so the inputs are still cleared and
    // sent() is still emitted.
    QCoro::connect(m_player ? m_player->setMKPlayerProperty(name, value) : QCoro::Task<>([]() -> QCoro::Task<> { co_return; }()),
                   this, [self] {
                       if (!self)
                           return;
                       self->m_key.clear();
                       self->m_value.clear();
                       emit self->inputsChanged();
                       emit self->sent();
                   });
}
