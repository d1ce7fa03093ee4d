#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// One media as an engine opens it: an address (a file URI, a data URI or a network address),
// the HTTP headers that go with exactly that address, and whether it is a file on this machine.
// Only local media may let the demuxer open further local files (playlists naming segments).
struct MyEngineMedia_c {
    QString address;
    QHash<QString, QString> headers;
    bool isLocal = false;
    // The sound of a music video: opened beside `address` (which then carries the picture).
    QString externalAudio;
};

// The engine under the player facade. Exactly one engine object exists per player; only it
// touches its native handle. All calls and all signals happen on the GUI thread.
//
// Events describe the media of the latest open() only: an engine drops what it learns about an
// older load (its generation), so a late end-of-file of the previous song never completes the
// new one.
class MyAudioEngine_i : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~MyAudioEngine_i() override = default;

    // Opens a media paused at its start; false when the engine refused it at once.
    virtual QCoro::Task<bool> open(MyEngineMedia_c media) = 0;
    // Opens a media that starts playing by itself as soon as it has loaded, at the volume set
    // before, so its first sound does not wait for a round trip to this thread; false as open().
    // Engines that cannot start a media so open it paused (the caller's play() starts it).
    virtual QCoro::Task<bool> openPlaying(MyEngineMedia_c media) { return open(std::move(media)); }
    // Starts a local media playing before the program is up (a file handed to a new process);
    // a later open() of the same address takes it over without loading it again. False when
    // the engine cannot.
    virtual bool startEarly(MyEngineMedia_c media)
    {
        Q_UNUSED(media);
        return false;
    }
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    // Ends playback of the media. libmpv keeps the media loaded and paused; the second engine
    // rewinds it.
    virtual QCoro::Task<> stop() = 0;
    // The same right before a new media is opened (a song change): an engine whose load ends the
    // current media itself may leave it to a load that comes before control returns to the
    // event loop, and stops it then otherwise.
    virtual QCoro::Task<> stopBeforeOpen() { return stop(); }
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> setVolume(double volume01) = 0;
    // Playback rate and pitch factor; pitchCorrection keeps the pitch when only the rate changes.
    virtual QCoro::Task<> setRatePitch(double rate, double pitch, bool pitchCorrection) = 0;
    // The user's audio filters (the equaliser), composed with the engine's own tempo filter.
    virtual QCoro::Task<> setUserAudioFilters(QString filters) { Q_UNUSED(filters); co_return; }
    // True when play() would start sound at once (the media is open and not buffering).
    virtual bool isReadyPlay() const = 0;
    // Whether the engine reports stopped apart from paused (the second engine). Engines that do
    // not (libmpv) are read by position: not playing at 0 ms is a stop.
    virtual bool reportsStop() const { return false; }

    // Passthrough of engine properties and commands; engines without them ignore the call.
    virtual QCoro::Task<> setProperty(QString name, QString value)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        co_return;
    }
    virtual std::optional<int> command(const QString &text)
    {
        Q_UNUSED(text);
        return std::nullopt;
    }

    // The list of audio outputs (audioDevicesChanged) is followed from the first call on, for
    // the views that show it. Keeping it current costs libmpv a probe of every output driver
    // each time a stream of the sound server changes state, which would hold up every pause and
    // song change of a program that never shows the list.
    virtual void watchAudioDevices() {}

    // Releases the native handle; the engine is inert afterwards.
    virtual void dispose() = 0;

signals:
    // The engine plays (true) or holds (false).
    void playingChanged(bool playing);
    // The media played to its end (once per open).
    void completed();
    // The engine reports that it stopped (only engines with a stopped state distinct from
    // paused send this; libmpv's stop keeps the media paused).
    void stopped();
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // The media is being opened or the engine waits for data.
    void bufferingChanged(bool buffering);
    // How far the media is buffered, as a position.
    void bufferedChanged(qint64 bufferedPositionMs);
    void volumeChanged(double volume01);
    void audioBitrateChanged(double bitsPerSecond);
    void audioParamsChanged(const QVariant &params);
    void audioDeviceChanged(const QVariant &device);
    void audioDevicesChanged(const QVariant &devices);
    void tracksChanged(const QVariant &tracks);
    // Every engine log message.
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    // The media cannot be played (once per open).
    void errorOccurred(const QString &text);
};
