#pragma once

#include "SongEntity.h"

#include <QList>
#include <QString>

#include <optional>

// A playlist: its header and its songs.
//
// Ids: 101 local songs, 102 play history, 103/104 temporary lists (local files / a WebDAV
// folder), 110 the song row of the current list (not a list), 200-298 local playlists,
// 1,000,000 and above lists of the maker's service; negative: no list.
//
// JSON: the header keys in this order: "pid", "uid", "icon" (text form), "name", "state",
// "access", "type", "passwd", "depict", "listen", "love", "star", "song_num", "songAvailable",
// "islove", "isstar", "created_time", "lasted_time"; as read from the service, optionally "song",
// an array of song objects.
struct PlaylistEntity_c {
    qint64 pid = -1;
    qint64 uid = -1;         // 0 for local playlists
    MySrc_c<MySrcInfo_c> icon;
    QString name;
    qint64 state = -1;       // 200: the songs may be shown
    qint64 access = -1;      // 200 open, 100 protected by passwd, 0 private
    qint64 type = -1;        // 101 kept on this machine, 102 play history
    QString passwd;
    QString depict;
    qint64 listen = 0;
    qint64 love = 0;
    qint64 star = 0;
    qint64 song_num = 0;
    bool songAvailable = false;   // whether `song` holds the list's songs
    bool islove = false;
    bool isstar = false;
    std::optional<qint64> created_time;
    std::optional<qint64> lasted_time;
    QList<SongEntity_c> song;

    // Fixed ids.
    static constexpr qint64 localSongsPid = 101;
    static constexpr qint64 historyPid = 102;
    static constexpr qint64 tempLocalPid = 103;
    static constexpr qint64 tempWebdavPid = 104;
    static constexpr qint64 currentSongsRowId = 110;
    static constexpr qint64 servicePidMin = 1000000;

    // The picture read from its text form.
    static MySrc_c<MySrcInfo_c> iconFromString(const QString &iconString)
    {
        return MySrc_c<MySrcInfo_c>::fromString(iconString);
    }

    // Throws MyJsonTypeError on a header field of the wrong JSON type. A bad "song" value or song
    // is logged ("json['song'] 解析错误"); the songs read before it stay and song_num and
    // songAvailable keep the JSON's values.
    static PlaylistEntity_c fromJson(const ordered_json &obj);
    // Never throws: bad text is logged ("Json 解析失败") and gives a playlist with every default.
    static PlaylistEntity_c fromJsonStr(const QString &text);
    static PlaylistEntity_c fromUtf8(std::string_view text);
    // The header alone; "songAvailable" is always written false.
    QString toJsonStr_noSong() const;
    ordered_json toJson_noSong() const;

    // With a list: the songs, song_num its length, songAvailable true; without: no songs,
    // song_num 0, songAvailable false.
    void setSongs(std::optional<QList<SongEntity_c>> songs);
    // A copy; song, songAvailable and song_num replaced when given. Without `songs` the songs are
    // copied with their sids and songAvailable is the source's.
    PlaylistEntity_c copyWith(std::optional<QList<SongEntity_c>> songs = std::nullopt,
                              std::optional<bool> newSongAvailable = std::nullopt,
                              std::optional<qint64> newSongNum = std::nullopt) const;
    // Sum of the header fields' hashes (songs and times excluded); tells whether a header changed.
    size_t hashCode_noSong() const;

    // Appends a copy with a fresh sid and append_time now; with doDedup a song whose audio list
    // matches one already in the list is refused (false).
    bool addSong(const SongEntity_c &s, bool doDedup = false);
    // Inserts a copy first (fresh sid, append_time now). Returns true.
    bool prevSong(const SongEntity_c &s);
    // cPrevSongs on this list; then song_num and songAvailable follow the list. Number added.
    qsizetype prevSongs(const QList<SongEntity_c> &songs, bool doDedup);

    // Appends copies (fresh sids unique in the target, append_time now) in order. With doDedup a
    // song is skipped when a song now in the target, earlier copies included, has a matching audio
    // list. Returns the number added.
    static qsizetype cAddSongs(QList<SongEntity_c> &target, const QList<SongEntity_c> &songs, bool doDedup);
    // As cAddSongs, but dedup and sid uniqueness look only at the songs the target held before the
    // call, and the copies go to the front together, in their given order.
    static qsizetype cPrevSongs(QList<SongEntity_c> &target, const QList<SongEntity_c> &songs, bool doDedup);

    bool hasSongAudio(const QList<SongAudioSrc_c> &audio) const;
    // Same length and each pair at the same position names the same media; two empty lists match.
    static bool contrastSongAudio(const QList<SongAudioSrc_c> &a, const QList<SongAudioSrc_c> &b);
    // Removes the first song whose audio list matches; song_num follows when one was removed.
    // Returns whether a song was removed.
    bool removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio);

    bool operator==(const PlaylistEntity_c &) const = default;
};

// The availability counter of one song's sources, kept in memory by the play queue.
struct SongSrcAvailableValue_c {
    bool isAvailable = true;
    qint64 succNum = 0;
    qint64 faildNum = 0;

    // Unavailable while the failures exceed the successes by 3 or more.
    bool flushIsAvailable()
    {
        isAvailable = faildNum - succNum < 3;
        return isAvailable;
    }
    bool operator==(const SongSrcAvailableValue_c &) const = default;
};

// The groups of playlists on the music tab (stored as index + 1).
enum class PlayListContentType_e { Mine, Star, Local };
struct PlayListContentType_c {
    // 1 Mine, 2 Star, 3 Local; any other code gives nothing.
    static std::optional<PlayListContentType_e> toEnum(qint64 code);
};

// What a song list remembers for the next visit (stored as index + 1).
enum class SonglistAutoScrollType_e { None, Postion, Songsid };
struct SonglistAutoScrollType_c {
    static QString toName(SonglistAutoScrollType_e t);
    static QString toDepict(SonglistAutoScrollType_e t);
};
