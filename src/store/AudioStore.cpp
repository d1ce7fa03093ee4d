/*
 * Keeps the audio settings, restores them from their rows in the settings table and passes them on
 * to the player and its mpv engine. The constructor fills the player's env with callbacks that
 * read this store's fields at each call, so a changed field needs no further notice there. initDo
 * reads the rows in one query and applies them through the ordinary setters, which mostly hand
 * field, row id and text to setStored and may send an engine property too. onInit installs the
 * player's hooks, which count errors, move on to the next song and start the steps that wait for
 * the first play.
 */
#include "AudioStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyMpvProperty.h"
#include "MyNetHeaders_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SrcStore.h"

#include <QPointer>

#include <cmath>

namespace {

SingletionDBManager &settings() { return GlobalStore::database_s()->singletion.get(); }

QString flagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
QString yesNo(bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); }

std::optional<double> parseReal(const std::optional<QString> &v)
{
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Stricter than parseReal: "12.5" is no value here, while " 12 " gives 12.
std::optional<qint64> parseWhole(const std::optional<QString> &v)
{
    if (!v)
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// An enumeration stored as position + 1: a whole number outside 1 … count becomes the nearest
// end of the range; anything else is no value.
template <typename E>
std::optional<E> parseEnum(const std::optional<QString> &v, int count)
{
    const std::optional<qint64> n = parseWhole(v);
    if (!n)
        return std::nullopt;
    // With a count of 4, "0" gives position 0, "3" gives position 2 and "9" gives position 3.
    return E(std::clamp<qint64>(*n, 1, count) - 1);
}

// The header sets of the media hosts, as the player takes them.
std::function<QHash<QString, QString>(const QString &)> headerSet(MyHeaderMap (*build)(const QString &))
{
    return [build](const QString &url) {
        const MyHeaderMap map = build(url);
        QHash<QString, QString> headers;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            headers.insert(it.key(), it.value());
        return headers;
    };
}

// The inverse of parseEnum: position 0 is written as "1".
template <typename E>
QString enumText(E value)
{
    return QString::number(int(value) + 1);
}

} // namespace

const MyLogger &AudioStore::mylog()
{
    static const MyLogger logger(QStringLiteral("AudioStore"));
    return logger;
}

AudioStore::AudioStore(QObject *parent)
    : AudioStore(new MyAudioPlayer_c(), parent)
{
}

AudioStore::AudioStore(MyAudioPlayer_c *player, QObject *parent)
    : MyStore(parent)
    , m_player(player)
{
    // The store takes over the player: as its child it is deleted with the store.
    m_player->setParent(this);
    MyAudioPlayerEnv_c &env = m_player->env;
    env.writeSetting = [this](qint64 id, QString value) { writeSetting(id, value); };
    env.rememberPosition = [this] { return m_enableRememberCurrent; };
    env.positionRestored = [this] { return has_initCurrent; };
    env.volumeFadeType = [this] { return m_volumeFadeType; };
    env.audioGainSendBehavior = [this] { return m_audioGainSendBehavior; };
    // Both switches have to be on. The fields are read at the time of the call, so turning either
    // off counts from the next call.
    env.mvEnabled = [this] { return m_enableMv && m_enableAutoBiliMV; };
    env.doPlayAfterLoadComplete = [this] { return m_doPlayAfterLoadComplete; };
    env.biliSrcHeaders = headerSet(&MyNetHeaders_c::getBiliSrcHeaders);
    env.mySrcHeaders = headerSet(&MyNetHeaders_c::getMySrcHeaders);
    env.myCosHeaders = headerSet(&MyNetHeaders_c::getMyCosHeaders);
    // The lambda captures nothing and takes its arguments by value: they live in the coroutine's
    // frame and survive the co_await, which captures would not do by themselves.
    env.findPathsByHash = [](QString md5, QString sha1) -> QCoro::Task<QStringList> {
        const QList<SongHashEntityDB> rows = co_await GlobalStore::database_s()->songHash->findByHash(md5, sha1);
        QStringList paths;
        for (const SongHashEntityDB &row : rows)
            paths << row.path;
        co_return paths;
    };

    m_srcTypeDebounce.setSingleShot(true);
    // Each avTypeChanged restarts the 200 ms, so of several quick changes the kind at the end
    // decides the icon.
    m_srcTypeDebounce.setInterval(200);
    connect(&m_srcTypeDebounce, &QTimer::timeout, this, [this] {
        const MyAVSrcType_e kind = m_player->avType();
        const MyIconShowType_e before = m_iconShowType;
        if (kind == MyAVSrcType_e::Video) {
            // With m_enableMv off a video leaves the icon as it was, and no update follows.
            if (m_enableMv)
                m_iconShowType = MyIconShowType_e::Video;
        } else {
            m_iconShowType = MyIconShowType_e::Photo;
        }
        if (m_iconShowType != before)
            update();
    });
}

AudioStore *AudioStore::to() { return MyStoreRegistry::find<AudioStore>(); }

// --- settings rows --------------------------------------------------------------------------

void AudioStore::writeSetting(qint64 id, const QString &value)
{
    // Detached, so the caller goes on without waiting for the row to be written.
    myDetach(GlobalStore::setSettingValue(id, value), QStringLiteral("write setting %1").arg(id), mylog());
}

void AudioStore::setEngineProperty(const QString &name, const QString &value)
{
    myDetach(m_player->setMKPlayerProperty(name, value), QStringLiteral("setMKPlayerProperty ") + name, mylog());
}

QCoro::Task<> AudioStore::initAudioUseLib()
{
    // Sets the static library choice that initDo copies into m_useAudioLib and the equaliser
    // methods test, so it has to run before initDo for the stored choice to show. A missing row is
    // passed on as a null pointer.
    const std::optional<QString> stored = co_await GlobalStore::settingValue(kIdUseAudioLib);
    MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_c::fromStored(stored ? &*stored : nullptr);
}

// --- lifecycle ------------------------------------------------------------------------------

void AudioStore::onInit()
{
    // The audio cache's hooks.
    if (MyStoreRegistry::has<SrcStore>())
        SrcStore::to()->fillPlayerEnv(m_player->env);
    // The overload without an argument keeps the interval set in the constructor.
    connect(m_player, &MyAudioPlayer_c::avTypeChanged, &m_srcTypeDebounce, qOverload<>(&QTimer::start));
    myDetach(m_player->initDo(), QStringLiteral("MyAudioPlayer_c.initDo"), MyAudioPlayer_c::mylog());
    installHooks();
}

void AudioStore::onClose()
{
    // A timeout still pending would otherwise read the player after dispose().
    m_srcTypeDebounce.stop();
    m_player->dispose();
}

void AudioStore::installHooks()
{
    m_player->onResetSourceSucc = [this] { emit resetSourceSucc(); };
    m_player->onPlaying = [this] { onPlaying(); };
    m_player->onPlayError = [this] { onPlayError(); };
    m_player->onPlayerComplete = [this] { onPlayerComplete(); };
}

void AudioStore::onPlaying()
{
    // One song that plays ends the series, so playErrorNum counts failures in a row.
    playErrorNum = 0;
    if (!has_initCurrent)
        myDetach(initCurrent(), QStringLiteral("initCurrent"), mylog());
    firstPlayDo();
}

void AudioStore::onPlayError()
{
    // Counted before the comparison below. If the limit were 3, the first two failures in a row
    // would move on to the next song and the third would show the toast.
    ++playErrorNum;
    PlaylistStore *playlist = GlobalStore::playlist_s();
    // The failure goes in as the second argument; onPlayerComplete passes its 1 as the third.
    playlist->songSrcAvailableShiftItemNum(playlist->ssong(), 1, std::nullopt);
    if (playlist->doAutoNextWhenPlayFaild() && playErrorNum < maxPlayErrorNum) {
        playlist->next_click(true, true);
        return;
    }
    MyPopup::showSWinToast(QStringLiteral("播放歌曲失败"));
}

void AudioStore::onPlayerComplete()
{
    PlaylistStore *playlist = GlobalStore::playlist_s();
    playlist->songSrcAvailableShiftItemNum(playlist->ssong(), std::nullopt, 1);
    const QList<SongAudioSrc_c> &list = m_player->audioList;
    const int index = m_player->audioIndex;
    // An index outside the list, such as -1 or the list's size, gives an empty source, and the
    // listen is posted all the same.
    const QString src = index >= 0 && index < list.size() ? list[index].toString() : QString();
    myDetach(playlist->post_playlist_addListen(playlist->slist(), src), QStringLiteral("post_playlist_addListen"), mylog());
    // Does not wait for the post above, which runs detached.
    if (completeCallback)
        completeCallback();
}

QCoro::Task<> AudioStore::initCurrent()
{
    QPointer<AudioStore> self(this);
    if (m_enableRememberCurrent) {
        const std::optional<QString> position = co_await GlobalStore::settingValue(MyAudioPlayer_c::kIdPosition);
        if (!self)
            co_return;
        // A missing row, or one that is no whole number, leaves the playing position alone.
        if (const std::optional<qint64> ms = parseWhole(position))
            co_await m_player->setCurrent(*ms, false, true);
        if (!self)
            co_return;
    }
    // Also set when remembering is off or no position was stored, so later playing events do not
    // try again. The player learns of it through env.positionRestored.
    has_initCurrent = true;
}

void AudioStore::firstPlayDo()
{
    if (!isFirstPlay)
        return;
    // A file handed to a new process plays before the settings are restored: what is applied
    // here is read from them, so it waits for them (the file plays with them already).
    if (!hasDo()) {
        // Playing may be reported several times before the settings are restored. m_firstPlayWaits
        // remembers that the connection exists, so this method is not queued twice.
        if (!std::exchange(m_firstPlayWaits, true))
            connect(this, &MyStore::hasDoChanged, this, &AudioStore::firstPlayDo, Qt::SingleShotConnection);
        return;
    }
    // Cleared before the tasks start, so that further playing events return at the top.
    isFirstPlay = false;
    myDetach(m_player->setSpeed(m_player->speed()), QStringLiteral("setSpeed"), mylog());
    // The guard is a parameter and not a capture: the lambda object is gone at the end of this
    // statement while its coroutine still sleeps, and parameters live in the coroutine's frame.
    myDetach([](QPointer<AudioStore> self) -> QCoro::Task<> {
        co_await MyAudioPlayer_c::sleepMs(500);
        if (self)
            co_await self->initEQ(false);
    }(this), QStringLiteral("initEQ"), mylog());
}

// --- restoring ------------------------------------------------------------------------------

QCoro::Task<> AudioStore::initDo()
{
    // The matching baseInitDo(true) stands at the end, after the settings are applied. A return
    // because the store is gone leaves it out.
    baseInitDo(false);
    m_useAudioLib = MyAudioPlayer_c::audioUseLib;
    QPointer<AudioStore> self(this);
    // A setting restored below must be listed here as well. An id that is not in the list has
    // index -1, for which QList::value returns an empty optional, so its row would look as if it
    // were missing.
    const QList<qint64> ids{
        MyAudioPlayer_c::kIdSpeed, kIdLoudnessEnhancer, kIdIgnoreSuspend, kIdIgnoreDurk, kIdPauseWhenUnplugged,
        kIdEqualizer, kIdRememberCurrent, MyAudioPlayer_c::kIdVolume, MyAudioPlayer_c::kIdVolumeBeforeMute,
        kIdAudioExclusive, kIdHwdec, kIdHwdecCodecs, kIdAudioSamplerate, kIdAudioPitchCorrection, kIdGaplessAudio,
        kIdForwordRewindStep, kIdVolumeFade, MyAudioPlayer_c::kIdPitch, kIdEnableMv, kIdAutoFullScreen,
        kIdAutoBiliMV, kIdMVAnime4K, kIdMVAnime4KMode, kIdPlayAfterLoadComplete, kIdAudioGainSendBehavior,
        kIdAudioGainSendType, kIdShowLyricBtn,
    };
    const QList<std::optional<QString>> values = co_await settings().getValues(ids);
    if (!self)
        co_return;
    const auto value = [&](qint64 id) { return values.value(ids.indexOf(id)); };
    // False for a missing row too, so a setting tested this way then keeps its initial value.
    const auto isText = [&](qint64 id, const char *text) {
        const std::optional<QString> v = value(id);
        return v && *v == QLatin1String(text);
    };

    // In the order of the ids above; engine writes that the next step depends on are awaited.
    if (const auto speed = parseReal(value(MyAudioPlayer_c::kIdSpeed)); speed && *speed != 1) {
        // A stored 1 is skipped as the normal speed, and so is a row that holds no number. The
        // pitch below is handled alike.
        co_await m_player->setSpeed(*speed);
        if (!self)
            co_return;
    }
    if (const auto v = value(kIdLoudnessEnhancer)) {
        // Here any text other than "true" switches it off in the engine; a missing row sends
        // nothing.
        co_await loudnessEnhancer_setEnable(*v == QLatin1String("true"));
        if (!self)
            co_return;
    }
    if (isText(kIdIgnoreSuspend, "true"))
        setEnableIgnoreSuspend(true);
    if (isText(kIdIgnoreDurk, "true"))
        setEnableIgnoreDurk(true);
    if (isText(kIdPauseWhenUnplugged, "false"))
        setEnablePauseWhenUnplugged(false);
    if (isText(kIdEqualizer, "true")) {
        // With false the filters are not built yet. firstPlayDo does that through initEQ, half a
        // second after the first play.
        co_await setEnableEqualizer(true, false);
        if (!self)
            co_return;
    }
    // With false has_initCurrent stays as it is, so the first playing event can still restore the
    // stored position.
    if (isText(kIdRememberCurrent, "true"))
        setEnableRememberCurrent(true, false);
    // A file started early plays at the stored volume already (its fade may still run).
    if (const auto volume = parseReal(value(MyAudioPlayer_c::kIdVolume)); volume && *volume != m_player->volumeUserLast()) {
        co_await m_player->setVolume(*volume);
        if (!self)
            co_return;
    }
    if (const auto before = parseReal(value(MyAudioPlayer_c::kIdVolumeBeforeMute)))
        m_player->setVolumeBeforeMute(*before);
    if (const auto v = value(kIdAudioExclusive))
        setEnableAudioExclusive(*v == QLatin1String("true"));
    // "hwdec" is set at every start, stored or not.
    setMpvProperty_hwdec(value(kIdHwdec).value_or(QStringLiteral("auto-safe")));
    if (const auto v = value(kIdHwdecCodecs))
        setMpvProperty_hwdecCodecs(*v);
    if (const auto rate = parseWhole(value(kIdAudioSamplerate)))
        setMpvProperty_audioSamplerate(*rate);
    if (isText(kIdAudioPitchCorrection, "false"))
        setMpvProperty_AudioPitchCorrection(false);
    if (const auto v = value(kIdGaplessAudio))
        setMpvProperty_gaplessAudio(*v);
    if (const auto step = parseReal(value(kIdForwordRewindStep)))
        setForwordRewindStep(*step);
    // 4 is the highest number accepted, so "7" becomes the fourth type. A further enumerator needs
    // a higher count, or its stored number would be read back as the fourth.
    if (const auto fade = parseEnum<MyVolumeFadeType_e>(value(kIdVolumeFade), 4))
        setVolumeFade(*fade);
    if (const auto pitch = parseReal(value(MyAudioPlayer_c::kIdPitch)); pitch && *pitch != 1) {
        co_await m_player->setPitch(*pitch);
        if (!self)
            co_return;
    }
    if (isText(kIdEnableMv, "false"))
        setEnableMv(false);
    if (const auto full = parseEnum<MyAutoFullScreen_e>(value(kIdAutoFullScreen), 4))
        setAutoFullScreen(*full);
    if (const auto v = value(kIdAutoBiliMV))
        setEnableAutoBiliMV(*v == QLatin1String("true"));
    // The switch comes before the mode, because setMVAnime4KMode passes m_enableMVAnime4K on when
    // it works out the shaders.
    if (isText(kIdMVAnime4K, "true"))
        setEnableMVAnime4K(true);
    if (const auto mode = value(kIdMVAnime4KMode)) {
        co_await setMVAnime4KMode(*mode, true);
        if (!self)
            co_return;
    }
    if (isText(kIdPlayAfterLoadComplete, "true"))
        setDoPlayAfterLoadComplete(true);
    if (const auto behavior = parseEnum<MyAudioGainSendBehavior_e>(value(kIdAudioGainSendBehavior), 3))
        setAudioGainSendBehavior(*behavior);
    if (const auto type = parseEnum<MyAudioGainSendType_e>(value(kIdAudioGainSendType), 4))
        setAudioGainSendType(*type);
    if (isText(kIdShowLyricBtn, "true"))
        setIsShowLyricBtn(true);

    baseInitDo(true);
    update();
    mylog().config(MyLogItem(QStringLiteral("AudioStore.initDo"), QStringList{MyAudioBaseLib_c::toString(m_useAudioLib)}));
}

// --- equaliser ------------------------------------------------------------------------------

QCoro::Task<> AudioStore::initEQ(bool doSetWhenEmpty)
{
    // The filters go to mpv's "af" property, so with another library there is nothing to set.
    if (MyAudioPlayer_c::audioUseLib != MyAudioBaseLib_e::Libmpv)
        co_return;
    // An empty list still has to go through setEQlist: it replaces an equaliser filter left over
    // from before.
    if (!m_enableEqualizer) {
        co_await setEQlist({}, doSetWhenEmpty);
        co_return;
    }
    QPointer<AudioStore> self(this);
    const std::optional<QString> text = co_await GlobalStore::settingValue(kIdEQlist);
    if (!self)
        co_return;
    // Without stored bands the filters stay as they are, even though the equaliser is on.
    if (!text || text->isEmpty())
        co_return;
    QStringList errors;
    const std::optional<QList<MyEQConfigItem_c>> bands = MyEQConfigItem_c::listFromJsonText(*text, &errors);
    for (const QString &error : std::as_const(errors))
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{error, *text}));
    // Errors alone do not stop this: whatever list the parser returned is applied, and without a
    // list the filters stay unchanged.
    if (bands)
        co_await setEQlist(*bands, doSetWhenEmpty);
}

QCoro::Task<> AudioStore::setEQlist(QList<MyEQConfigItem_c> bands, bool doSetWhenEmpty)
{
    if (MyAudioPlayer_c::audioUseLib != MyAudioBaseLib_e::Libmpv)
        co_return;
    // While the equaliser is off the text is empty whatever bands are passed, so a caller may hand
    // over edited bands without switching the sound on.
    const QString filter = m_enableEqualizer ? MyEQConfigItem_c::toFilterText(bands) : QString();
    m_player->audioFilters.set(QStringLiteral("equalizer"), filter);
    co_await m_player->setMKProperty_af(doSetWhenEmpty);
}

QCoro::Task<std::optional<QList<MyEQConfigPage_c>>> AudioStore::loadPagelist()
{
    const MyEQConfigPage_c::Pagelist read = MyEQConfigPage_c::readPagelist(co_await GlobalStore::settingValue(kIdEQPagelist));
    // The errors are logged one by one and do not hold back the pages that were read.
    for (const QStringList &error : read.errors)
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), error));
    co_return read.pages;
}

// Takes the list by value: reading the row suspends this coroutine, and the caller's own list may
// change or go meanwhile.
QCoro::Task<> AudioStore::savePagelist(QList<MyEQConfigPage_c> pages)
{
    // The stored elements that cannot be read are taken from the row as it is now, so they
    // survive whichever list the page saves.
    const MyEQConfigPage_c::Pagelist stored = MyEQConfigPage_c::readPagelist(co_await GlobalStore::settingValue(kIdEQPagelist));
    co_await GlobalStore::setSettingValue(kIdEQPagelist, MyEQConfigPage_c::pagelistToJsonText(pages, stored.unreadable));
}

QCoro::Task<int> AudioStore::loadEQPageIndex(int count)
{
    co_return MyEQConfigPage_c::pageIndexFromStored(co_await GlobalStore::settingValue(kIdEQPageIndex), count);
}

QCoro::Task<> AudioStore::saveEQPageIndex(int index)
{
    co_await GlobalStore::setSettingValue(kIdEQPageIndex, QString::number(index));
}

// Writes the row that initEQ reads later. The engine is not touched; setEQlist is what makes the
// bands audible.
QCoro::Task<> AudioStore::saveEQlist(QList<MyEQConfigItem_c> bands)
{
    co_await GlobalStore::setSettingValue(kIdEQlist, MyEQConfigItem_c::listToJsonText(bands));
}

// --- setters --------------------------------------------------------------------------------

void AudioStore::setUseAudioLib(MyAudioBaseLib_e lib)
{
    // Changes the field and the row, not the static MyAudioPlayer_c::audioUseLib. The library in
    // use therefore stays the same until initAudioUseLib reads the row again.
    setStored(m_useAudioLib, lib, kIdUseAudioLib, MyAudioBaseLib_c::toName(lib));
}

QCoro::Task<> AudioStore::loudnessEnhancer_setEnable(bool on)
{
    QPointer<AudioStore> self(this);
    // The engine comes first; the field and the row follow when it has answered. mpv's "track"
    // evens out the loudness of each track by its gain tags.
    co_await m_player->setMKPlayerProperty(QStringLiteral("replaygain"), on ? QStringLiteral("track") : QStringLiteral("no"));
    if (!self)
        co_return;
    setStored(m_enableLoudnessEnhancer, on, kIdLoudnessEnhancer, flagText(on));
}

void AudioStore::setEnableIgnoreSuspend(bool on) { setStored(m_enableIgnoreSuspend, on, kIdIgnoreSuspend, flagText(on)); }

void AudioStore::setEnableIgnoreDurk(bool on) { setStored(m_enableIgnoreDurk, on, kIdIgnoreDurk, flagText(on)); }

void AudioStore::setEnablePauseWhenUnplugged(bool on) { setStored(m_enablePauseWhenUnplugged, on, kIdPauseWhenUnplugged, flagText(on)); }

QCoro::Task<> AudioStore::setEnableEqualizer(bool on, bool doInitEQ)
{
    // Set before initEQ runs, which reads this field to choose between applying the stored bands
    // and clearing the filter.
    m_enableEqualizer = on;
    update();
    QPointer<AudioStore> self(this);
    if (doInitEQ) {
        co_await initEQ();
        if (!self)
            co_return;
    }
    co_await GlobalStore::setSettingValue(kIdEqualizer, flagText(on));
}

void AudioStore::setEnableRememberCurrent(bool on, bool doSet_has_initCurrent)
{
    // Marks the position as already restored, so that turning the setting on during a run does not
    // make the next playing event jump to an old stored position.
    if (doSet_has_initCurrent)
        has_initCurrent = true;
    setStored(m_enableRememberCurrent, on, kIdRememberCurrent, flagText(on));
}

void AudioStore::setEnableAudioExclusive(bool on)
{
    setStored(m_enableAudioExclusive, on, kIdAudioExclusive, flagText(on));
    // mpv's flags are written "yes" and "no", while the rows hold "true" and "false".
    setEngineProperty(QStringLiteral("audio-exclusive"), yesNo(on));
}

void AudioStore::setForwordRewindStep(double seconds)
{
    // A step is not negative: 7.5 stays 7.5, while -5, infinity and NaN all become 0. The test for
    // finite values comes first because std::max gives no useful order for NaN.
    const double v = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    setStored(m_forwordRewindStep, v, kIdForwordRewindStep, MyAudioPlayer_c::realText(v));
}

// Nothing is sent to the player: it asks for the type through env.volumeFadeType.
void AudioStore::setVolumeFade(MyVolumeFadeType_e type) { setStored(m_volumeFadeType, type, kIdVolumeFade, enumText(type)); }

void AudioStore::setEnableMv(bool on) { setStored(m_enableMv, on, kIdEnableMv, flagText(on)); }

void AudioStore::setAutoFullScreen(MyAutoFullScreen_e type) { setStored(m_autoFullScreen, type, kIdAutoFullScreen, enumText(type)); }

void AudioStore::setEnableMVAnime4K(bool on)
{
    setStored(m_enableMVAnime4K, on, kIdMVAnime4K, flagText(on));
    // Runs after the field is set, since the mode's shaders depend on it. Switching off passes
    // "no" without saving, so m_mvAnime4KMode keeps the chosen mode for the next time it is
    // switched on.
    myDetach(setMVAnime4KMode(on ? m_mvAnime4KMode : QStringLiteral("no"), false), QStringLiteral("setMVAnime4KMode"), mylog());
}

void AudioStore::setEnableAutoBiliMV(bool on) { setStored(m_enableAutoBiliMV, on, kIdAutoBiliMV, flagText(on)); }

QCoro::Task<> AudioStore::setMVAnime4KMode(QString mode, bool saveMode)
{
    QPointer<AudioStore> self(this);
    if (saveMode) {
        // The field changes before the row is written, so readers see the new mode without waiting
        // for the database.
        m_mvAnime4KMode = mode;
        update();
        co_await GlobalStore::setSettingValue(kIdMVAnime4KMode, mode);
        if (!self)
            co_return;
    }
    // The shader folder SrcStore prepares at start.
    const QString folder = MySrcFileOps_c::getShaderOptionDirectory();
    // Sent whether the switch is on or off; toProperty gets the switch along with the mode, so a
    // mode can be chosen and saved while the feature is off.
    co_await m_player->setMKPlayerProperty(QStringLiteral("glsl-shaders"),
                                           MyMpvProperty_Anime4K_e::toProperty(mode, m_enableMVAnime4K, folder));
}

void AudioStore::setDoPlayAfterLoadComplete(bool on) { setStored(m_doPlayAfterLoadComplete, on, kIdPlayAfterLoadComplete, flagText(on)); }

void AudioStore::setAudioGainSendBehavior(MyAudioGainSendBehavior_e behavior) { setStored(m_audioGainSendBehavior, behavior, kIdAudioGainSendBehavior, enumText(behavior)); }

void AudioStore::setAudioGainSendType(MyAudioGainSendType_e type)
{
    setStored(m_audioGainSendType, type, kIdAudioGainSendType, enumText(type));
    // Started after the new type is in the field.
    myDetach(m_player->setAudioSessionConfig(), QStringLiteral("setAudioSessionConfig"), mylog());
}

void AudioStore::setMpvProperty_hwdec(const QString &value)
{
    // Normalised first, so that the field, the row and the engine get the same text. initDo passes
    // stored rows through here as well, so an old or odd value is replaced at the next start.
    const QString v = MyMpvProperty_hwdec_e::normalize(value);
    setStored(m_hwdec, v, kIdHwdec, v);
    setEngineProperty(QStringLiteral("hwdec"), v);
}

void AudioStore::setMpvProperty_hwdecCodecs(const QString &value)
{
    const QString v = MyMpvProperty_hwdecCodecs_e::normalize(value);
    setStored(m_hwdecCodecs, v, kIdHwdecCodecs, v);
    setEngineProperty(QStringLiteral("hwdec-codecs"), v);
}

void AudioStore::setMpvProperty_audioSamplerate(qint64 hz)
{
    // Kept as a number in the field; the row and the engine both get its decimal text.
    const qint64 v = MyMpvProperty_audioSamplerate_e::normalize(hz);
    setStored(m_audioSamplerate, v, kIdAudioSamplerate, QString::number(v));
    setEngineProperty(QStringLiteral("audio-samplerate"), QString::number(v));
}

void AudioStore::setMpvProperty_AudioPitchCorrection(bool on)
{
    setStored(m_audioPitchCorrection, on, kIdAudioPitchCorrection, flagText(on));
    setEngineProperty(QStringLiteral("audio-pitch-correction"), yesNo(on));
}

void AudioStore::setMpvProperty_gaplessAudio(const QString &value)
{
    // As with the other mpv options, what the engine gets is the normalised text and not the
    // caller's.
    const QString v = MyMpvProperty_gaplessAudio_e::normalize(value);
    setStored(m_gaplessAudio, v, kIdGaplessAudio, v);
    setEngineProperty(QStringLiteral("gapless-audio"), v);
}

void AudioStore::setIsShowLyricBtn(bool on) { setStored(m_isShowLyricBtn, on, kIdShowLyricBtn, flagText(on)); }
