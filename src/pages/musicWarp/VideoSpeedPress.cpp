/*
 * Speeds a player up for the length of a press and then restores it: start() stores the speed,
 * end() sends it back, and a change of player or destruction goes through end() first.
 */
#include "VideoSpeedPress.h"

#include "MyAudioPlayer.h"
#include "MyTask.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("FullScreenVideo"));
    return logger;
}

} // namespace

VideoSpeedPress::VideoSpeedPress(QObject *parent) : QObject(parent) {}

VideoSpeedPress::~VideoSpeedPress() { end(); }

void VideoSpeedPress::setPlayer(MyAudioPlayer_c *player)
{
    if (m_player == player)
        return;
    end();
    m_player = player;
    if (m_player)
        m_remembered = m_player->speed();
    emit playerChanged();
}

void VideoSpeedPress::start()
{
    // A second start() during a press must do nothing, or it would remember the raised speed: 1.5
    // would come back as 4.5.
    if (!m_player || m_pressing)
        return;
    m_remembered = m_player->speed();
    m_pressing = true;
    emit pressingChanged();
    myDetach(m_player->setSpeed(m_remembered * factor), QStringLiteral("long press"), mylog());
}

void VideoSpeedPress::end()
{
    if (!m_pressing)
        return;
    m_pressing = false;
    if (m_player)
        myDetach(m_player->setSpeed(m_remembered), QStringLiteral("long press end"), mylog());
    emit pressingChanged();
}
