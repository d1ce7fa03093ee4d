#pragma once

// The playlist area: this store; the playlists, the queue's lists, the local library and song
// sorting in src/store/playlist/; the song lists, the song sheets, the songs and history pages, the
// local library's pages and the song and playlist forms in src/pages/playlist/; the views in
// qml/components/playlist/ and qml/pages/playlist/.

#include "MyAudioQuality.h"
#include "MyInputPattern_c.h"
#include "MyLoadPlain_c.h"
#include "MyLocalFileConfig.h"
#include "MyLogger.h"
#include "MyStore.h"
#include "PlaylistEntity.h"
#include "PlaylistFavory.h"
#include "PlaylistLocalLists.h"
#include "PlaylistUserLists.h"
#include "PlaylistLocalLibrary.h"
#include "SongEntity.h"
#include "MyQmlTask.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class MyAudioPlayer_c;

// Play modes, in index order. Stored codes: Order "1", Rand "2", Only "3".
enum class MyPlayModel_e { Order, Only, Rand };
struct MyPlayModel_c {
    static QString toStored(MyPlayModel_e mode);
    // 1 Order, 2 Rand, 3 Only; any other code gives nothing.
    static std::optional<MyPlayModel_e> fromStored(qint64 code);
    // "MyPlayModel_e.Order" …
    static QString toString(MyPlayModel_e mode);
    // "Order", "Only", "Rand".
    static QString name(MyPlayModel_e mode);
};

// The play queue: the current playlist (`slist`) and song (`ssong`), the play mode and the
// playback-order settings, stepping to the next and previous song, the availability counters of
// the queue's songs, and files handed to the program (command line, second start, drop).
//
// Settings rows (values as text):
//   1120000 play mode ("1" Order, "2" Rand, "3" Only)      1100004 preferred quality (code)
//   1100005 local-file filter (JSON)                      1120003 really random ("true"/"false")
//   1100002 current playlist (JSON without songs)         1120001 current song (JSON)
//   1100009 scroll song lists to the current song         1100010 previous restarts after 10 s
//   1100012 scan the local library at start               1100013 skip songs that fail
//   1100014 song-list positions (JSON object, pid -> int) 1100015 position-memory kind (1, 2, 3)
//   1100016 ids of the local playlists (JSON list)
// and song-list row 110 of the song collection: a copy of the queue's songs. The local library
// (localLibrary, its own file pair) keeps the scan configuration 1100005, the category rows
// 1100006 to 1100008 and the local-song collection; the queue restores the configuration and
// starts the library's start-up scan (1100012).
//
// The user's playlists are subjects of their own, each owned by the store: the created and
// starred playlists of the service, their loads, changes, listen reports and search
// (PlaylistUserLists, userLists()), the favourites (PlaylistFavory, favory()) and the local
// playlists (PlaylistLocalLists, localLists()). QML reaches them as the properties userLists,
// favory and localLists, whose lists are list models.
//
// Song changes. Every change of the current song (set_ssong) takes a new generation number. What
// follows a change and finishes later (the lyric lookup, the history row, the saved current song,
// the song-list position) carries the generation of its song and is dropped when a newer change
// came first, so after quick skips nothing of an earlier song becomes current. A later play
// request (play_ssong) also supersedes an earlier one still stopping the player.
//
// Availability: each song of the queue has a counter of failed and successful plays, keyed by the
// text of its audio-source list; a song whose failures exceed its successes by 3 or more is
// stepped over by next and previous. Making a new queue current forgets every counter.
class PlaylistStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(int playModel READ playModelInt NOTIFY updated)
    // The play mode by its name ("Order", "Only", "Rand"): what views choose pictures by, so that
    // they do not depend on the order of MyPlayModel_e.
    Q_PROPERTY(QString playModelName READ playModelName NOTIFY updated)
    Q_PROPERTY(bool isReallyRand READ isReallyRand NOTIFY updated)
    Q_PROPERTY(int useAudioQuality READ useAudioQualityCode NOTIFY updated)
    Q_PROPERTY(int songlistScrollType READ songlistScrollTypeInt NOTIFY updated)
    Q_PROPERTY(bool doScrollToSSong READ doScrollToSSong NOTIFY updated)
    Q_PROPERTY(bool doRestartOnPrev READ doRestartOnPrev NOTIFY updated)
    Q_PROPERTY(bool doAutoNextWhenPlayFaild READ doAutoNextWhenPlayFaild NOTIFY updated)
    Q_PROPERTY(bool doAutoScanLocalSongsWhenStartApp READ doAutoScanLocalSongsWhenStartApp NOTIFY updated)
    Q_PROPERTY(QString ssongName READ ssongName NOTIFY ssongChanged)
    Q_PROPERTY(QString ssongArtist READ ssongArtist NOTIFY ssongChanged)
    // The current song's cover as a picture reference's text form ("" without one) and its sid.
    Q_PROPERTY(QString ssongIcon READ ssongIcon NOTIFY ssongChanged)
    Q_PROPERTY(qint64 ssongSid READ ssongSid NOTIFY ssongChanged)
    Q_PROPERTY(PlaylistUserLists *userLists READ userLists CONSTANT)
    Q_PROPERTY(PlaylistFavory *favory READ favory CONSTANT)
    Q_PROPERTY(PlaylistLocalLists *localLists READ localLists CONSTANT)
    Q_PROPERTY(PlaylistLocalLibrary *localLibrary READ localLibrary CONSTANT)

public:
    explicit PlaylistStore(QObject *parent = nullptr);
    ~PlaylistStore() override;

    static PlaylistStore *to();
    static const MyLogger &mylog();
    // The embedded cover of a local audio file (for ".flac" the first picture block with data,
    // else the first ID3 picture with data), written into the image cache below cacheBase under
    // the source's cover id; that cover's reference, or none when the file is missing, has no
    // picture or cannot be read. Reads and writes on a worker.
    static QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> loadLocalSongIcon(QString cacheBase, SongAudioSrc_c source);

    // Settings rows.
    static constexpr qint64 kIdCreatedPids = 1100000;
    static constexpr qint64 kIdSlist = 1100002;
    static constexpr qint64 kIdUseAudioQuality = 1100004;
    static constexpr qint64 kIdLocalSongsConfig = 1100005;
    static constexpr qint64 kIdDoScrollToSSong = 1100009;
    static constexpr qint64 kIdDoRestartOnPrev = 1100010;
    static constexpr qint64 kIdDoAutoScanLocalSongs = 1100012;
    static constexpr qint64 kIdDoAutoNextWhenPlayFaild = 1100013;
    static constexpr qint64 kIdSonglistScrollPostion = 1100014;
    static constexpr qint64 kIdSonglistScrollType = 1100015;
    static constexpr qint64 kIdLocalPlaylistPids = 1100016;
    static constexpr qint64 kIdPlayModel = 1120000;
    static constexpr qint64 kIdSsong = 1120001;
    static constexpr qint64 kIdIsReallyRand = 1120003;
    // Failures minus successes from which a song is stepped over.
    static constexpr qint64 unavailableAfter = 3;

    // Restores the settings, then hands the command-line files to playShareList or, without
    // any, makes the last playlist and song current again (loaded, not playing). Notifies once.
    QCoro::Task<> initDo() override;
    // Installs the audio store's completion callback (next song, not a user action) and the
    // player's hooks into the queue (current song id, source resolution); onClose replaces the
    // callback by one that does nothing.
    void onInit() override;
    void onClose() override;

    // --- state --------------------------------------------------------------------------------
    const PlaylistEntity_c &slist() const { return m_slist; }
    const SongEntity_c &ssong() const { return m_ssong; }
    QString ssongName() const { return m_ssong.name; }
    QString ssongArtist() const { return m_ssong.artist; }
    QString ssongIcon() const { return m_ssong.icon.src.isEmpty() ? QString() : m_ssong.icon.toString(); }
    qint64 ssongSid() const { return m_ssong.sid; }
    MyPlayModel_e playModel() const { return m_playModel; }
    int playModelInt() const { return int(m_playModel); }
    QString playModelName() const { return MyPlayModel_c::name(m_playModel); }
    // The song that was current before the last accepted step forward.
    const std::optional<SongEntity_c> &lastSsong() const { return m_lastSsong; }
    bool isReallyRand() const { return m_isReallyRand; }
    MyAudioQuality_e useAudioQuality() const { return m_useAudioQuality; }
    int useAudioQualityCode() const { return MyAudioQuality_c::toCode(m_useAudioQuality); }
    SonglistAutoScrollType_e songlistScrollType() const { return m_songlistScrollType; }
    int songlistScrollTypeInt() const { return int(m_songlistScrollType); }
    const QMap<QString, qint64> &songlistScrollPostion() const { return m_songlistScrollPostion; }
    bool doScrollToSSong() const { return m_doScrollToSSong; }
    bool doRestartOnPrev() const { return m_doRestartOnPrev; }
    bool doAutoNextWhenPlayFaild() const { return m_doAutoNextWhenPlayFaild; }
    bool doAutoScanLocalSongsWhenStartApp() const { return m_doAutoScanLocalSongsWhenStartApp; }
    const MyLocalFileConfig_c &localSongsConfig() const { return m_localLibrary->localSongsConfig(); }
    // The local library: its songs, scan configuration, categories, scans and digests.
    PlaylistLocalLibrary *localLibrary() const { return m_localLibrary; }
    const QList<PlaylistEntity_c> &lists_local() const { return m_localLists->lists_local(); }
    const QHash<QString, SongSrcAvailableValue_c> &songSrcAvailable() const { return m_songSrcAvailable; }
    // Whether the start-up handed command-line arguments over; set once by initDo. Reading it
    // before that is an error.
    bool hasInitIntent() const;

    // --- settings (each notifies, then writes its row without waiting) ------------------------
    void setUseAudioQuality(MyAudioQuality_e quality);
    void setSonglistScrollType(SonglistAutoScrollType_e type);
    Q_INVOKABLE void setIsReallyRand(bool on);
    Q_INVOKABLE void setDoScrollToSSong(bool on);
    Q_INVOKABLE void setDoRestartOnPrev(bool on);
    // Nothing toggles the flag.
    void setDoAutoNextWhenPlayFaild(std::optional<bool> on = std::nullopt);
    Q_INVOKABLE void setDoAutoScanLocalSongsWhenStartApp(bool on);
    // Row 1100014 holds the map as JSON; an empty map removes the row.
    void saveSonglistScrollPostion();
    // Replaces the map (the settings page empties it when the memory kind changes) and saves it.
    void setSonglistScrollPostion(QMap<QString, qint64> positions);
    // Cycles Order -> Rand -> Only -> Order; notifies and writes row 1120000. No message.
    Q_INVOKABLE void changePlayModel();

    // --- playing ------------------------------------------------------------------------------
    // Stops the player without a fade, makes the song current (set_ssong) and, when one of its
    // sources opened, starts playing. False when the song could not be made current, or when a
    // later play request took over while the player was stopping.
    QCoro::Task<bool> play_ssong(PlaylistEntity_c playlist, SongEntity_c song, bool shuffle,
                                 bool isMustResetSlist = false);
    // Makes the playlist (when new) and the song current, saves the queue, and opens the song's
    // sources in the player. True when a source opened. A song without audio sources counts a
    // failure, moves on to the next song (queued, not a user action) and gives false.
    // startWhenOpened: the song is played at once (play_ssong); the player starts it as it opens.
    // ssongChanged comes once the player has begun opening the song (for a local file, after the
    // engine's load request), so the views' work overlaps the engine's.
    QCoro::Task<bool> set_ssong(PlaylistEntity_c playlist, SongEntity_c song, bool shuffle,
                                bool isMustResetSlist = false, bool startWhenOpened = false);
    // A copy of the playlist becomes the queue (shuffled once in Rand mode when really-random is
    // off and shuffle is set); every availability counter is forgotten.
    void set_slist(const PlaylistEntity_c &playlist, bool shuffle);

    // Steps forward by the play mode and plays (not waited for). userAction: a person asked, or
    // the audio store skips a failed song; false when a song simply ended (repeat-one then plays
    // it again). ignoreDisableResetSong passes the 1 s guard against rapid changes.
    Q_INVOKABLE virtual void next_click(bool userAction, bool ignoreDisableResetSong = false);
    // Steps back by the play mode and plays (not waited for).
    Q_INVOKABLE void prev_click();
    // The same, waited for.
    QCoro::Task<> nextClick(bool userAction, bool ignoreDisableResetSong = false);
    QCoro::Task<> prevClick();

    // Position of the current song in the queue by sid, the first match; -1 when absent.
    int getSsongIndex() const;
    // Starts the 1 s guard unless it runs.
    void createDisableResetSongTimer();
    bool disableResetSongRunning() const { return !m_disableResetSongUntil.hasExpired(); }
    // False while the queue does not hold its songs; else slistSrcAvailableHasTrue.
    bool slistSrcIsAvailable() const;
    // Whether any song of the queue has no counter or an available one.
    bool slistSrcAvailableHasTrue() const;
    // The counter key of a song: "[" + the text forms of its audio sources joined by ", " + "]".
    static QString songSrcAvailableKey(const SongEntity_c &song);
    bool isSongSrcAvailable(const SongEntity_c &song) const;
    // Adds to the song's counts (an absent amount leaves that count).
    virtual void songSrcAvailableShiftItemNum(const SongEntity_c &song, std::optional<qint64> faildNum,
                                              std::optional<qint64> succNum);
    // Sets the song's counts (below 0 becomes 0; an absent amount leaves that count, or 0 for a
    // new counter), then recomputes availability.
    void songSrcAvailableSetItem(const SongEntity_c &song, std::optional<qint64> faildNum,
                                 std::optional<qint64> succNum);

    // The playable addresses of a source (PlaylistMediaSrc.cpp): (entry, true) play from the
    // entry; (none, true) the source plays as it is; (none, false) it cannot be played now.
    // Bilibili videos and audio songs and music-cloud files (a MyId of 73 characters) are resolved
    // by requests and cached until 60 s before their deadline; every other kind needs none.
    QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>> mediaSrcToUrl(SongAudioSrc_c source);
    // The cache of resolved addresses, by cache key ("{'proxyBili':false}" + source text).
    QHash<QString, SongSrcCacheValue_c> songSrcCache;

    // Reports one listen of a playlist to the maker's service (PlaylistUserLists): at most one
    // report per 60 s, for a pid above 0 with someone signed in; a success counts one listen of
    // the current playlist when it is that playlist.
    virtual QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString src);

    // --- files handed to the program ----------------------------------------------------------
    // Files handed to the program (command line, second start, drop; "file://" addresses as the
    // paths they name) become a temporary playlist (pid 103) in the given order. Each file is
    // checked on a worker before it may replace the queue: the local-file filter, then it must
    // open and decode as audio (MyHandedFiles_c); its tags are read by its own format's reader.
    //
    // The first file that passes starts playing as soon as it is found (not waited for), so the
    // first sound never waits for the other files: those are checked on workers meanwhile and
    // join the queue behind it, unless another queue took its place first. When none passes,
    // the queue and the song stay as they were. Skipped files are logged each with its reason,
    // and one toast tells how many were skipped and why.
    //
    // Calls take effect in the order they were made: each waits until the one before it has
    // found its first song. Completes when every file is checked; false when none plays.
    // `picked`, when given, hears as early as it is known whether a file plays (once).
    QCoro::Task<bool> playShareList(QStringList paths, std::function<void(bool)> picked = {});
    // Files dropped on the window, in drop order, handed over like a second start's
    // (MyShareIntake); not waited for.
    Q_INVOKABLE void playDroppedUrls(const QList<QUrl> &urls);
    // Whether a song change runs: play_ssong from its start until the new song was asked to play
    // (or could not be made current). The stopped player in between is no stop of the user's.
    bool isChangingSong() const { return m_changingSong > 0; }

    // --- playlists ----------------------------------------------------------------------------
    // The local playlists' ids (row 1100016); empty when the row is missing or not a list.
    QCoro::Task<QList<qint64>> localDB_getListPids();
    // The local playlists' records in the order of their ids (missing rows skipped); becomes
    // lists_local.
    QCoro::Task<QList<PlaylistEntity_c>> localDB_getList();
    // The songs of a playlist by the plan: of a playlist of the service or a local playlist (not
    // for one whose state is not 200: toast "不允许访问该歌单内容"), attached to the playlist
    // (PlaylistUserLists::load_playList_song; a playlist of type 101 only from the cache); the
    // history's songs, not attached; none for a pid below 0 and any other pid. `playlist` is
    // awaited at once by its caller, who keeps it alive.
    QCoro::Task<std::optional<QList<SongEntity_c>>> load_playList_song(PlaylistEntity_c &playlist,
                                                                       MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    // The history, newest first, at most historyLimit songs (rows without a song skipped), each
    // song's sid its position (0 for the newest); none without a database. The history page reads
    // the same.
    static constexpr int historyLimit = 100;
    static QCoro::Task<QList<SongEntity_c>> load_historySongs();

    // --- the user's playlists -----------------------------------------------------------------
    PlaylistUserLists *userLists() const { return m_userLists; }
    PlaylistFavory *favory() const { return m_favory; }
    PlaylistLocalLists *localLists() const { return m_localLists; }
    // Awaited by the user store after every sign-in (isInitApp: the sign-in at start-up), and
    // called after a sign-out (PlaylistUserLists).
    QCoro::Task<> signIn_todo(bool isInitApp) { return m_userLists->signIn_todo(isInitApp); }
    void signOut_todo() { m_userLists->signOut_todo(); }
    Q_INVOKABLE bool isStarPlaylist(qint64 pid) const { return m_userLists->isStarPlaylist(pid); }
    // The favourite button (PlaylistFavory): a song record as a map or JSON text, or nothing for
    // the current song; the promise gives the result (false when it was refused or not sent).
    Q_INVOKABLE MyQmlTask list_favory_addSong(const QVariant &song = {}) { return m_favory->list_favory_addSong(song); }
    Q_INVOKABLE MyQmlTask list_favory_removeSong(const QVariant &song = {}) { return m_favory->list_favory_removeSong(song); }
    // Changes the current playlist's header in place (marks, counts) and notifies its watchers.
    void updateSlist(const std::function<void(PlaylistEntity_c &)> &change);

    // The input rules of the playlist and song editors, each made once on first use. Lengths
    // count UTF-16 code units; "^…$" rules match up to the very end of the text.
    static const MyInputPattern_c &reg_playlist_name()
    {
        static const MyInputPattern_c p = MyInputPattern_c::lengths(1, 50);
        return p;
    }
    static const MyInputPattern_c &reg_playlist_depict()
    {
        static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 255);
        return p;
    }
    static const MyInputPattern_c &reg_playlist_passwd()
    {
        static const MyInputPattern_c p = MyInputPattern_c::expression(QStringLiteral("^[0-9a-zA-Z]{4,10}$"));
        return p;
    }
    static const MyInputPattern_c &reg_song_name()
    {
        static const MyInputPattern_c p = MyInputPattern_c::lengths(1, 1000);
        return p;
    }
    static const MyInputPattern_c &reg_song_artist()
    {
        static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 1000);
        return p;
    }
    // A Bilibili BV id (the two letters in any case and ten letters or digits), AV id or AU id
    // anywhere in a text.
    static const MyInputPattern_c &reg_song_src_AvidBvidAuid()
    {
        static const MyInputPattern_c p = MyInputPattern_c::expression(
            QStringLiteral("((BV|bv|Bv|bV)[\\da-zA-Z]{10})|((AV|av|Av|aV)\\d+)|((AU|au|Au|aU)\\d+)"));
        return p;
    }

    // --- test seams ---------------------------------------------------------------------------
    // The random draws of Rand mode and of the shuffle: uniform over [0, bound). A seeded
    // generator by default; tests seed it or put a scripted source in its place.
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    std::function<quint32(quint32 bound)> randomSource;
    quint32 randomBelow(quint32 bound) { return randomSource ? randomSource(bound) : m_random.bounded(bound); }
    // Length of the guard against rapid changes (1000 ms).
    int disableResetSongMs = 1000;
    // The player the queue drives: the audio store's; none before the audio store exists.
    MyAudioPlayer_c *player() const;

    // Shuffles in place: Fisher–Yates, every order equally likely.
    template <typename T>
    void shuffle(QList<T> &list)
    {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, qsizetype(randomBelow(quint32(i + 1))));
    }

signals:
    // The current song was set (also to the same song again).
    void ssongChanged();
    void slistChanged();
    // A song change was completed: a source opened and the follow-up steps were scheduled
    // (generation of the change).
    void songOpened(quint64 generation);
    void changingSongChanged();
    // A hand-over found its first song (or none): the next one may go on.
    void shareTurnPassed();
    // Every hand-over under way has put its files in the queue (or found none to play).
    void sharesTaken();
    // Songs were copied to the front of a playlist from outside its songs page and stored (the
    // song sheets' copy to another playlist): `playlist` as written, `added` the songs put in front. An
    // open songs page of that playlist takes them, so that its next save keeps them.
    void songsPrepended(const PlaylistEntity_c &playlist, const QList<SongEntity_c> &added);

protected:
    PlaylistEntity_c m_slist;
    SongEntity_c m_ssong;
    bool m_doAutoNextWhenPlayFaild = true;

private:
    enum class StepKind { Next, Prev };
    // The working mode of a step: Rand counts as Order when really-random is off.
    MyPlayModel_e workingMode() const;
    // The position of the next / previous candidate after `from` (none: the current song).
    int stepFrom(StepKind kind, std::optional<int> from) const;
    bool isCurrentGeneration(quint64 generation) const { return generation == m_songGeneration; }
    // The steps after a song opened, each only while its generation is current.
    QCoro::Task<> historyStep(SongEntity_c song, quint64 generation);
    void lyricStep(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable, quint64 generation);
    // The signed-in user's id; -1 when nobody is signed in.
    qint64 signedInUserId() const;
    void writeSetting(qint64 id, const QString &value);
    // A setter's common steps after the field changed: notify, then write the row (not waited for).
    void setStored(qint64 id, const QString &text);
    void setStoredFlag(bool &field, bool on, qint64 id);
    void removeSetting(qint64 id);
    // Applies the restored rows (step by step as the start-up restore orders them).
    QCoro::Task<> restoreLastQueue(std::optional<QString> slistText, std::optional<QString> ssongText);
    // The songs of the other handed files join the queue behind `first`, when the queue is still
    // the one it started (saved again as the queue rows).
    void extendShareQueue(const SongEntity_c &first, const QList<SongEntity_c> &songs);
    // Song-list row 110: the queue's songs (written without waiting; a failure is logged).
    void saveQueueSongs(const QList<SongEntity_c> &songs);
    void passShareTurn();

    std::optional<bool> m_hasInitIntent;
    MyPlayModel_e m_playModel = MyPlayModel_e::Order;
    std::optional<SongEntity_c> m_lastSsong;
    bool m_isReallyRand = true;
    MyAudioQuality_e m_useAudioQuality = MyAudioQuality_e::Upper;
    SonglistAutoScrollType_e m_songlistScrollType = SonglistAutoScrollType_e::None;
    QMap<QString, qint64> m_songlistScrollPostion;
    bool m_doScrollToSSong = false;
    bool m_doRestartOnPrev = false;
    bool m_doAutoScanLocalSongsWhenStartApp = false;
    PlaylistUserLists *m_userLists;
    PlaylistFavory *m_favory;
    PlaylistLocalLists *m_localLists;
    PlaylistLocalLibrary *m_localLibrary;
    QHash<QString, SongSrcAvailableValue_c> m_songSrcAvailable;

    // The guard's end, as a deadline: after a moment that held this thread past it, the events
    // that waited meanwhile (a song's end) are handled before an overdue timer would have ended it.
    QDeadlineTimer m_disableResetSongUntil;
    QRandomGenerator m_random;
    quint64 m_songGeneration = 0;
    quint64 m_playRequest = 0;
    int m_changingSong = 0;
    quint64 m_shareTickets = 0;   // hand-overs that have asked for a turn
    quint64 m_shareServing = 0;   // the hand-over whose turn it is
    int m_sharesTaking = 0;       // hand-overs whose files are not all in the queue yet
    // A step of the queue asked for while handed files are taken in waits for them: it would
    // find the first of them alone in the queue, or the queue before them.
    QCoro::Task<bool> waitForShares();
};
