/*
 * Drives the turning and pulsing of an audio icon from the player's state, and decides what a tap
 * on it does. Player state and the set of views that currently show the icon both lead to
 * follow(), which either loops the two animations or brings them to rest. Animation values pass
 * through setRotation and setWave, which keep the exact position for follow() and publish a
 * coarser one. Loading changes are published after a delay.
 */
#include "MyAudioIconCtrl.h"

#include "MyAudioPlayer.h"
#include "PlaylistStore.h"

#include <cmath>

// Picks the nearer upright position for a turn within 0 to 1: 0.7 goes on to 1, while 0.3 and
// exactly 0.5 go back to 0.
double MyAudioIconCtrl_c::settleTarget(double turn) { return turn > 0.5 ? 1.0 : 0.0; }

// A long press does the opposite of the chosen action, so both stay reachable; hasOnTap replaces
// the short tap only.
MyAudioIconCtrl_c::Tap MyAudioIconCtrl_c::tapAction(MyAudioIconClickEvent_e chosen, bool hasOnTap, bool longPress)
{
    const bool playPause = chosen == MyAudioIconClickEvent_e::PlayOrPause;
    if (longPress)
        return playPause ? Tap::ToMusicWarp : Tap::PlayOrPause;
    if (hasOnTap)
        return Tap::RunOnTap;
    return playPause ? Tap::PlayOrPause : Tap::ToMusicWarp;
}

bool MyAudioIconCtrl_c::canBuildVideoIcon(MyAudioBaseLib_e engine, double fps, const QString &cover)
{
    return engine == MyAudioBaseLib_e::Libmpv && fps > 0 && fps <= 1 && cover.isEmpty();
}

// The parameters are taken by value so that they live in the coroutine frame across the wait. The
// loaded icon itself is not handed back.
QCoro::Task<> MyAudioIconCtrl_c::tryLoadIcon(std::optional<SongAudioSrc_c> source, QString cacheBase)
{
    if (!source)
        co_return;
    const MySrcType_e kind = source->info.type;
    if (kind != MySrcType_e::Local && kind != MySrcType_e::LocalCache && kind != MySrcType_e::LocalCacheId)
        co_return;
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> loading = PlaylistStore::loadLocalSongIcon(cacheBase, *source);
    co_await std::move(loading);
}

MyAudioIconCtrl_c::MyAudioIconCtrl_c(MyAudioPlayer_c *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_isLoading(player->isLoading())
{
    m_loadingDelay.setSingleShot(true);
    m_loadingDelay.setInterval(loadingDelayMs);
    connect(&m_loadingDelay, &QTimer::timeout, this, [this] {
        if (m_player && m_player->isLoading() != m_isLoading) {
            m_isLoading = m_player->isLoading();
            emit isLoadingChanged();
        }
    });
    // Each change restarts the single-shot timer, and the value is compared only when it fires, so
    // a short flip there and back emits nothing.
    connect(player, &MyAudioPlayer_c::isLoadingChanged, &m_loadingDelay, qOverload<>(&QTimer::start));
    connect(player, &MyAudioPlayer_c::stateChanged, this, [this] {
        if (m_player)
            ctrlAnimation(m_player->state());
    });
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setRotation(v.toDouble()); });
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setWave(v.toDouble()); });
    connect(&m_turn, &QVariantAnimation::finished, this, [this] {
        if (m_turnNow >= 1.0)
            setRotation(0);   // a full turn is upright too
    });
    // No follow() is needed here: no view is seen yet, and the first setViewSeen calls it.
    m_playing = player->state() == MyAudioState_e::Play;
}

bool MyAudioIconCtrl_c::animating() const
{
    return m_turn.state() == QAbstractAnimation::Running || m_pulse.state() == QAbstractAnimation::Running;
}

void MyAudioIconCtrl_c::setViewSeen(QObject *view, bool seen)
{
    // Repeated reports are dropped, which keeps one destroyed connection per view and leaves
    // running animations undisturbed.
    if (!view || seen == m_seen.contains(view))
        return;
    if (seen) {
        m_seen.insert(view);
        connect(view, &QObject::destroyed, this, [this, view] {
            m_seen.remove(view);
            follow();
        });
    } else {
        m_seen.remove(view);
        // Without this, a view hidden and shown again would collect a further connection each
        // time.
        disconnect(view, &QObject::destroyed, this, nullptr);
    }
    follow();
}

void MyAudioIconCtrl_c::ctrlAnimation(MyAudioState_e state)
{
    const bool playing = state == MyAudioState_e::Play;
    // Changes between two states that are not Play stop here, so a settling icon does not start
    // its bounce again.
    if (playing == m_playing)
        return;
    m_playing = playing;
    follow();
}

void MyAudioIconCtrl_c::follow()
{
    const bool seen = !m_seen.isEmpty();
    if (m_playing && seen) {
        // Repeat from where they stand.
        m_turn.stop();
        m_turn.setEasingCurve(QEasingCurve::Linear);
        m_turn.setStartValue(m_turnNow);
        // From 0.75 the value runs to 1.75, which setRotation wraps back to 0.75, so the loop
        // restarts without a jump.
        m_turn.setEndValue(m_turnNow + 1.0);
        m_turn.setDuration(turnMs);
        m_turn.setLoopCount(-1);
        m_pulse.stop();
        m_pulse.setEasingCurve(QEasingCurve::Linear);
        m_pulse.setStartValue(0.0);
        m_pulse.setEndValue(1.0);
        m_pulse.setDuration(pulseMs);
        m_pulse.setLoopCount(-1);
        m_turn.start();
        m_pulse.start();
        m_pulse.setCurrentTime(int(m_waveNow * pulseMs));
        return;
    }
    const double turn = std::fmod(m_turnNow, 1.0);
    const double target = settleTarget(turn);
    m_turn.stop();
    m_pulse.stop();
    // The animations are stopped by now, so setRotation and setWave publish the 0 whatever the
    // step size.
    if (!seen || (turn == 0 && m_waveNow == 0)) {   // unseen, or at rest already
        setRotation(0);
        setWave(0);
        return;
    }
    m_turn.setEasingCurve(QEasingCurve::OutBounce);
    m_turn.setStartValue(turn);
    m_turn.setEndValue(target);
    m_turn.setDuration(settleMs);
    m_turn.setLoopCount(1);
    m_pulse.setEasingCurve(QEasingCurve::InOutCubic);
    m_pulse.setStartValue(m_waveNow);
    m_pulse.setEndValue(0.0);
    m_pulse.setDuration(waveSettleMs);
    m_pulse.setLoopCount(1);
    m_turn.start();
    m_pulse.start();
}

void MyAudioIconCtrl_c::setRotation(double turn)
{
    if (turn > 1.0)
        turn = std::fmod(turn, 1.0);
    m_turnNow = turn;
    // Steps under turnStep are held back while turning, to spare listeners; rest positions are
    // exempt, or the icon could stay slightly tilted.
    const bool rest = turn == 0 || turn == 1.0 || m_turn.state() != QAbstractAnimation::Running;
    if (turn == m_rotation || (!rest && std::abs(turn - m_rotation) < turnStep))
        return;
    m_rotation = turn;
    emit rotationChanged();
}

void MyAudioIconCtrl_c::setWave(double wave)
{
    m_waveNow = wave;
    const bool rest = wave == 0 || m_pulse.state() != QAbstractAnimation::Running;
    if (wave == m_wave || (!rest && std::abs(wave - m_wave) < waveStep))
        return;
    m_wave = wave;
    emit waveChanged();
}

int MyAudioIconCtrl_c::tapActionFor(int chosenCode, bool hasOnTap, bool longPress) const
{
    // Any code other than PlayOrPause counts as ToMusicWarp, so an unknown number is never cast to
    // the enum.
    const auto chosen = chosenCode == int(MyAudioIconClickEvent_e::PlayOrPause) ? MyAudioIconClickEvent_e::PlayOrPause
                                                                                  : MyAudioIconClickEvent_e::ToMusicWarp;
    return int(tapAction(chosen, hasOnTap, longPress));
}

bool MyAudioIconCtrl_c::canBuildVideoIconNow(const QString &cover) const
{
    // Reads the frame rate at the moment of the call; without a player the answer is false.
    return m_player && canBuildVideoIcon(MyAudioPlayer_c::audioUseLib, m_player->fps(), cover);
}
