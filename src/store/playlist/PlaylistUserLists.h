#pragma once

#include "MyErrTipStr_c.h"
#include "MyLoadPlain_c.h"
#include "MyPlaylistListModel.h"
#include "MyQmlTask.h"
#include "PlaylistEntity.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class PlaylistStore;

// The signed-in user's playlists on the maker's service, kept in the database for use without
// the service: the playlists they created (`lists_my`) and those of others they starred
// (`lists_star`, with `starMap`), playlists and their songs by id, the changes of these lists,
// listen reports and the playlist search. Part of PlaylistStore, which owns one; the favourites
// are PlaylistFavory's and the local playlists PlaylistLocalLists'.
//
// Cache rows (values as text), each written after a successful network load, stamped with a
// sync time, and counted (use count + 1, use time now) whenever a load reads it:
//   setting 1100000  JSON list of the created playlists' ids        (sync time: now)
//   setting 1100011  JSON list of the created playlists' records    (sync time: now)
//   setting 1100001  JSON list of the starred playlists' ids        (sync time: now)
//   setting 1100003  the favourites playlist's id, decimal          (sync time: now)
//   playlist row pid a playlist's record without songs              (sync time: its lasted_time)
//   song row pid     a playlist's songs                             (sync time: its lasted_time)
// The writes and the use counts run as tasks of their own; a load does not wait for them.
//
// Loads follow a plan (MyLoadPlain_e): the network half, the cache half, or the network half
// and the cache half only when the service could not be reached (no usable reply: code -1).
// A service that answers with an error shows the request's own text and does not fall back. An
// answer the client cannot read under a success code is shown with the request's failure text
// and changes nothing.
//
// Changes give false when the service refuses them or cannot be reached (the service client
// shows the request's text): the lists and marks held here stay as they were; only the reloads
// that an operation always starts may change them afterwards.
class PlaylistUserLists : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyPlaylistListModel *lists_my READ lists_myModel CONSTANT)
    Q_PROPERTY(MyPlaylistListModel *lists_star READ lists_starModel CONSTANT)

public:
    explicit PlaylistUserLists(PlaylistStore *store);

    // A read of cache rows: logged, and one use of each row counted (`counting`, not waited for).
    static void cacheRead(const QString &collection, const QList<qint64> &ids, QCoro::Task<qint64> counting);
    // Whether a user is signed in, and the signed-in user's id (-1 when nobody is).
    static bool isSignedIn();
    static qint64 signedInUid();

    // Settings rows of the cache.
    static constexpr qint64 kIdCreatedPids = 1100000;
    static constexpr qint64 kIdStarPids = 1100001;
    static constexpr qint64 kIdFavoryPid = 1100003;
    static constexpr qint64 kIdCreatedInfos = 1100011;

    // --- state --------------------------------------------------------------------------------
    const QList<PlaylistEntity_c> &lists_my() const { return m_listsMy->lists(); }
    const QList<PlaylistEntity_c> &lists_star() const { return m_listsStar->lists(); }
    const QHash<qint64, bool> &starMap() const { return m_starMap; }
    MyPlaylistListModel *lists_myModel() const { return m_listsMy; }
    MyPlaylistListModel *lists_starModel() const { return m_listsStar; }
    void set_lists_my(QList<PlaylistEntity_c> lists);
    void set_lists_star(QList<PlaylistEntity_c> lists);
    // False for a pid below 0; else whether the pid is starred.
    Q_INVOKABLE bool isStarPlaylist(qint64 pid) const;
    // Sets each playlist's isstar from starMap.
    void resetPlaylist_isstar(QList<PlaylistEntity_c> &lists) const;

    // --- loads --------------------------------------------------------------------------------
    // The created playlists, in the order of their ids, into lists_my. False when nobody is
    // signed in or either the ids or the records could not be loaded.
    QCoro::Task<bool> load_playList_create(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    // The created playlists' records as the service lists them; none when they cannot be loaded.
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_playlist_create_listInfo(MyLoadPlain_e loadPlain);
    // The starred playlists into starMap and lists_star; the current playlist's star follows.
    QCoro::Task<bool> load_playlist_star(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    // The records of the pids, in the pids' order (records the service adds come after); each
    // named record without its songs and love mark and with its star from starMap. An empty
    // list at once for no pids; none when neither half found a record.
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_lists_byPids(QList<qint64> pids, bool limit_state = true,
                                                                         MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);
    // The songs of a playlist of the service or a local playlist (pid 200 to 299), attached to
    // it with songAvailable true (a local playlist never saved holds none: an empty list); none
    // when they cannot be loaded. A playlist whose state is not 200 shows "不允许访问该歌单内容"
    // and loads nothing. "passwd" goes with the request only for another user's playlist
    // protected by a password. `playlist` must outlive the load.
    QCoro::Task<std::optional<QList<SongEntity_c>>> load_playList_song(PlaylistEntity_c &playlist,
                                                                       MyLoadPlain_e loadPlain);
    // Orders records by a pid list: for each pid in turn the first record at or after the next
    // slot with that pid moves into the slot (and `adjust` runs on it); records that no pid
    // names stay after, in their order. Pids [5, 3, 9] and records 9, 5, 7 give 5, 9, 7.
    static void orderByPids(QList<PlaylistEntity_c> &records, const QList<qint64> &pids,
                            const std::function<void(PlaylistEntity_c &)> &adjust);

    // --- sign-in and sign-out -----------------------------------------------------------------
    // After a sign-in: the favourites, starred and created playlists from the cache (waited
    // for), the current playlist's star; then, unless this is the sign-in at start-up with the
    // offline start on, the same three from the service, not waited for.
    QCoro::Task<> signIn_todo(bool isInitApp);
    // After a sign-out: no created or starred playlists, no favourites, no stars; the current
    // playlist neither starred nor loved.
    void signOut_todo();

    // --- changes on the service ---------------------------------------------------------------
    // Creates a playlist; `unreachable` (when given) tells whether it failed because the service
    // could not be reached, so the add page can offer a local playlist instead.
    QCoro::Task<bool> post_createlist(PlaylistEntity_c playlist, MyObj_c<bool> *unreachable = nullptr);
    QCoro::Task<bool> post_editList(PlaylistEntity_c playlist);
    // Removes one's own playlist, or un-stars another's; then reloads the created or starred
    // playlists, not waited for, whatever the answer.
    QCoro::Task<bool> post_removelist(PlaylistEntity_c playlist);
    QCoro::Task<bool> post_setCreatedLists(QList<qint64> pids);
    QCoro::Task<bool> post_setStarLists(QList<qint64> pids);
    // Stars another user's playlist (code 4013, already starred, counts as done); nothing is
    // sent for no id, nobody signed in or one's own playlist. Reloads the starred playlists
    // before it answers, in every case.
    QCoro::Task<bool> post_addStarList(PlaylistEntity_c playlist);
    // Un-stars; the same refusals; with `reload` the starred playlists are reloaded (waited for),
    // also after a refusal.
    QCoro::Task<bool> post_removeStarList(PlaylistEntity_c playlist, bool reload);
    // Replaces a playlist's songs; the favourites' marks follow when it is the favourites.
    QCoro::Task<bool> post_setSong(PlaylistEntity_c playlist);
    // For QML: a playlist record as a map or JSON text, or nothing for the current playlist;
    // the promise gives the same bool.
    Q_INVOKABLE MyQmlTask post_addStarList(const QVariant &playlist);
    Q_INVOKABLE MyQmlTask post_removeStarList(const QVariant &playlist, bool reload = true);
    // A record handed over from QML (a map or its JSON text) as JSON; none for anything else.
    static std::optional<ordered_json> recordJsonFromQml(const QVariant &value);

    // --- listen reports and search ------------------------------------------------------------
    // Reports that a song of the playlist played to its end, with the source that played: at
    // most once per 60 s (the guard starts with every attempt, also one that sends nothing),
    // only for a pid above 0 with someone signed in. A report that fails shows nothing.
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString src);
    // Playlists of the service by text: a text of digits first loads that id, then the results.
    // None when the search fails or finds nothing.
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_search(QString text);

    // The clock of the listen guard, in ms (a steady clock; tests put theirs in its place).
    std::function<qint64()> listenClock;
    static constexpr qint64 addListenMs = 60000;
    bool addListenTimerRunning() const;

signals:
    void lists_myChanged();
    void lists_starChanged();

private:
    // The network and cache halves. Each network half sets `unreachable` (when given) to
    // whether the service could not be reached.
    QCoro::Task<std::optional<QList<qint64>>> pidsByNet(QString path, qint64 cacheRow, QString failText,
                                                        MyObj_c<bool> *unreachable);
    QCoro::Task<std::optional<QList<qint64>>> pidsByCache(qint64 cacheRow);
    QCoro::Task<std::optional<QList<qint64>>> loadPids(QString path, qint64 cacheRow, QString failText, MyLoadPlain_e loadPlain);
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> createInfosByNet(MyObj_c<bool> *unreachable);
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> createInfosByCache();
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> listsByNet(QList<qint64> pids, bool limit_state,
                                                                  MyObj_c<bool> *unreachable);
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> listsByCache(QList<qint64> pids);
    QCoro::Task<std::optional<QList<SongEntity_c>>> songsByNet(PlaylistEntity_c playlist, MyObj_c<bool> *unreachable);
    // The stored song row of a playlist; none when it is unreadable or, for a service playlist,
    // missing. A local playlist (`local`) gets its song row only at its first save: while its
    // record is stored, no song row is an empty list; without the record (deleted) it is none.
    QCoro::Task<std::optional<QList<SongEntity_c>>> songsByCache(qint64 pid, bool local);
    // One change on the service: POST with query parameters (and a JSON body when given).
    QCoro::Task<qint64> postChange(QString path, QList<std::pair<QString, QString>> query,
                                   QHash<qint64, QString> texts, std::optional<QByteArray> jsonBody = std::nullopt);
    QCoro::Task<bool> postOrder(QString path, QList<qint64> pids);
    // Stars or un-stars on the service; starMap follows a success.
    QCoro::Task<bool> starChange(PlaylistEntity_c playlist, bool star);
    // A record from QML, or the current playlist for nothing.
    std::optional<PlaylistEntity_c> playlistFromQml(const QVariant &playlist) const;
    // The current playlist's star from starMap.
    void resetSlistStar();

    PlaylistStore *m_store;
    MyPlaylistListModel *m_listsMy;
    MyPlaylistListModel *m_listsStar;
    QHash<qint64, bool> m_starMap;
    std::optional<qint64> m_addListenStarted;
};
