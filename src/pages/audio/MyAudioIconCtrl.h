#pragma once

#include "MyPlayerTypes.h"
#include "MySrc.h"
#include "SettingStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>

class MyAudioPlayer_c;

// The state shared by every cover icon (AudioIcon): the turn of the cover, the wave ring, the
// loading indicator, and the rules of the icon as pure functions.
//
// Still when idle: the cover turns (one turn in 15 s) and the wave pulses (one pulse in 5 s) only
// while the player plays and at least one icon is seen (visible in a window that is not
// minimised); otherwise no animation runs and nothing ticks. Leaving Play, the cover comes to rest
// upright in 2 s with a bounce: forward to a full turn from beyond half a turn, back to 0 from
// below it; the wave falls back to 0 in 650 ms. An unseen icon rests at once.
//
// Views follow in steps: the turn by a degree (24 redraws a second at one turn in 15 s), the
// wave by a hundredth (20 a second), rather than at every tick of the animation timer.
//
// Loading: isLoading follows the player's 700 ms after the player's last change, so a load
// shorter than 700 ms shows nothing.
class MyAudioIconCtrl_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(double wave READ wave NOTIFY waveChanged)

public:
    enum class Shape { Circle, Rectangle };
    Q_ENUM(Shape)
    // What a tap (or a long press) does.
    enum class Tap { RunOnTap, PlayOrPause, ToMusicWarp };
    Q_ENUM(Tap)

    static constexpr int loadingDelayMs = 700;
    static constexpr int turnMs = 15000;
    static constexpr int pulseMs = 5000;
    static constexpr int settleMs = 2000;
    static constexpr int waveSettleMs = 650;
    static constexpr double turnStep = 1.0 / 360;
    static constexpr double waveStep = 0.01;

    // Where a turn at `turn` (0..1) comes to rest: 1 above half a turn, else 0.
    static double settleTarget(double turn);
    // A rectangle never turns or waves.
    Q_INVOKABLE static bool turns(Shape shape, bool rotateSetting) { return shape == Shape::Circle && rotateSetting; }
    Q_INVOKABLE static bool waves(Shape shape, bool waveSetting) { return shape == Shape::Circle && waveSetting; }
    // A tap runs onTap when given, else the chosen action; a long press always runs the other one.
    static Tap tapAction(MyAudioIconClickEvent_e chosen, bool hasOnTap, bool longPress);
    // The engine's picture instead of the cover: libmpv, a still picture in the file (0 < fps <= 1)
    // and no cover of the song's own.
    static bool canBuildVideoIcon(MyAudioBaseLib_e engine, double fps, const QString &cover);
    // The embedded cover of a local source goes to the image cache (on a worker); other kinds:
    // nothing.
    static QCoro::Task<> tryLoadIcon(std::optional<SongAudioSrc_c> source, QString cacheBase);

    explicit MyAudioIconCtrl_c(MyAudioPlayer_c *player, QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    double rotation() const { return m_rotation; }
    double wave() const { return m_wave; }
    // Whether the turn or the wave animation runs (ticks).
    bool animating() const;

    // An icon is seen or not (a destroyed view counts as unseen).
    Q_INVOKABLE void setViewSeen(QObject *view, bool seen);
    // Starts or stops the animations for a player state.
    void ctrlAnimation(MyAudioState_e state);

    // QML: what a tap (longPress false) or a long press does; 0 run onTap, 1 play/pause, 2 open
    // the now-playing page.
    Q_INVOKABLE int tapActionFor(int chosenCode, bool hasOnTap, bool longPress) const;
    Q_INVOKABLE bool canBuildVideoIconNow(const QString &cover) const;

signals:
    void isLoadingChanged();
    void rotationChanged();
    void waveChanged();

private:
    void follow();
    void setRotation(double turn);
    void setWave(double wave);

    QPointer<MyAudioPlayer_c> m_player;
    QSet<QObject *> m_seen;
    QTimer m_loadingDelay;
    bool m_isLoading = false;
    double m_rotation = 0;   // as views show it
    double m_wave = 0;
    double m_turnNow = 0;    // where the animations stand
    double m_waveNow = 0;
    QVariantAnimation m_turn;
    QVariantAnimation m_pulse;
    bool m_playing = false;
};
