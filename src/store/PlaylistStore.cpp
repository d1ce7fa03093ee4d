/*
 * Holds the play queue, the current song and the playback settings. initDo restores them;
 * next_click and prev_click pick a candidate and hand it to play_ssong, which wraps set_ssong:
 * that replaces the queue if it differs, opens the song in the player and then starts the history
 * and background steps. m_playRequest and m_songGeneration go up with each request and each song,
 * so that work resumed after a wait can tell that it is out of date. m_songSrcAvailable counts how
 * sources fared and steers the stepping. Playlist loading is passed on to the helper objects.
 */
#include "PlaylistStore.h"
#include "ThemeStore.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyAudioPlayer.h"
#include "MyPopup.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "SrcStore.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QScopeGuard>
#include <QtConcurrent>

namespace {

using Resolution = std::pair<std::optional<SongSrcCacheValue_c>, bool>;

// Nothing for an absent text and for one that is not a whole number throughout: "12" gives 12,
// "1.5" gives nothing.
std::optional<qint64> parseWhole(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// An absent value matches no text, so in initDo a setting that was never stored keeps its default.
bool isText(const std::optional<QString> &value, const char *text)
{
    return value && *value == QLatin1String(text);
}

// For callbacks that must return a task but have nothing to wait for.
QCoro::Task<> noWait()
{
    co_return;
}

const QString &unplayableListText()
{
    static const QString text = QStringLiteral("当前歌单内的歌曲都不能播放，请刷新或选择其他歌单");
    return text;
}

} // namespace

// --- play mode ------------------------------------------------------------------------------

QString MyPlayModel_c::toStored(MyPlayModel_e mode)
{
    // These codes are what the database holds, and fromStored reads the same ones back, so the two
    // must change together and stored codes must keep their meaning.
    switch (mode) {
    case MyPlayModel_e::Order: return QStringLiteral("1");
    case MyPlayModel_e::Rand: return QStringLiteral("2");
    case MyPlayModel_e::Only: return QStringLiteral("3");
    }
    return QStringLiteral("1");
}

std::optional<MyPlayModel_e> MyPlayModel_c::fromStored(qint64 code)
{
    switch (code) {
    case 1: return MyPlayModel_e::Order;
    case 2: return MyPlayModel_e::Rand;
    case 3: return MyPlayModel_e::Only;
    // An unknown code gives nothing, and initDo then leaves the mode as it is.
    default: return std::nullopt;
    }
}

QString MyPlayModel_c::toString(MyPlayModel_e mode)
{
    return QStringLiteral("MyPlayModel_e.") + name(mode);
}

QString MyPlayModel_c::name(MyPlayModel_e mode)
{
    switch (mode) {
    case MyPlayModel_e::Order: return QStringLiteral("Order");
    case MyPlayModel_e::Only: return QStringLiteral("Only");
    case MyPlayModel_e::Rand: return QStringLiteral("Rand");
    }
    return {};
}

// --- store ----------------------------------------------------------------------------------

PlaylistStore::PlaylistStore(QObject *parent)
    : MyStore(parent)
    , m_userLists(new PlaylistUserLists(this))
    , m_favory(new PlaylistFavory(this))
    , m_localLists(new PlaylistLocalLists(this))
    , m_localLibrary(new PlaylistLocalLibrary(this))
    , m_random(QRandomGenerator::global()->generate())
{
}

PlaylistStore::~PlaylistStore() = default;

PlaylistStore *PlaylistStore::to() { return MyStoreRegistry::find<PlaylistStore>(); }

const MyLogger &PlaylistStore::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

MyAudioPlayer_c *PlaylistStore::player() const
{
    // Null without an audio store, so callers have to test the result.
    return MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->player() : nullptr;
}

void PlaylistStore::onInit()
{
    if (!MyStoreRegistry::has<AudioStore>())
        return;
    // The callbacks below are kept by the audio store and the player, so they hold a guarded
    // pointer and not `this`.
    QPointer<PlaylistStore> self(this);
    GlobalStore::audio_s()->completeCallback = [self] {
        // A finished song is no user action: in Only mode nextClick then repeats the song instead
        // of moving on.
        if (self)
            self->next_click(false);
    };
    MyAudioPlayer_c *p = player();
    if (!p)
        return;
    p->env.currentSongId = [self] { return self ? QString::number(self->m_ssong.sid) : QString(); };
    p->env.mediaSrcToUrl = [self](SongAudioSrc_c source) -> QCoro::Task<Resolution> {
        if (self)
            return self->mediaSrcToUrl(std::move(source));
        // With the store gone the player still gets a task to wait for, one that ends at once
        // without a value.
        return [](SongAudioSrc_c) -> QCoro::Task<Resolution> { co_return Resolution{std::nullopt, false}; }(source);
    };
}

void PlaylistStore::onClose()
{
    if (MyStoreRegistry::has<AudioStore>())
        GlobalStore::audio_s()->completeCallback = [] {};
    if (MyAudioPlayer_c *p = player()) {
        p->env.currentSongId = {};
        p->env.mediaSrcToUrl = {};
    }
}

bool PlaylistStore::hasInitIntent() const
{
    // The value exists only once initDo has asked for the intent; reading it earlier throws
    // instead of passing for "no intent".
    if (!m_hasInitIntent)
        throw MyException(QStringLiteral("hasInitIntent read before PlaylistStore::initDo"));
    return *m_hasInitIntent;
}

qint64 PlaylistStore::signedInUserId() const
{
    return PlaylistUserLists::signedInUid();
}

void PlaylistStore::writeSetting(qint64 id, const QString &value)
{
    // The write is detached: the caller goes on at once and does not learn how it ended.
    myDetach(GlobalStore::setSettingValue(id, value), QStringLiteral("setValue %1").arg(id), mylog());
}

void PlaylistStore::removeSetting(qint64 id)
{
    // Catches what is thrown while the call is being set up, before there is a task to detach, so
    // that a setter calling this does not fail.
    try {
        myDetach(GlobalStore::database_s()->singletion->removes(QList<qint64>{id}),
                 QStringLiteral("removes %1").arg(id), mylog());
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("removes %1").arg(id), QStringList{info.text}));
    }
}

// --- restore --------------------------------------------------------------------------------

QCoro::Task<> PlaylistStore::initDo()
{
    baseInitDo(false);
    // The store can be destroyed while the coroutine waits; the pointer shows that afterwards.
    QPointer<PlaylistStore> self(this);
    co_await localDB_getList();
    if (!self)
        co_return;

    const QList<qint64> ids{kIdPlayModel, kIdUseAudioQuality, kIdLocalSongsConfig, kIdIsReallyRand,
                            kIdSlist, kIdSsong, kIdDoScrollToSSong, kIdDoRestartOnPrev,
                            kIdDoAutoScanLocalSongs, kIdDoAutoNextWhenPlayFaild, kIdSonglistScrollPostion,
                            kIdSonglistScrollType};
    const QList<std::optional<QString>> values = co_await GlobalStore::database_s()->singletion->getValues(ids);
    if (!self)
        co_return;
    // Finds a value by the position of its id in `ids`, which relies on the answers coming in the
    // order asked. An id that is not in the list gives index -1 and so an absent value.
    const auto value = [&](qint64 id) { return values.value(ids.indexOf(id)); };

    if (const auto code = parseWhole(value(kIdPlayModel)))
        if (const auto mode = MyPlayModel_c::fromStored(*code))
            m_playModel = *mode;
    // Unlike the play mode above, this goes through the setter, so the value is also written back.
    // An undefined quality is skipped and the default stays.
    if (const auto code = parseWhole(value(kIdUseAudioQuality))) {
        const MyAudioQuality_e quality = MyAudioQuality_c::fromCode(*code);
        if (quality != MyAudioQuality_e::Undefined)
            setUseAudioQuality(quality);
    }
    if (const auto text = value(kIdLocalSongsConfig))
        if (std::optional<MyLocalFileConfig_c> config = PlaylistLocalLibrary::configFromStored(*text))
            m_localLibrary->setLocalSongsConfig(std::move(*config));
    if (isText(value(kIdIsReallyRand), "false"))
        setIsReallyRand(false);

    m_hasInitIntent = co_await GlobalStore::initSongIntent();
    if (!self)
        co_return;
    // With an intent the last queue is not restored, so the intent has to be known before this
    // point.
    if (!*m_hasInitIntent) {
        co_await restoreLastQueue(value(kIdSlist), value(kIdSsong));
        if (!self)
            co_return;
    }

    if (isText(value(kIdDoScrollToSSong), "true"))
        m_doScrollToSSong = true;
    if (isText(value(kIdDoRestartOnPrev), "true"))
        m_doRestartOnPrev = true;
    if (isText(value(kIdDoAutoScanLocalSongs), "true")) {
        m_doAutoScanLocalSongsWhenStartApp = true;
        m_localLibrary->scheduleStartupScan();
    }
    if (isText(value(kIdDoAutoNextWhenPlayFaild), "false"))
        m_doAutoNextWhenPlayFaild = false;
    if (const auto text = value(kIdSonglistScrollPostion)) {
        const ordered_json json = parseJsonOrDiscard(*text);
        if (json.is_object()) {
            m_songlistScrollPostion.clear();
            for (auto it = json.begin(); it != json.end(); ++it) {
                // The first value that is no whole number ends the reading; the entries before it
                // are kept.
                if (!it.value().is_number_integer())
                    break;
                m_songlistScrollPostion.insert(fromStd(it.key()), it.value().get<qint64>());
            }
        }
    }
    // Stored codes are one above the enumerators: 1 to 3 become 0 to 2. Other codes are ignored.
    if (const auto code = parseWhole(value(kIdSonglistScrollType)); code && *code >= 1 && *code <= 3)
        setSonglistScrollType(SonglistAutoScrollType_e(*code - 1));

    baseInitDo(true);
    update();
}

QCoro::Task<> PlaylistStore::restoreLastQueue(std::optional<QString> slistText, std::optional<QString> ssongText)
{
    if (!slistText)
        co_return;
    // The stored playlist comes without its songs, which have to be loaded by its pid.
    PlaylistEntity_c playlist = PlaylistEntity_c::fromJsonStr(*slistText);
    if (playlist.pid < 0)
        co_return;
    QPointer<PlaylistStore> self(this);
    const std::optional<QList<SongEntity_c>> loaded = co_await load_playList_song(playlist);
    if (!self)
        co_return;
    // No songs could be had by pid: fall back on the copy of the queue that saveQueueSongs wrote.
    if (!loaded) {
        const QList<qint64> queueRow{PlaylistEntity_c::currentSongsRowId};
        const QList<std::optional<SongEntityDB>> rows = co_await GlobalStore::database_s()->song->gets(queueRow);
        if (!self)
            co_return;
        const std::optional<SongEntityDB> &row = rows.value(0);
        if (row && row->data())
            playlist.setSongs(*row->data());
    }
    if (playlist.song.isEmpty())
        co_return;
    const SongEntity_c song = ssongText ? SongEntity_c::fromJsonStr(*ssongText) : SongEntity_c();
    // Without a valid current song only the queue is set. Otherwise set_ssong is used and not
    // play_ssong, which would go on to doPlay.
    if (song.sid < 0)
        set_slist(playlist, true);
    else
        co_await set_ssong(playlist, song, true);
}

// --- settings -------------------------------------------------------------------------------

void PlaylistStore::setStored(qint64 id, const QString &text)
{
    // Views are told at once; they do not wait for the database.
    update();
    writeSetting(id, text);
}

void PlaylistStore::setStoredFlag(bool &field, bool on, qint64 id)
{
    field = on;
    // The words must stay exactly these, because initDo compares the stored text with them.
    setStored(id, on ? QStringLiteral("true") : QStringLiteral("false"));
}

void PlaylistStore::setUseAudioQuality(MyAudioQuality_e quality)
{
    m_useAudioQuality = quality;
    setStored(kIdUseAudioQuality, QString::number(MyAudioQuality_c::toCode(quality)));
}

void PlaylistStore::setSonglistScrollType(SonglistAutoScrollType_e type)
{
    m_songlistScrollType = type;
    // One is added here and taken off again in initDo.
    setStored(kIdSonglistScrollType, QString::number(int(type) + 1));
}

void PlaylistStore::setIsReallyRand(bool on) { setStoredFlag(m_isReallyRand, on, kIdIsReallyRand); }
void PlaylistStore::setDoScrollToSSong(bool on) { setStoredFlag(m_doScrollToSSong, on, kIdDoScrollToSSong); }
void PlaylistStore::setDoRestartOnPrev(bool on) { setStoredFlag(m_doRestartOnPrev, on, kIdDoRestartOnPrev); }

void PlaylistStore::setDoAutoNextWhenPlayFaild(std::optional<bool> on)
{
    // Called without a value, this flips the present setting.
    setStoredFlag(m_doAutoNextWhenPlayFaild, on.value_or(!m_doAutoNextWhenPlayFaild), kIdDoAutoNextWhenPlayFaild);
}

void PlaylistStore::setDoAutoScanLocalSongsWhenStartApp(bool on)
{
    setStoredFlag(m_doAutoScanLocalSongsWhenStartApp, on, kIdDoAutoScanLocalSongs);
}

void PlaylistStore::saveSonglistScrollPostion()
{
    // An empty map removes the stored value instead of writing an empty object.
    if (m_songlistScrollPostion.isEmpty()) {
        removeSetting(kIdSonglistScrollPostion);
        return;
    }
    ordered_json json = ordered_json::object();
    for (auto it = m_songlistScrollPostion.cbegin(); it != m_songlistScrollPostion.cend(); ++it)
        json[toStd(it.key())] = it.value();
    writeSetting(kIdSonglistScrollPostion, dumpJson(json));
}

void PlaylistStore::setSonglistScrollPostion(QMap<QString, qint64> positions)
{
    m_songlistScrollPostion = std::move(positions);
    update();
    saveSonglistScrollPostion();
}

void PlaylistStore::changePlayModel()
{
    // The modes go round: Order, Rand, Only and back to Order. The present queue keeps its order;
    // shuffling happens when set_slist takes in a queue.
    switch (m_playModel) {
    case MyPlayModel_e::Order: m_playModel = MyPlayModel_e::Rand; break;
    case MyPlayModel_e::Rand: m_playModel = MyPlayModel_e::Only; break;
    case MyPlayModel_e::Only: m_playModel = MyPlayModel_e::Order; break;
    }
    setStored(kIdPlayModel, MyPlayModel_c::toStored(m_playModel));
}

// --- making a song current ------------------------------------------------------------------

QCoro::Task<bool> PlaylistStore::play_ssong(PlaylistEntity_c playlist, SongEntity_c song, bool shuffle,
                                            bool isMustResetSlist)
{
    MyAudioPlayer_c *p = player();
    if (!p)
        throw MyException(QStringLiteral("play_ssong without a player"));
    // The number of this request. A later call raises the counter, and this one then finds a
    // difference after its waits and does not start playback.
    const quint64 request = ++m_playRequest;
    QPointer<PlaylistStore> self(this);
    // Counts overlapping calls: the signal goes out at the step from 0 to 1 and in the guard below
    // at the step from 1 to 0, so requests in quick succession look like one change.
    if (m_changingSong++ == 0)
        emit changingSongChanged();
    // Runs on every way out, exceptions included; otherwise the store would stay in the changing
    // state. The coroutine may outlive the store, hence the test of self.
    const auto changed = qScopeGuard([self] {
        if (self && --self->m_changingSong == 0)
            emit self->changingSongChanged();
    });
    QPointer<MyAudioPlayer_c> guardPlayer(p);
    p->startAsked();
    // The engine takes requests in order: the new song's load goes out right behind the stop,
    // without waiting for the stop's answer in between (it comes first).
    QCoro::Task<> stopping = p->stopForNewSource();
    const bool opened = co_await set_ssong(std::move(playlist), std::move(song), shuffle, isMustResetSlist, true);
    // Awaited after the opening whether or not that succeeded, so the stop has ended before an
    // answer is given.
    co_await std::move(stopping);
    // False when the store or the player is gone, the song did not open, or a newer request has
    // taken over; in none of these cases may this call start playback.
    if (!self || !guardPlayer || !opened || request != m_playRequest)
        co_return false;
    guardPlayer->doPlay();
    co_return true;
}

QCoro::Task<bool> PlaylistStore::set_ssong(PlaylistEntity_c playlist, SongEntity_c song, bool shuffle,
                                           bool isMustResetSlist, bool startWhenOpened)
{
    // Only the first songs are compared, which stands in for comparing the whole lists.
    const bool sameFirst = !m_slist.song.isEmpty() && !playlist.song.isEmpty()
                           && playlist.song.first() == m_slist.song.first();
    // An empty incoming list with the same pid and hash does not count as new, so the songs
    // already queued stay. Stepping passes the queue itself, which matches in these points and so
    // keeps its order.
    const bool isNew = isMustResetSlist || playlist.pid != m_slist.pid
                       || playlist.hashCode_noSong() != m_slist.hashCode_noSong()
                       || (!playlist.song.isEmpty() && !sameFirst);
    if (isNew) {
        // The playlist is stored without its songs; they go into a row of their own, except for
        // the three pids tested below.
        writeSetting(kIdSlist, playlist.toJsonStr_noSong());
        const qint64 pid = playlist.pid;
        if (pid != PlaylistEntity_c::localSongsPid && pid != PlaylistEntity_c::historyPid
            && pid != PlaylistEntity_c::servicePidMin)
            saveQueueSongs(playlist.song);
        set_slist(playlist, shuffle);
    }

    m_ssong = song;
    // From here on, work started for an earlier song fails isCurrentGeneration and drops its
    // result.
    const quint64 generation = ++m_songGeneration;
    const auto announce = [this] {
        emit ssongChanged();
        update();
    };

    if (song.isAudioSrcEmpty()) {
        announce();
        // Recorded before the step is queued, so that the step already sees this failure when it
        // asks which songs can play.
        songSrcAvailableShiftItemNum(song, 1, std::nullopt);
        // Queued, not called: a queue of songs without sources would otherwise recurse once per
        // song on this stack.
        QMetaObject::invokeMethod(this, [this] { next_click(false, true); }, Qt::QueuedConnection);
        co_return false;
    }

    MyAudioPlayer_c *p = player();
    if (!p) {
        announce();
        // The queue and the song have been set and announced by now; only the opening is missing.
        throw MyException(QStringLiteral("set_ssong without a player"));
    }
    QPointer<PlaylistStore> self(this);
    // Holds its own copy of the song and its generation, because the answer may come after another
    // song has become current; lyricStep then ignores it.
    MyAudioPlayer_c::OnResolved onResolved = [self, song, generation](SongAudioSrc_c source, SongAudioSrc_c playable) {
        if (self)
            self->lyricStep(song, std::move(source), std::move(playable), generation);
        return noWait();
    };
    // The engine is asked for the song before the views that follow the song are told: they take
    // milliseconds, which the engine spends opening the file. resetSource runs at once up to its
    // first wait, which for a local file comes after the engine's load request. A song that
    // failed there and made way for the next one is not announced again.
    QCoro::Task<bool> opening = p->resetSource(QString::number(song.sid), song.audio, onResolved, song.artist,
                                               song.icon.toString(), song.name, m_useAudioQuality, startWhenOpened);
    if (self && isCurrentGeneration(generation))
        announce();
    const bool opened = co_await std::move(opening);
    // A failed or overtaken song leaves no scroll position and no history entry, and songOpened is
    // not sent for it.
    if (!self || !opened || !isCurrentGeneration(generation))
        co_return false;

    const SongAudioSrc_c first = song.getAudioSrc();
    mylog().info(MyLogItem(QStringLiteral("play song"),
                           QStringList{QString::number(m_slist.pid), song.name, MyAudioPlayer_c::maskForLog(first.src)}));
    // Positions are kept by pid for lists of the signed-in user only: song 7 played from list 250
    // is stored as "250": 7.
    if (m_songlistScrollType == SonglistAutoScrollType_e::Songsid && playlist.uid == signedInUserId()) {
        m_songlistScrollPostion.insert(QString::number(playlist.pid), song.sid);
        saveSonglistScrollPostion();
    }
    // The now-playing background follows the song.
    if (MyStoreRegistry::has<ThemeStore>())
        myDetach(GlobalStore::theme_s()->flushMusicWarpBackground(), QStringLiteral("flushMusicWarpBackground"), mylog());
    // Detached so that the database work does not hold up songOpened or the caller, which is
    // waiting to start playback.
    myDetach(historyStep(song, generation), QStringLiteral("history"), mylog());
    emit songOpened(generation);
    co_return true;
}

void PlaylistStore::set_slist(const PlaylistEntity_c &playlist, bool shuffle)
{
    QList<SongEntity_c> songs = playlist.song;
    // Rand without m_isReallyRand shuffles once here and is then stepped through in order, see
    // workingMode. With m_isReallyRand the queue keeps its order and each step draws a song. The
    // parameter hides the method, hence this->.
    if (shuffle && m_playModel == MyPlayModel_e::Rand && !m_isReallyRand)
        this->shuffle(songs);
    const qint64 count = songs.size();
    m_slist = playlist.copyWith(std::move(songs), true, count);
    // The counts were gathered for the old queue; a new one starts with every song untried.
    m_songSrcAvailable.clear();
    emit slistChanged();
    update();
}

void PlaylistStore::saveQueueSongs(const QList<SongEntity_c> &songs)
{
    try {
        // All queues share this one row id, the one restoreLastQueue reads.
        myDetach(GlobalStore::database_s()->song->sets(SongEntityDB::fromCreate(songs, PlaylistEntity_c::currentSongsRowId)),
                 QStringLiteral("save the queue"), mylog());
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("save the queue"), QStringList{info.text}));
    }
}

QCoro::Task<> PlaylistStore::historyStep(SongEntity_c song, quint64 generation)
{
    if (!isCurrentGeneration(generation))
        co_return;
    // The song that restoreLastQueue makes current at the next start.
    writeSetting(kIdSsong, song.toString());
    HistorySongIsarDBManager &history = *GlobalStore::database_s()->historySong;
    QPointer<PlaylistStore> self(this);
    const QList<HistorySongEntityDB> newest = co_await history.anyId(MySortOrder_e::Desc, 1);
    if (!self || !isCurrentGeneration(generation))
        co_return;
    // Only the newest row is looked at: when contrastSongAudio holds for it and this song, no row
    // is added, but an older row does not prevent a new one.
    if (!newest.isEmpty() && newest.first().data()
        && PlaylistEntity_c::contrastSongAudio(newest.first().data()->audio, song.audio))
        co_return;
    HistorySongEntityDB row;
    row.updateData(song);
    co_await history.sets(row);
}

void PlaylistStore::lyricStep(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable, quint64 generation)
{
    if (!MyStoreRegistry::has<LyricStore>() || !isCurrentGeneration(generation))
        return;
    QPointer<PlaylistStore> self(this);
    // The lookup gets a test it can call after its own waits, to find out whether its song is
    // still the current one.
    myDetach(GlobalStore::lyric_s()->lookupSongLyric(std::move(song), std::move(source), std::move(playable),
                                                     [self, generation] {
                                                         return self && self->isCurrentGeneration(generation);
                                                     }),
             QStringLiteral("lyric lookup"), mylog());
}

// --- stepping -------------------------------------------------------------------------------

void PlaylistStore::next_click(bool userAction, bool ignoreDisableResetSong)
{
    myDetach(nextClick(userAction, ignoreDisableResetSong), QStringLiteral("next_click"), mylog());
}

void PlaylistStore::prev_click()
{
    myDetach(prevClick(), QStringLiteral("prev_click"), mylog());
}

int PlaylistStore::getSsongIndex() const
{
    // Songs are matched by sid, and the first match wins; -1 when the current song is not in the
    // queue.
    for (int i = 0; i < m_slist.song.size(); ++i)
        if (m_slist.song[i].sid == m_ssong.sid)
            return i;
    return -1;
}

void PlaylistStore::createDisableResetSongTimer()
{
    // A running pause is not extended, so calls that keep coming cannot put off its end.
    if (!disableResetSongRunning())
        m_disableResetSongUntil = QDeadlineTimer(disableResetSongMs);
}

MyPlayModel_e PlaylistStore::workingMode() const
{
    // set_slist has already shuffled the queue for this case, so walking it in order gives the
    // random order.
    if (m_playModel == MyPlayModel_e::Rand && !m_isReallyRand)
        return MyPlayModel_e::Order;
    return m_playModel;
}

int PlaylistStore::stepFrom(StepKind kind, std::optional<int> from) const
{
    // The queue must not be empty, or the remainder divides by zero; nextClick and prevClick make
    // sure of that with slistSrcIsAvailable.
    const int n = int(m_slist.song.size());
    const int base = from ? *from : getSsongIndex();   // -1 when the current song is not listed
    if (kind == StepKind::Next)
        return (base + 1) % n;
    // With three songs, both 0 and -1 lead to 2.
    return base <= 0 ? n - 1 : base - 1;
}

QCoro::Task<> PlaylistStore::nextClick(bool userAction, bool ignoreDisableResetSong)
{
    if (!co_await waitForShares())
        co_return;
    if (!m_slist.songAvailable) {
        MyPopup::showSWinToast(MyViewStr_e::tip_noSelectPlaylist());
        co_return;
    }
    // Drops a step that comes too soon after the last one, unless the caller asks to pass over the
    // pause, as set_ssong does for a song without sources.
    if (!ignoreDisableResetSong && disableResetSongRunning())
        co_return;
    if (!slistSrcIsAvailable()) {
        MyPopup::showSWinToast(unplayableListText());
        co_return;
    }
    createDisableResetSongTimer();
    // prevClick returns to this song in Rand mode, and the draw below uses it to avoid playing the
    // same song again.
    m_lastSsong = m_ssong;

    // slistSrcIsAvailable held, so the queue has at least one song.
    const int n = int(m_slist.song.size());
    MyPlayModel_e mode = workingMode();
    std::optional<int> previous;
    SongEntity_c candidate;
    for (int tries = 0;;) {
        if (mode == MyPlayModel_e::Rand) {
            const int k = int(randomBelow(quint32(n)));
            // The draw hit the song that is playing: take the one after it instead. `previous` is
            // still empty, so stepFrom starts at the current song, and the pass is not counted as
            // a try.
            if (m_slist.song[k].sid == m_lastSsong->sid) {
                mode = MyPlayModel_e::Order;
                continue;
            }
            candidate = m_slist.song[k];
            previous = k;
            // One draw is enough. If that song cannot play, the search goes on in order from
            // there, which reaches every song, where further draws could repeat themselves.
            mode = MyPlayModel_e::Order;
        } else if (mode == MyPlayModel_e::Order || userAction) {
            const int i = stepFrom(StepKind::Next, previous);
            candidate = m_slist.song[i];
            previous = i;
        } else {
            // Only mode after a song has ended: the same song again. If it cannot play, the next
            // pass moves on in order from it.
            candidate = m_ssong;
            mode = MyPlayModel_e::Order;
        }
        ++tries;
        // Stops at the first song not known to fail, and at the latest on try n + 1 (the fourth
        // for three songs); the candidate reached then is played all the same.
        if (tries > n || isSongSrcAvailable(candidate))
            break;
    }
    // The queue is passed as a copy, since set_ssong may replace m_slist.
    co_await play_ssong(m_slist, std::move(candidate), false);
}

QCoro::Task<> PlaylistStore::prevClick()
{
    if (!co_await waitForShares())
        co_return;
    MyAudioPlayer_c *p = player();
    // Whole seconds: 9999 ms gives 9 and goes back a song, 10000 ms gives 10 and restarts this
    // one. This comes before the queue tests, so a restart needs no playable queue.
    if (m_doRestartOnPrev && p && p->currentMs() / 1000 > 9) {
        QPointer<MyAudioPlayer_c> guardPlayer(p);
        co_await p->setCurrent(0);
        // The player may have gone while the position was being set.
        if (guardPlayer)
            co_await guardPlayer->resume();
        co_return;
    }
    if (!m_slist.songAvailable) {
        MyPopup::showSWinToast(MyViewStr_e::tip_noSelectPlaylist());
        co_return;
    }
    if (disableResetSongRunning())
        co_return;
    if (!slistSrcIsAvailable()) {
        MyPopup::showSWinToast(unplayableListText());
        co_return;
    }
    createDisableResetSongTimer();

    const MyPlayModel_e mode = workingMode();
    // Goes back one song only: the memory is emptied before the wait, so a second step back draws
    // a song instead. A shuffled queue does not come here, because workingMode reports it as
    // Order.
    if (mode == MyPlayModel_e::Rand && m_lastSsong) {
        SongEntity_c back = std::move(*m_lastSsong);
        m_lastSsong.reset();
        co_await play_ssong(m_slist, std::move(back), false);
        co_return;
    }
    const int n = int(m_slist.song.size());
    std::optional<int> previous;
    SongEntity_c candidate;
    for (int tries = 0;;) {
        // In Rand mode each try is a fresh draw, which may hit the same song twice; otherwise the
        // search walks backwards from the last candidate.
        const int i = mode == MyPlayModel_e::Rand ? int(randomBelow(quint32(n))) : stepFrom(StepKind::Prev, previous);
        candidate = m_slist.song[i];
        previous = i;
        ++tries;
        // The same limit as in nextClick: after n + 1 tries the last candidate is taken whatever
        // its record says.
        if (tries > n || isSongSrcAvailable(candidate))
            break;
    }
    co_await play_ssong(m_slist, std::move(candidate), false);
}

// --- availability ---------------------------------------------------------------------------

QString PlaylistStore::songSrcAvailableKey(const SongEntity_c &song)
{
    // The key is built from the sources alone, so songs with the same sources share one record
    // whatever their sid.
    return u'[' + song.audioToJson().join(QStringLiteral(", ")) + u']';
}

bool PlaylistStore::isSongSrcAvailable(const SongEntity_c &song) const
{
    const auto it = m_songSrcAvailable.constFind(songSrcAvailableKey(song));
    // No record means not tried yet, and that counts as available.
    return it == m_songSrcAvailable.cend() || it->isAvailable;
}

bool PlaylistStore::slistSrcIsAvailable() const
{
    return m_slist.songAvailable && slistSrcAvailableHasTrue();
}

bool PlaylistStore::slistSrcAvailableHasTrue() const
{
    for (qsizetype i = m_slist.song.size() - 1; i >= 0; --i)
        if (isSongSrcAvailable(m_slist.song[i]))
            return true;
    return false;
}

void PlaylistStore::songSrcAvailableShiftItemNum(const SongEntity_c &song, std::optional<qint64> faildNum,
                                                 std::optional<qint64> succNum)
{
    const auto it = m_songSrcAvailable.constFind(songSrcAvailableKey(song));
    // Adds the given amounts to the recorded counts: with 2 failures on record, a shift of 1 sets
    // 3. Without a record the amounts are taken as they are, and an absent amount leaves its count
    // alone.
    if (it != m_songSrcAvailable.cend()) {
        if (faildNum)
            *faildNum += it->faildNum;
        if (succNum)
            *succNum += it->succNum;
    }
    songSrcAvailableSetItem(song, faildNum, succNum);
}

void PlaylistStore::songSrcAvailableSetItem(const SongEntity_c &song, std::optional<qint64> faildNum,
                                            std::optional<qint64> succNum)
{
    // Creates the record when there is none yet.
    SongSrcAvailableValue_c &value = m_songSrcAvailable[songSrcAvailableKey(song)];
    if (faildNum)
        value.faildNum = std::max<qint64>(0, *faildNum);
    if (succNum)
        value.succNum = std::max<qint64>(0, *succNum);
    // Has to follow any change of the counts, because isSongSrcAvailable reads only the flag.
    value.flushIsAvailable();
}

// --- sources --------------------------------------------------------------------------------

QCoro::Task<bool> PlaylistStore::post_playlist_addListen(PlaylistEntity_c playlist, QString src)
{
    return m_userLists->post_playlist_addListen(std::move(playlist), std::move(src));
}

// --- playlists ------------------------------------------------------------------------------

QCoro::Task<QList<qint64>> PlaylistStore::localDB_getListPids()
{
    return m_localLists->localDB_getListPids();
}

QCoro::Task<QList<PlaylistEntity_c>> PlaylistStore::localDB_getList()
{
    return m_localLists->localDB_getList();
}

QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistStore::load_playList_song(PlaylistEntity_c &playlist,
                                                                                  MyLoadPlain_e loadPlain)
{
    // The playlist is a reference used across the waits, so the caller's object has to live until
    // the task has ended.
    const qint64 pid = playlist.pid;
    if (pid < 0)
        co_return std::nullopt;
    // This type overrides the caller's choice and is read from the cache only.
    if (playlist.type == 101)
        loadPlain = MyLoadPlain_e::OnlyCache;
    // The pid alone decides who loads the songs: this range and 200 to 299 go to the user lists,
    // two fixed pids to the history and the local library.
    if (pid >= PlaylistEntity_c::servicePidMin || (pid >= 200 && pid <= 299))
        co_return co_await m_userLists->load_playList_song(playlist, loadPlain);
    if (pid == PlaylistEntity_c::historyPid)
        co_return co_await load_historySongs();
    if (pid == PlaylistEntity_c::localSongsPid)
        co_return co_await m_localLibrary->loadForPlaylist(playlist);
    // Nothing, as opposed to an empty list: restoreLastQueue then turns to the saved queue.
    co_return std::nullopt;
}

QCoro::Task<QList<SongEntity_c>> PlaylistStore::load_historySongs()
{
    QList<SongEntity_c> songs;
    if (!MyStoreRegistry::has<DataBaseStore>())
        co_return songs;
    const QList<HistorySongEntityDB> rows = co_await GlobalStore::database_s()->historySong->anyId(MySortOrder_e::Desc, historyLimit);
    for (const HistorySongEntityDB &row : rows) {
        if (!row.data())
            continue;
        SongEntity_c song = *row.data();
        // The same song can stand in the history more than once, so its own sid would not be
        // unique. The position in the result (0, 1, 2 and so on) is, and getSsongIndex depends on
        // that.
        song.sid = songs.size();
        songs << std::move(song);
    }
    co_return songs;
}

void PlaylistStore::updateSlist(const std::function<void(PlaylistEntity_c &)> &change)
{
    // Edits the queue in place: the availability counts stay and nothing is written to the
    // database, unlike a new queue through set_ssong.
    change(m_slist);
    emit slistChanged();
    update();
}
