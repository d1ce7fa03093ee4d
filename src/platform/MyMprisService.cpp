/*
 * Keeps the playback state that MPRIS clients see and turns their calls into signals for the
 * program. State flows out through the setters, which store a value, skip it if unchanged and
 * announce it on the bus. Requests flow in through the two adaptors: transport methods go to
 * MyHotKeyActions::trigger(), while seeks, volume, loop and shuffle become request signals that
 * leave the stored state alone until a setter is called. Setters may run before
 * registerOnSessionBus(): the value is kept, and clients read it later through the adaptor
 * properties.
 */
#include "MyMprisService.h"

#include "MyDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString statusText(MyMprisStatus_e status)
{
    switch (status) {
    case MyMprisStatus_e::Stopped: return QStringLiteral("Stopped");
    case MyMprisStatus_e::Playing: return QStringLiteral("Playing");
    case MyMprisStatus_e::Paused: return QStringLiteral("Paused");
    }
    return {};
}

// Without an address or the user bus socket, libdbus would "autolaunch" a bus of its own for
// this X session: a daemon that no desktop listens to and that outlives the program.
bool hasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // The standard place of the user bus socket; libdbus finds it there even when the address
    // variable is not set.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

MyMprisService::MyMprisService(MyHotKeyActions *actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
{
    // The adaptors are children of the service, which deletes them. They must exist before
    // registerObject(), since ExportAdaptors exports what is attached to the object.
    new MyMprisRootAdaptor(this);
    new MyMprisPlayerAdaptor(this);
}

MyMprisService::~MyMprisService() { unregister(); }

bool MyMprisService::registerOnSessionBus(QString *why)
{
    // A repeated call succeeds without touching the bus, and why is written only on failure.
    if (m_registered)
        return true;
    if (!hasSessionBus()) {
        *why = QStringLiteral("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("cannot reach the session bus: ") + bus.lastError().message();
        return false;
    }
    // The object is exported before the name is taken, so a client that sees the name appear
    // already finds the player behind it.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        *why = QStringLiteral("cannot export %1: %2").arg(objectPath, bus.lastError().message());
        return false;
    }
    if (!bus.registerService(serviceName)) {
        *why = QStringLiteral("cannot take the name %1: %2").arg(serviceName, bus.lastError().message());
        // Undone so that a failed attempt leaves nothing exported and a later one can start
        // afresh.
        bus.unregisterObject(objectPath);
        return false;
    }
    m_registered = true;
    return true;
}

void MyMprisService::unregister()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The reverse order: the name goes first, so no client finds the name without its object.
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
    m_registered = false;
}

void MyMprisService::setPlaybackStatus(MyMprisStatus_e status)
{
    if (m_status == status)
        return;
    m_status = status;
    announce(QStringLiteral("PlaybackStatus"), statusText(status));
}

void MyMprisService::setVolume01(double volume01)
{
    // Clamped before the comparison, so going from 1.0 to 1.7 counts as no change and is not
    // announced.
    const double v = std::clamp(volume01, 0.0, 1.0);
    if (m_volume01 == v)
        return;
    m_volume01 = v;
    announce(QStringLiteral("Volume"), v);
}

void MyMprisService::setLoopStatus(const QString &status)
{
    if (m_loopStatus == status)
        return;
    m_loopStatus = status;
    announce(QStringLiteral("LoopStatus"), status);
}

void MyMprisService::setShuffle(bool on)
{
    if (m_shuffle == on)
        return;
    m_shuffle = on;
    announce(QStringLiteral("Shuffle"), on);
}

QVariantMap MyMprisTrack_c::toMetadata() const
{
    // QDBusObjectPath needs a valid path and an empty string is none, so without a song the whole
    // map stays empty.
    if (trackId.isEmpty())
        return {};
    QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
                    {QStringLiteral("xesam:title"), title},
                    {QStringLiteral("xesam:artist"), artists}};   // "as", never a plain string
    if (!album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), album);
    // An unknown length is left out, so that clients do not show a song of zero length.
    if (lengthUs > 0)
        map.insert(QStringLiteral("mpris:length"), lengthUs);
    if (!artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), artUrl);
    return map;
}

void MyMprisService::setTrack(const MyMprisTrack_c &track)
{
    if (m_track == track)
        return;
    m_track = track;
    announce(QStringLiteral("Metadata"), track.toMetadata());
}

void MyMprisService::setCanSeek(bool on)
{
    if (m_canSeek == on)
        return;
    m_canSeek = on;
    announce(QStringLiteral("CanSeek"), on);
}

// Clients work out the position themselves between reads, so a jump has to be told to them; normal
// playback is not reported here.
void MyMprisService::seeked(qint64 positionUs)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                     QStringLiteral("Seeked"));
    signal << qlonglong(positionUs);
    QDBusConnection::sessionBus().send(signal);
}

void MyMprisService::requestSeek(qint64 offsetUs)
{
    if (!m_canSeek)
        return;
    const qint64 target = positionUs() + offsetUs;
    // With a length of 200000000 and a position of 190000000, an offset of 15000000 gives
    // 205000000 and triggers Next. An offset of -195000000 gives -5000000, which becomes 0. A
    // target equal to the length is still a seek, and with length 0 there is no upper limit.
    if (m_track.lengthUs > 0 && target > m_track.lengthUs) {
        m_actions->trigger(MyMediaAction_e::Next);
        return;
    }
    emit seekRequested(std::max<qint64>(target, 0));
}

void MyMprisService::requestSetPosition(const QString &trackId, qint64 positionUs)
{
    if (!m_canSeek || trackId.isEmpty() || trackId != m_track.trackId)
        return;   // a stale trackid: the client speaks of a song no longer playing
    // Unlike requestSeek(), a position outside the song is ignored rather than clamped or turned
    // into Next.
    if (positionUs < 0 || positionUs > m_track.lengthUs)
        return;
    emit seekRequested(positionUs);
}

void MyMprisService::requestVolume01(double volume01)
{
    // NaN compares false both ways and would pass clamp unchanged.
    emit volumeRequested(volume01 > 0 ? std::min(volume01, 1.0) : 0.0);
}

void MyMprisService::announce(const QString &property, const QVariant &value)
{
    if (!m_registered)
        return;
    // QtDBus does not announce adaptor properties by itself.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed properties with their values, and the names of
    // properties sent without a value, of which there are none. The interface is fixed, so only
    // properties of the player adaptor can be announced here.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{property, value}} << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MyMprisRootAdaptor::MyMprisRootAdaptor(MyMprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

void MyMprisRootAdaptor::Raise() { MyDesktop::showWindow(); }
void MyMprisRootAdaptor::Quit() { emit m_service->quitRequested(); }

MyMprisPlayerAdaptor::MyMprisPlayerAdaptor(MyMprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString MyMprisPlayerAdaptor::playbackStatus() const { return statusText(m_service->playbackStatus()); }

// Only a request: loopStatus() keeps returning the old text until the program calls
// setLoopStatus() on the service.
void MyMprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    // Other texts are no loop status: the property stays as it is.
    if (status == QLatin1String("None") || status == QLatin1String("Track") || status == QLatin1String("Playlist"))
        emit m_service->loopStatusRequested(status);
}

void MyMprisPlayerAdaptor::Next() { m_service->actions()->trigger(MyMediaAction_e::Next); }
void MyMprisPlayerAdaptor::Previous() { m_service->actions()->trigger(MyMediaAction_e::Previous); }
void MyMprisPlayerAdaptor::Pause() { m_service->actions()->trigger(MyMediaAction_e::Pause); }
void MyMprisPlayerAdaptor::PlayPause() { m_service->actions()->trigger(MyMediaAction_e::PlayOrPause); }
void MyMprisPlayerAdaptor::Stop() { m_service->actions()->trigger(MyMediaAction_e::Stop); }
void MyMprisPlayerAdaptor::Play() { m_service->actions()->trigger(MyMediaAction_e::Play); }
