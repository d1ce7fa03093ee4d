/*
 * Turns the state of the player, the audio store and the settings store into texts and row lists
 * for a QML panel, and passes the panel's button presses back to them. The constructor picks up
 * the stores that are registered and funnels their signals into one changed signal, on which the
 * panel reads its values again. Getters fetch the current raw value and hand it to static rule
 * functions, which need no store and so can be called alone. Button methods start a player or
 * settings task through myDetach and return at once, so a new value shows when the next changed
 * signal arrives, not on return.
 */
#include "MoreBtnWarpCtrl.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyLogger.h"
#include "MyTask.h"
#include "SettingStore.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MoreBtnWarp"));
    return logger;
}

// A missing key, an invalid value and a null value all give an empty text, so callers need just
// one isEmpty() test.
QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The engine's audio tracks, in list order.
QVariantList audioTracks(const QVariant &tracks)
{
    QVariantList out;
    for (const QVariant &t : tracks.toList()) {
        // An entry that is no map turns into an empty one here, has no "audio" type and is
        // dropped.
        const QVariantMap m = t.toMap();
        if (m.value(QStringLiteral("type")).toString() == QLatin1String("audio"))
            out << m;
    }
    return out;
}

// The first track marked as selected wins; the optional keeps "none selected" apart from a track
// with an empty id.
std::optional<QVariantMap> selectedTrack(const QVariantList &audio)
{
    for (const QVariant &t : audio) {
        const QVariantMap m = t.toMap();
        if (m.value(QStringLiteral("selected")).toBool())
            return m;
    }
    return std::nullopt;
}

QString orNone(const QString &text) { return text.isEmpty() ? QStringLiteral("[无]") : text; }

} // namespace

MoreBtnWarpCtrl::MoreBtnWarpCtrl(QObject *parent) : QObject(parent)
{
    // Each store is tested before it is fetched. One that is not registered leaves its pointer
    // null, and the getters and buttons then use a fallback or do nothing.
    if (MyStoreRegistry::has<AudioStore>()) {
        m_audio = GlobalStore::audio_s();
        m_player = m_audio->player();
        connect(m_audio, &MyStore::updated, this, &MoreBtnWarpCtrl::changed);
    }
    if (m_player) {
        // The braced list needs one common type, so a signal can join this loop just when its
        // signature matches the others; one with other parameters needs its own connect.
        for (auto signal : {&MyAudioPlayer_c::volumeChanged, &MyAudioPlayer_c::speedChanged,
                            &MyAudioPlayer_c::pitchChanged, &MyAudioPlayer_c::bitrateChanged,
                            &MyAudioPlayer_c::audioParamsChanged, &MyAudioPlayer_c::audioDeviceChanged,
                            &MyAudioPlayer_c::audioDevicesChanged, &MyAudioPlayer_c::tracksChanged})
            connect(m_player, signal, this, &MoreBtnWarpCtrl::changed);
    }
    if (MyStoreRegistry::has<SettingStore>()) {
        m_setting = GlobalStore::setting_s();
        connect(m_setting, &MyStore::updated, this, &MoreBtnWarpCtrl::changed);
    }
}

// ---- rules -------------------------------------------------------------------------------------

QString MoreBtnWarpCtrl::factsFormatOf(const QVariant &params, qint64 outputRate)
{
    const QVariantMap m = params.toMap();
    const QString format = textOf(m, "format");
    if (format.isEmpty())
        return {};
    QString out = format.toUpper() + QStringLiteral("   ") + textOf(m, "samplerate");
    // An output rate of 0 leaves the arrow out, so the text ends with the source's rate.
    if (outputRate >= 1)
        out += QStringLiteral(" -> ") + QString::number(outputRate);
    return out;
}

QString MoreBtnWarpCtrl::factsChannelsOf(const QVariant &params, std::optional<double> bitrateBps)
{
    const QVariantMap m = params.toMap();
    if (textOf(m, "format").isEmpty())
        return {};
    QString out = textOf(m, "channel-count") + u':' + textOf(m, "channels").toUpper() + u'/'
                  + textOf(m, "hr-channels").toUpper() + QStringLiteral("   ");
    // The divisor is 1024, not 1000: 327680 gives "320.0 Kbps" and 320000 gives "312.5 Kbps".
    // Without a finite bitrate the text ends after the three blanks.
    if (bitrateBps && std::isfinite(*bitrateBps))
        out += QString::number(*bitrateBps / 1024, 'f', 1) + QStringLiteral(" Kbps");
    return out;
}

qint64 MoreBtnWarpCtrl::stepMsOf(double stepSeconds)
{
    // Casting NaN or an infinity to an integer is undefined, so these are caught first. Zero and
    // negative steps also give 0, which keeps back from seeking forward and forward from seeking
    // back.
    if (!std::isfinite(stepSeconds) || stepSeconds <= 0)
        return 0;
    return qint64(std::trunc(stepSeconds * 1000));
}

qint64 MoreBtnWarpCtrl::backTargetMs(qint64 currentMs, double stepSeconds)
{
    // From 3000 ms with a step of 5 s the difference is -2000, so the target is 0. The explicit
    // template argument is needed because the literal 0 is an int.
    return std::max<qint64>(currentMs - stepMsOf(stepSeconds), 0);
}

qint64 MoreBtnWarpCtrl::forwardTargetMs(qint64 currentMs, qint64 durationMs, double stepSeconds)
{
    const qint64 target = currentMs + stepMsOf(stepSeconds);
    // With a duration of 200000 and a position of 100000, a 5 s step gives 105000, which leaves
    // more than the guard and is used as it is.
    if (durationMs - target >= endGuardMs)
        return target;
    // With a duration of 200000, 192000 plus 5 s would leave 3000 ms, so the target becomes
    // 195000; from 198000 it stays at 198000. A duration of 0 also ends here and keeps the current
    // position.
    return std::max(currentMs, durationMs - endGuardMs);
}

QString MoreBtnWarpCtrl::trackTextOf(const QVariant &tracks)
{
    const QVariantList audio = audioTracks(tracks);
    const std::optional<QVariantMap> current = selectedTrack(audio);
    if (!current)
        return {};
    // Id "1" with title "Main theme" among three audio tracks gives "分轨 1.Main/3". The count
    // leaves out video and subtitle tracks, as audioTracks has dropped them.
    return QStringLiteral("分轨 ") + textOf(*current, "id").left(4) + u'.' + orNone(textOf(*current, "title").left(4))
           + u'/' + QString::number(audio.size());
}

QVariantList MoreBtnWarpCtrl::trackRowsOf(const QVariant &tracks)
{
    const QVariantList audio = audioTracks(tracks);
    const std::optional<QVariantMap> current = selectedTrack(audio);
    // The current row is found by comparing ids, not the selected flag, so a second track flagged
    // as selected is not marked unless it shares the id.
    const QString currentId = current ? textOf(*current, "id") : QString();
    QVariantList rows;
    for (const QVariant &t : audio) {
        const QVariantMap m = t.toMap();
        const QString id = textOf(m, "id");
        // The has_value() test below matters for rows without an id: with nothing selected
        // currentId is empty too, and the two would match.
        rows << QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("title"), id + QStringLiteral(": ") + orNone(textOf(m, "title"))},
                            {QStringLiteral("infoCross"), orNone(textOf(m, "lang"))},
                            {QStringLiteral("current"), current.has_value() && id == currentId}};
    }
    return rows;
}

QString MoreBtnWarpCtrl::deviceTextOf(const QVariant &device)
{
    if (!device.isValid() || device.isNull())
        return {};
    return QStringLiteral("输出设备 ") + device.toString().left(6);
}

QVariantList MoreBtnWarpCtrl::deviceRowsOf(const QVariant &devices)
{
    QVariantList rows;
    for (const QVariant &d : devices.toList()) {
        const QVariantMap m = d.toMap();
        const QString name = textOf(m, "name");
        rows << QVariantMap{{QStringLiteral("title"), name},
                            {QStringLiteral("infoCross"), textOf(m, "description")},
                            {QStringLiteral("value"), name}};
    }
    return rows;
}

// ---- what the panel shows ----------------------------------------------------------------------

bool MoreBtnWarpCtrl::isLibmpv() const { return MyAudioPlayer_c::audioUseLib == MyAudioBaseLib_e::Libmpv; }

// Relies on factsFormatOf returning an empty text exactly when the parameters carry no format.
bool MoreBtnWarpCtrl::hasFacts() const { return !factsFormat().isEmpty(); }

QString MoreBtnWarpCtrl::factsFormat() const
{
    // Without the audio store the output rate counts as 0, which shows the source's rate alone.
    return m_player ? factsFormatOf(m_player->audioParams(), m_audio ? m_audio->audioSamplerate() : 0) : QString();
}

QString MoreBtnWarpCtrl::factsChannels() const
{
    return m_player ? factsChannelsOf(m_player->audioParams(), m_player->bitrate()) : QString();
}

double MoreBtnWarpCtrl::volume() const { return m_player ? m_player->volume01() : 0; }

// Rounded to a whole percentage without a sign: 0.456 gives "46".
QString MoreBtnWarpCtrl::volumeText() const { return QString::number(volume() * 100, 'f', 0); }

// Speed and pitch read as "1.00" while there is no player, the neutral factor, whereas volume
// falls back to 0.
QString MoreBtnWarpCtrl::speedText() const { return QString::number(m_player ? m_player->speed() : 1, 'f', 2); }

QString MoreBtnWarpCtrl::pitchText() const { return QString::number(m_player ? m_player->pitch() : 1, 'f', 2); }

double MoreBtnWarpCtrl::step() const { return m_audio ? m_audio->forwordRewindStep() : defaultStep; }

QString MoreBtnWarpCtrl::stepText() const { return QString::number(step(), 'f', 1); }

bool MoreBtnWarpCtrl::wakelock() const { return m_setting && m_setting->isWakelock(); }

QString MoreBtnWarpCtrl::trackText() const { return m_player ? trackTextOf(m_player->tracks()) : QString(); }

QVariantList MoreBtnWarpCtrl::trackRows() const { return m_player ? trackRowsOf(m_player->tracks()) : QVariantList(); }

QString MoreBtnWarpCtrl::deviceText() const { return m_player ? deviceTextOf(m_player->audioDevice()) : QString(); }

QString MoreBtnWarpCtrl::deviceName() const
{
    return m_player && !m_player->audioDevice().isNull() ? m_player->audioDevice().toString() : QString();
}

QVariantList MoreBtnWarpCtrl::deviceRows() const
{
    return m_player ? deviceRowsOf(m_player->audioDevices()) : QVariantList();
}

// ---- buttons -----------------------------------------------------------------------------------

void MoreBtnWarpCtrl::toggleMute()
{
    if (!m_player)
        return;
    // The volume itself serves as the mute flag, so a volume brought to 0 by other means takes the
    // resume branch as well.
    if (m_player->volume01() == 0)
        myDetach(m_player->resumeVolume(), QStringLiteral("resumeVolume"), mylog());
    else
        myDetach(m_player->muteVolume(), QStringLiteral("muteVolume"), mylog());
}

void MoreBtnWarpCtrl::shiftVolume(double delta)
{
    if (m_player)
        myDetach(m_player->shiftVolume(delta), QStringLiteral("shiftVolume"), mylog());
}

void MoreBtnWarpCtrl::setVolume(double volume01)
{
    if (m_player)
        myDetach(m_player->setVolume(volume01), QStringLiteral("setVolume"), mylog());
}

void MoreBtnWarpCtrl::shiftSpeed(double delta)
{
    if (m_player)
        myDetach(m_player->shiftSpeed(delta), QStringLiteral("shiftSpeed"), mylog());
}

void MoreBtnWarpCtrl::setSpeed(double speed)
{
    if (m_player)
        myDetach(m_player->setSpeed(speed), QStringLiteral("setSpeed"), mylog());
}

void MoreBtnWarpCtrl::shiftPitch(double delta)
{
    // The sum is formed here from the current pitch and goes through setPitch; volume and speed
    // hand their delta to the player instead.
    if (m_player)
        setPitch(m_player->pitch() + delta);
}

void MoreBtnWarpCtrl::setPitch(double pitch)
{
    if (m_player)
        myDetach(m_player->setPitch(pitch), QStringLiteral("setPitch"), mylog());
}

void MoreBtnWarpCtrl::shiftStep(double delta)
{
    // Whole tenths: repeated ±0.1 steps never drift into texts like 5.300000000000001.
    if (m_audio)
        m_audio->setForwordRewindStep(std::round((step() + delta) * 1000) / 1000);
}

void MoreBtnWarpCtrl::setStep(const QVariant &seconds)
{
    if (!m_audio)
        return;
    // A text that parses as a number counts as one, so "7.5" sets 7.5. The separate null test
    // below is needed because a null variant can still have a number type and convert to 0 with ok
    // true.
    bool ok = false;
    const double v = seconds.toDouble(&ok);
    m_audio->setForwordRewindStep(ok && !seconds.isNull() ? v : defaultStep);
}

void MoreBtnWarpCtrl::seekBack()
{
    // Position and step are read at the moment of the press, so a changed step applies from the
    // next seek on.
    if (m_player)
        myDetach(m_player->setCurrent(backTargetMs(m_player->currentMs(), step())), QStringLiteral("seek back"), mylog());
}

void MoreBtnWarpCtrl::seekForward()
{
    if (!m_player)
        return;
    const qint64 target = forwardTargetMs(m_player->currentMs(), m_player->durationMs(), step());
    myDetach(m_player->setCurrent(target), QStringLiteral("seek forward"), mylog());
}

void MoreBtnWarpCtrl::toggleWakelock()
{
    // The new value is the opposite of what the store holds now, not of what the panel last drew.
    if (m_setting)
        myDetach(m_setting->setWakelock(!m_setting->isWakelock()), QStringLiteral("setWakelock"), mylog());
}

void MoreBtnWarpCtrl::flushWakelock()
{
    if (m_setting)
        myDetach(m_setting->flushIsWakelock(), QStringLiteral("flushIsWakelock"), mylog());
}

void MoreBtnWarpCtrl::chooseTrack(const QVariant &id)
{
    if (m_player)
        myDetach(m_player->setAudioTrack(id.toString()), QStringLiteral("setAudioTrack"), mylog());
}

void MoreBtnWarpCtrl::chooseDevice(const QString &name)
{
    // deviceRowsOf gives an empty name to an entry without one; choosing such a row must not write
    // an empty device property.
    if (m_player && !name.isEmpty())
        myDetach(m_player->setMKPlayerProperty(QStringLiteral("audio-device"), name), QStringLiteral("audio-device"),
                 mylog());
}
