#pragma once

#include "MyHotKeyActions.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDBusConnection;

// What MPRIS clients are told about playback.
enum class MyMprisStatus_e { Stopped, Playing, Paused };

// The song MPRIS clients are shown (Metadata). trackId is a D-Bus object path, new for every song;
// artUrl is a file:// address of a cover on disk or an http(s) address that needs no header, or
// empty.
struct MyMprisTrack_c {
    QString trackId;
    QString title;
    QStringList artists;
    QString album;
    qint64 lengthUs = 0;
    QString artUrl;
    bool operator==(const MyMprisTrack_c &) const = default;
    QVariantMap toMetadata() const;   // empty without a trackId (no song)
};

// The MPRIS2 player "org.mpris.MediaPlayer2.tesselo" (lowercase, as desktop players name theirs:
// "playerctl -p tesselo") at /org/mpris/MediaPlayer2: how Linux desktops (GNOME, KDE) and clients
// such as playerctl hand media keys to a player and show the playing song. Its six transport
// methods become the program's media actions, Quit becomes quitRequested; it offers no track list.
// The program tells it the player's status, volume, loop status, shuffle, the song (Metadata),
// whether it can seek and how to read the position; a client's changes of volume, loop status and
// shuffle and its seeks come back as requests, which take effect when the program acts on them.
// Every change is announced with PropertiesChanged (QtDBus sends none for adaptor properties).
//
// Seeking (only while CanSeek: a song with a duration is loaded):
//   Seek(offset)            to position + offset; before 0: the start; past the song's end: the
//                           next song (Next)
//   SetPosition(id, pos)    to pos when id is the current trackid and 0 <= pos <= length; a stale
//                           trackid or a position outside the song changes nothing
// The program reports every seek it makes, the clients' and its own, with seeked() (Seeked).
class MyMprisService : public QObject {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.tesselo");
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    // The installed desktop entry, "tesselo.desktop", without its suffix.
    static inline const QString desktopEntry = QStringLiteral("tesselo");

    explicit MyMprisService(MyHotKeyActions *actions, QObject *parent = nullptr);
    ~MyMprisService() override;

    // Exports the object and takes the service name on the session bus; false with the reason
    // in `why` when there is no session bus or the name is taken.
    bool registerOnSessionBus(QString *why);
    void unregister();
    bool isRegistered() const { return m_registered; }

    MyMprisStatus_e playbackStatus() const { return m_status; }
    // Changes the status and tells the clients (PropertiesChanged).
    void setPlaybackStatus(MyMprisStatus_e status);

    // The player's volume, 0..1; a change is told to the clients (PropertiesChanged).
    double volume01() const { return m_volume01; }
    void setVolume01(double volume01);
    // A client set Volume: the value clamped to 0..1 (a negative one is 0). The volume itself
    // changes only when the program calls setVolume01.
    void requestVolume01(double volume01);

    // "None", "Track" or "Playlist"; a change is told to the clients.
    QString loopStatus() const { return m_loopStatus; }
    void setLoopStatus(const QString &status);
    bool shuffle() const { return m_shuffle; }
    void setShuffle(bool on);

    // Reads the player's position in milliseconds when a client asks for Position (clients read
    // it on demand; it is never announced). Without a reader the position is 0.
    void setPositionReader(std::function<qint64()> positionMs) { m_positionMs = std::move(positionMs); }
    qint64 positionUs() const { return m_positionMs ? m_positionMs() * 1000 : 0; }

    MyHotKeyActions *actions() const { return m_actions; }

    const MyMprisTrack_c &track() const { return m_track; }
    // Changes the song shown and tells the clients.
    void setTrack(const MyMprisTrack_c &track);
    bool canSeek() const { return m_canSeek; }
    void setCanSeek(bool on);
    // The program moved the position (any seek, its own too): Seeked for the clients.
    void seeked(qint64 positionUs);

    // A client's Seek and SetPosition, as described above.
    void requestSeek(qint64 offsetUs);
    void requestSetPosition(const QString &trackId, qint64 positionUs);

signals:
    // A client asked to move to this position (within the song).
    void seekRequested(qint64 positionUs);
    void volumeRequested(double volume01);
    // A client set LoopStatus ("None", "Track" or "Playlist") or Shuffle.
    void loopStatusRequested(const QString &status);
    void shuffleRequested(bool on);
    // A client called Quit.
    void quitRequested();

private:
    void announce(const QString &property, const QVariant &value);

    MyHotKeyActions *m_actions;
    MyMprisStatus_e m_status = MyMprisStatus_e::Stopped;
    double m_volume01 = 1.0;
    QString m_loopStatus = QStringLiteral("Playlist");
    bool m_shuffle = false;
    std::function<qint64()> m_positionMs;
    bool m_registered = false;
    MyMprisTrack_c m_track;
    bool m_canSeek = false;
};

// org.mpris.MediaPlayer2
class MyMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

public:
    explicit MyMprisRootAdaptor(MyMprisService *service);

    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const { return QStringLiteral("Tesselo"); }
    QString desktopEntry() const { return MyMprisService::desktopEntry; }
    QStringList none() const { return {}; }

public slots:
    void Raise();
    // Ends the program as the close button's quit does.
    void Quit();

private:
    MyMprisService *m_service;
};

// org.mpris.MediaPlayer2.Player
class MyMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit MyMprisPlayerAdaptor(MyMprisService *service);

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    // Only the normal rate exists (MinimumRate = MaximumRate = 1): other values have no effect.
    void setRate(double) {}
    QVariantMap metadata() const { return m_service->track().toMetadata(); }
    double volume() const { return m_service->volume01(); }
    void setVolume(double volume01) { m_service->requestVolume01(volume01); }
    QString loopStatus() const { return m_service->loopStatus(); }
    void setLoopStatus(const QString &status);
    bool shuffle() const { return m_service->shuffle(); }
    void setShuffle(bool on) { emit m_service->shuffleRequested(on); }
    qlonglong position() const { return m_service->positionUs(); }
    bool yes() const { return true; }
    bool no() const { return false; }
    bool canSeek() const { return m_service->canSeek(); }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offsetUs) { m_service->requestSeek(offsetUs); }
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs)
    {
        m_service->requestSetPosition(trackId.path(), positionUs);
    }
    // No URI scheme is supported: this does nothing.
    void OpenUri(const QString &) {}

signals:
    void Seeked(qlonglong position);

private:
    MyMprisService *m_service;
};
