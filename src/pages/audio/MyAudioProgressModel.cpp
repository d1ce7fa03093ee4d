/*
 * Keeps a copy of the player's times and fractions for the views to read. The player's change
 * signals all lead to one recomputation, which compares the new values with the kept ones and
 * emits a single shared signal only when one differs. Seeking runs the other way: a pointer place
 * becomes a fraction and goes to the player as a detached task.
 */
#include "MyAudioProgressModel.h"

#include "MyAudioPlayer.h"
#include "MyParse_c.h"
#include "MyTask.h"

MyAudioProgressModel::MyAudioProgressModel(QObject *parent)
    : QObject(parent)
{
}

void MyAudioProgressModel::setPlayer(MyAudioPlayer_c *player)
{
    if (m_player == player)
        return;
    // Otherwise signals of the former player would still trigger follow().
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player) {
        for (auto signal : {&MyAudioPlayer_c::currentChanged, &MyAudioPlayer_c::durationChanged,
                            &MyAudioPlayer_c::cacheLengthChanged, &MyAudioPlayer_c::isLoadingChanged})
            connect(player, signal, this, &MyAudioProgressModel::follow);
    }
    // Also runs for a null player, which gives 0 s, 0 s, 0.5 and 0.77, the members' initial
    // values.
    follow();
    emit playerChanged();
}

QString MyAudioProgressModel::currentText() const
{
    return MyParse_c::formatDurationStr(std::chrono::seconds(m_currentSec));
}

QString MyAudioProgressModel::durationText() const
{
    return MyParse_c::formatDurationStr(std::chrono::seconds(m_durationSec));
}

void MyAudioProgressModel::follow()
{
    const qint64 currentMs = m_player ? m_player->currentMs() : 0;
    const qint64 durationMs = m_player ? m_player->durationMs() : 0;
    const bool loading = m_player && m_player->isLoading();
    const qint64 current = MyAudioProgress_c::wholeSeconds(currentMs);
    const qint64 duration = MyAudioProgress_c::wholeSeconds(durationMs);
    const double play = MyAudioProgress_c::playFraction(durationMs, currentMs, loading);
    const double buffer = MyAudioProgress_c::bufferFraction(m_player ? m_player->cacheLength() : 0, loading);
    // At an unchanged duration, 61200 ms and 61900 ms both count as 61 s and give the same
    // fraction, so nothing is emitted.
    if (current == m_currentSec && duration == m_durationSec && play == m_play && buffer == m_buffer)
        return;
    m_currentSec = current;
    m_durationSec = duration;
    m_play = play;
    m_buffer = buffer;
    emit changed();
}

void MyAudioProgressModel::seek(int direction, double x, double y, bool isDrag)
{
    if (!m_player || direction < int(MyDirection_e::LeftToRight) || direction > int(MyDirection_e::BottomToTop))
        return;
    const double fraction = MyAudioProgress_c::seekFraction(MyDirection_e(direction), x, y);
    myDetach(m_player->setCurrentPercent(fraction, isDrag), QStringLiteral("seek"), MyAudioPlayer_c::mylog());
}
