/*
 * Builds playlists from JSON, writes their header without the songs, and adds, finds and removes
 * songs. Songs added or prepended go in as copies with a new sid and the current time as
 * append_time, so the caller's songs stay unchanged. Two songs are duplicates when their audio
 * lists match position by position; single additions compare the lists directly, while batches
 * look up text keys in a set. The member methods that add songs then update song_num and
 * songAvailable, but the static batch functions change only the list they are given.
 */
#include "PlaylistEntity.h"

#include "MyEntityJson.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>

using namespace myjson;

namespace {

// A text equal for two audio lists exactly when contrastSongAudio holds: the sources' match keys,
// each prefixed by its length.
QString audioListKey(const QList<SongAudioSrc_c> &audio)
{
    // The length prefix keeps the borders between keys: "ab","c" gives "2:ab1:c" and "a","bc"
    // gives "1:a2:bc", where plain joining would give "abc" for both.
    QString key;
    for (const SongAudioSrc_c &s : audio) {
        const QString k = SongEntity_c::audioSrcMatchKey(s);
        key += QString::number(k.size()) + u':' + k;
    }
    return key;
}

qint64 freshSid(const QSet<qint64> &taken)
{
    // Draws from 0 to 99999999 until a number is free. The result is not recorded here: the caller
    // must insert it into `taken` before the next call, or the same sid could be drawn twice.
    for (;;) {
        const qint64 sid = QRandomGenerator::global()->bounded(100000000);
        if (!taken.contains(sid))
            return sid;
    }
}

// Copies of the songs to add, with fresh sids unique among `sids` and append_time now. With
// `keys`, a song whose audio list key is in it is skipped; with `growKeys`, each added song's key
// joins `keys` (so a batch dedups against itself too).
QList<SongEntity_c> copiesToAdd(const QList<SongEntity_c> &songs, QSet<qint64> &sids, QSet<QString> *keys, bool growKeys)
{
    // Read once, so all songs of a batch share the same append_time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<SongEntity_c> out;
    out.reserve(songs.size());
    for (const SongEntity_c &s : songs) {
        if (keys) {
            const QString k = audioListKey(s.audio);
            if (keys->contains(k))
                continue;
            // Without growKeys the set holds only the target's keys, so two matching songs in one
            // batch are both added if the target has no match.
            if (growKeys)
                keys->insert(k);
        }
        SongEntity_c copy = s.copyWith(freshSid(sids));
        copy.info.append_time = now;
        sids.insert(copy.sid);
        out << std::move(copy);
    }
    return out;
}

QList<SongEntity_c> copiesFor(const QList<SongEntity_c> &target, const QList<SongEntity_c> &songs, bool doDedup, bool growKeys)
{
    QSet<qint64> sids;
    QSet<QString> keys;
    // The sids are collected even without dedup, because the new ones must not repeat them. The
    // keys are built once here, so each added song costs a set lookup and not a pass over the
    // target.
    for (const SongEntity_c &s : target) {
        sids.insert(s.sid);
        if (doDedup)
            keys.insert(audioListKey(s.audio));
    }
    return copiesToAdd(songs, sids, doDedup ? &keys : nullptr, growKeys);
}

SongEntity_c freshCopy(const SongEntity_c &s, const QList<SongEntity_c> &list)
{
    SongEntity_c copy = s.copyWith(SongEntity_c::randSid(&list));
    copy.info.append_time = QDateTime::currentMSecsSinceEpoch();
    return copy;
}

} // namespace

// ---- JSON

PlaylistEntity_c PlaylistEntity_c::fromJson(const ordered_json &obj)
{
    PlaylistEntity_c p;
    p.pid = getInt(obj, "pid", -1);
    p.uid = getInt(obj, "uid", -1);
    if (const ordered_json *v = find(obj, "icon"))
        p.icon = MySrc_c<MySrcInfo_c>::fromUtf8(toUtf8Ref(*v, "icon"));
    p.name = getStr(obj, "name");
    p.state = getInt(obj, "state", -1);
    p.access = getInt(obj, "access", -1);
    p.type = getInt(obj, "type", -1);
    p.passwd = getStr(obj, "passwd");
    p.depict = getStr(obj, "depict");
    p.listen = getInt(obj, "listen", 0);
    p.love = getInt(obj, "love", 0);
    p.star = getInt(obj, "star", 0);
    p.song_num = getInt(obj, "song_num", 0);
    p.songAvailable = getBool(obj, "songAvailable", false);
    p.islove = getBool(obj, "islove", false);
    p.isstar = getBool(obj, "isstar", false);
    p.created_time = getOptInt(obj, "created_time");
    p.lasted_time = getOptInt(obj, "lasted_time");

    const ordered_json *songs = find(obj, "song");
    if (!songs)
        return p;
    // The song list has its own try, so an error in it is logged and the header fields already
    // read are kept. song_num and songAvailable are replaced only after every item was read; until
    // then they hold the header's values.
    try {
        if (!songs->is_array())
            throw MyJsonTypeError(std::string("\"song\": expected a list, got ") + songs->type_name());
        p.song.reserve(qsizetype(songs->size()));
        for (const auto &item : *songs)
            p.song << SongEntity_c::fromJson(item);
        p.song_num = p.song.size();
        p.songAvailable = true;
    } catch (const std::exception &e) {
        logRecordError("json['song'] 解析错误", errorText(e), dumpJson(*songs));
    }
    return p;
}

PlaylistEntity_c PlaylistEntity_c::fromUtf8(std::string_view text)
{
    return readJsonText(text, recordLog(), "Json 解析失败", fromJson, PlaylistEntity_c());
}

PlaylistEntity_c PlaylistEntity_c::fromJsonStr(const QString &text)
{
    // The temporary byte array lives until the end of this full expression, so the view into it
    // stays valid during the call.
    return fromUtf8(view(text.toUtf8()));
}

ordered_json PlaylistEntity_c::toJson_noSong() const
{
    ordered_json j;
    j["pid"] = pid;
    j["uid"] = uid;
    j["icon"] = icon.toUtf8();
    j["name"] = toStd(name);
    j["state"] = state;
    j["access"] = access;
    j["type"] = type;
    j["passwd"] = toStd(passwd);
    j["depict"] = toStd(depict);
    j["listen"] = listen;
    j["love"] = love;
    j["star"] = star;
    j["song_num"] = song_num;
    // Fixed to false whatever the member holds, since this object carries no songs; song_num still
    // tells how many there are.
    j["songAvailable"] = false;
    j["islove"] = islove;
    j["isstar"] = isstar;
    j["created_time"] = optToJson(created_time);
    j["lasted_time"] = optToJson(lasted_time);
    return j;
}

QString PlaylistEntity_c::toJsonStr_noSong() const { return dumpJson(toJson_noSong()); }

// ---- songs

void PlaylistEntity_c::setSongs(std::optional<QList<SongEntity_c>> songs)
{
    // Nothing and an empty list both leave no songs and a count of 0; only songAvailable tells
    // them apart, false for nothing and true for an empty list.
    songAvailable = songs.has_value();
    song = songs ? std::move(*songs) : QList<SongEntity_c>();
    song_num = song.size();
}

PlaylistEntity_c PlaylistEntity_c::copyWith(std::optional<QList<SongEntity_c>> songs, std::optional<bool> newSongAvailable,
                                            std::optional<qint64> newSongNum) const
{
    // Each argument replaces its own field only. Passing songs does not update song_num or
    // songAvailable, so a caller who needs them to agree passes all three.
    PlaylistEntity_c c = *this;
    if (songs)
        c.song = std::move(*songs);
    if (newSongAvailable)
        c.songAvailable = *newSongAvailable;
    if (newSongNum)
        c.song_num = *newSongNum;
    return c;
}

size_t PlaylistEntity_c::hashCode_noSong() const
{
    const auto flag = [](bool b) -> size_t { return b ? 1231 : 1237; };
    // The two times are left out along with the songs. The terms are summed, so swapped values
    // collide: love 1 with star 2 hashes like love 2 with star 1. Equal hashes therefore do not
    // prove equal headers.
    return qHash(pid) + qHash(uid) + icon.hashCode() + qHash(name) + qHash(state) + qHash(access) + qHash(type)
        + qHash(passwd) + qHash(depict) + qHash(listen) + qHash(love) + qHash(star) + qHash(song_num)
        + flag(songAvailable) + flag(islove) + flag(isstar);
}

bool PlaylistEntity_c::addSong(const SongEntity_c &s, bool doDedup)
{
    if (doDedup && hasSongAudio(s.audio))
        return false;
    // The copy is complete before the list grows, so `s` may itself be an element of `song`.
    song << freshCopy(s, song);
    song_num = song.size();
    songAvailable = true;
    return true;
}

bool PlaylistEntity_c::prevSong(const SongEntity_c &s)
{
    // No duplicate check is made here, unlike in addSong, so the result is always true.
    song.prepend(freshCopy(s, song));
    song_num = song.size();
    songAvailable = true;
    return true;
}

qsizetype PlaylistEntity_c::prevSongs(const QList<SongEntity_c> &songs, bool doDedup)
{
    const qsizetype n = cPrevSongs(song, songs, doDedup);
    song_num = song.size();
    songAvailable = true;
    return n;
}

qsizetype PlaylistEntity_c::cAddSongs(QList<SongEntity_c> &target, const QList<SongEntity_c> &songs, bool doDedup)
{
    // Keys grow during the batch, so with doDedup only the first of several matching songs in
    // `songs` is appended.
    const QList<SongEntity_c> copies = copiesFor(target, songs, doDedup, true);
    target << copies;
    return copies.size();
}

qsizetype PlaylistEntity_c::cPrevSongs(QList<SongEntity_c> &target, const QList<SongEntity_c> &songs, bool doDedup)
{
    // Keys do not grow here: doDedup skips songs the target already has, but repeats within
    // `songs` all go in.
    QList<SongEntity_c> copies = copiesFor(target, songs, doDedup, false);
    // Must be taken before the next line, which appends the target to `copies`. Target [A] with
    // songs [B, C] becomes [B, C, A], and the result is 2, not 3.
    const qsizetype n = copies.size();
    target = copies << target;
    return n;
}

bool PlaylistEntity_c::contrastSongAudio(const QList<SongAudioSrc_c> &a, const QList<SongAudioSrc_c> &b)
{
    // Order counts: [x, y] does not match [y, x] unless x and y match each other. Two empty lists
    // do match, so songs without audio are duplicates of one another.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SongEntity_c::contrastAudioSrc(a[i], b[i]))
            return false;
    return true;
}

bool PlaylistEntity_c::hasSongAudio(const QList<SongAudioSrc_c> &audio) const
{
    return std::any_of(song.cbegin(), song.cend(), [&](const SongEntity_c &s) { return contrastSongAudio(s.audio, audio); });
}

bool PlaylistEntity_c::removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio)
{
    for (qsizetype i = 0; i < song.size(); ++i) {
        if (contrastSongAudio(song[i].audio, audio)) {
            // Removal shifts the later indexes, so the loop ends here; further matches stay in the
            // list.
            song.removeAt(i);
            // A loaded list counts its songs; a header that only knew the count loses one.
            song_num = songAvailable ? song.size() : std::max<qint64>(0, song_num - 1);
            return true;
        }
    }
    return false;
}

// ---- small enumerations

std::optional<PlayListContentType_e> PlayListContentType_c::toEnum(qint64 code)
{
    switch (code) {
    case 1: return PlayListContentType_e::Mine;
    case 2: return PlayListContentType_e::Star;
    case 3: return PlayListContentType_e::Local;
    default: return std::nullopt;
    }
}

QString SonglistAutoScrollType_c::toName(SonglistAutoScrollType_e t)
{
    switch (t) {
    case SonglistAutoScrollType_e::None: return QStringLiteral("不记录");
    case SonglistAutoScrollType_e::Postion: return QStringLiteral("最后滚动位置");
    case SonglistAutoScrollType_e::Songsid: return QStringLiteral("最后播放歌曲");
    }
    // Reached only for a value that is none of the enumerators, such as one cast from an unlisted
    // number.
    return QString();
}

QString SonglistAutoScrollType_c::toDepict(SonglistAutoScrollType_e t)
{
    switch (t) {
    // An empty text here means there is nothing to describe; a value outside the enumerators gives
    // the same result, so callers cannot tell the two apart.
    case SonglistAutoScrollType_e::None: return QString();
    case SonglistAutoScrollType_e::Postion:
        return QStringLiteral("记录每个歌曲列表最后滚动到的位置，下一次进入歌曲列表时，自动滚动到该位置。");
    case SonglistAutoScrollType_e::Songsid:
        return QStringLiteral("记录每个歌曲列表最后播放歌曲，下一次进入歌曲列表时，自动滚动到这首歌曲的位置。");
    }
    return QString();
}
