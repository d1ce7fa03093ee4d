#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AudioStore;
class MyAudioPlayer_c;
class SettingStore;

// The now-playing page's more panel (MoreBtnWarp.qml): the texts it shows and what its buttons
// do. It keeps no state of its own: every value is read from the player, the audio store and the
// settings store, which clamp, apply and store what the buttons ask (volume 0…1, speed 0.25…3,
// pitch 0.5 or more, step 0 or more).
//
// Texts (each "" while its source is absent):
//   factsFormat    FORMAT, three blanks, the sample rate, and " -> " with the output rate when the
//                  audio store sets one ("FLAC   44100 -> 96000")
//   factsChannels  count ":" LAYOUT "/" OUTPUT LAYOUT, three blanks, and the bitrate ÷ 1024 with one
//                  decimal and " Kbps" once the engine reports it ("2:STEREO/STEREO   320.0 Kbps")
//                  The facts show only while the engine's audio parameters carry a format.
//   trackText      "分轨 " id (first four characters) "." title (first four, "[无]" without) "/"
//                  the number of audio tracks; "" without a selected audio track
//   deviceText     "输出设备 " and the device name's first six characters
//
// Seeking by the forward/rewind step (trunc(step × 1000) ms): back never goes before 0; forward
// never lands later than 5 s before the end, and never moves backwards: near the end it goes to
// the later of the current position and 5 s before the end (so 3 s before the end it stays).
//
// Track and device rows exist only with libmpv (isLibmpv); the pitch button likewise.
class MoreBtnWarpCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLibmpv READ isLibmpv CONSTANT)
    Q_PROPERTY(bool hasFacts READ hasFacts NOTIFY changed)
    Q_PROPERTY(QString factsFormat READ factsFormat NOTIFY changed)
    Q_PROPERTY(QString factsChannels READ factsChannels NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(QString pitchText READ pitchText NOTIFY changed)
    Q_PROPERTY(double step READ step NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(bool wakelock READ wakelock NOTIFY changed)
    Q_PROPERTY(QString trackText READ trackText NOTIFY changed)
    Q_PROPERTY(QVariantList trackRows READ trackRows NOTIFY changed)
    Q_PROPERTY(QString deviceText READ deviceText NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)

public:
    static constexpr qint64 endGuardMs = 5000;
    static constexpr double defaultStep = 5.0;

    // Reads the stores the program registered (tests register theirs first).
    explicit MoreBtnWarpCtrl(QObject *parent = nullptr);

    // ---- the rules, without stores
    // params: the engine's audio parameters (a map: format, samplerate, channels, channel-count,
    // hr-channels as the output's layout); outputRate 0 = unchanged.
    static QString factsFormatOf(const QVariant &params, qint64 outputRate);
    static QString factsChannelsOf(const QVariant &params, std::optional<double> bitrateBps);
    static qint64 stepMsOf(double stepSeconds);
    static qint64 backTargetMs(qint64 currentMs, double stepSeconds);
    static qint64 forwardTargetMs(qint64 currentMs, qint64 durationMs, double stepSeconds);
    // tracks: the engine's track list (maps with type, id, title, lang, selected).
    static QString trackTextOf(const QVariant &tracks);
    // One row per audio track in list order: {id, title, infoCross, current}.
    static QVariantList trackRowsOf(const QVariant &tracks);
    static QString deviceTextOf(const QVariant &device);
    // One row per device: {title, infoCross, value} (value and title: the name).
    static QVariantList deviceRowsOf(const QVariant &devices);

    // ---- what the panel shows
    bool isLibmpv() const;
    bool hasFacts() const;
    QString factsFormat() const;
    QString factsChannels() const;
    double volume() const;
    QString volumeText() const;
    QString speedText() const;
    QString pitchText() const;
    double step() const;
    QString stepText() const;
    bool wakelock() const;
    QString trackText() const;
    QVariantList trackRows() const;
    QString deviceText() const;
    QString deviceName() const;
    QVariantList deviceRows() const;

    // ---- what the buttons do (not waited for)
    // Mute at any volume above 0; at 0 back to the volume remembered at muting.
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void shiftVolume(double delta);
    Q_INVOKABLE void setVolume(double volume01);
    Q_INVOKABLE void shiftSpeed(double delta);
    Q_INVOKABLE void setSpeed(double speed);
    Q_INVOKABLE void shiftPitch(double delta);
    Q_INVOKABLE void setPitch(double pitch);
    Q_INVOKABLE void shiftStep(double delta);
    // A number sets the step; anything else (the reset button) sets 5.
    Q_INVOKABLE void setStep(const QVariant &seconds);
    Q_INVOKABLE void seekBack();
    Q_INVOKABLE void seekForward();
    // Keep-screen-on: switches it and reads it back.
    Q_INVOKABLE void toggleWakelock();
    // Reads keep-screen-on again from the system (when the button is first built).
    Q_INVOKABLE void flushWakelock();
    Q_INVOKABLE void chooseTrack(const QVariant &id);
    Q_INVOKABLE void chooseDevice(const QString &name);

signals:
    void changed();

private:
    QPointer<MyAudioPlayer_c> m_player;
    QPointer<AudioStore> m_audio;
    QPointer<SettingStore> m_setting;
};
