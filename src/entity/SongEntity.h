#pragma once

#include "MySrc.h"

#include <QList>
#include <QString>

#include <optional>

// The descriptive part of a song. JSON keys in this order: "name", "artist", "album",
// "listen_num", "duration", "created_time", "lasted_time", "append_time" (the last four may be null).
struct SongInfoEntity_c {
    QString name;
    QString artist;
    QString album;
    qint64 listen_num = 0;
    std::optional<qint64> duration;       // milliseconds
    std::optional<qint64> created_time;   // as its creator gives it
    std::optional<qint64> lasted_time;    // as its creator gives it
    std::optional<qint64> append_time;    // ms since the epoch, set when the song is added to a list

    // Throws MyJsonTypeError on a value of the wrong JSON type. Obj: ordered_json, or MyJsonNode
    // (the quick reader, which logs nothing and lets every failure pass).
    template <class Obj>
    static SongInfoEntity_c fromJson(const Obj &obj);
    // Never throws: bad text is logged ("json 解析错误") and gives an info with every default.
    static SongInfoEntity_c fromJsonStr(const QString &text);
    static SongInfoEntity_c fromUtf8(std::string_view text);
    ordered_json toJson() const;
    QString toString() const;   // compact JSON text
    std::string toUtf8() const; // the same text, written directly
    void appendUtf8(std::string &out) const;
    SongInfoEntity_c copyWith() const { return *this; }
    bool operator==(const SongInfoEntity_c &) const = default;
};

// One song as every list, queue and store handles it. Build one with designated initialisers
// (SongEntity_c{.sid = 1, .name = u"a"_s, ...}); the readers fill `info` from name and artist
// when the JSON has none.
//
// JSON (keys in this order): "sid", "name", "artist", "type", then "info", "icon", "audio",
// "video", "lyric", "script" whose values are texts: "info" the song info's JSON text, "audio" and
// "video" the JSON text of an array of the sources' text forms, the others text forms.
struct SongEntity_c {
    qint64 sid = -1;       // id within its list
    QString name;
    QString artist;
    qint64 type = -1;      // origin: 101 local file, 110 WebDAV file, 200 Bilibili / music cloud
    SongInfoEntity_c info;
    MySrc_c<MySrcInfo_c> icon;            // the cover
    QList<SongAudioSrc_c> audio;          // tried in this order when the song plays
    QList<SongVideoSrc_c> video;
    SongLyricSrc_c lyric;                 // the lyric binding
    MySrc_c<MySrcInfo_c> script;          // stored and copied, read by nothing else

    // Throws MyJsonTypeError on a field of the wrong JSON type; a bad "audio"/"video"/"info"
    // text is logged and read as far as it goes. Obj: ordered_json, or MyJsonNode (the quick
    // reader, which logs nothing and lets every failure pass).
    template <class Obj>
    static SongEntity_c fromJson(const Obj &obj);
    // Never throws: bad text is logged ("json 解析错误") and gives a song with every default.
    static SongEntity_c fromJsonStr(const QString &text);
    static SongEntity_c fromUtf8(std::string_view text);
    // A JSON array of songs; nothing (and a log line) when the text is not an array of song
    // objects or any song fails to read.
    static std::optional<QList<SongEntity_c>> listFromJsonStr(const QString &text);
    static std::optional<QList<SongEntity_c>> listFromUtf8(std::string_view text);
    static QString listToJsonStr(const QList<SongEntity_c> &songs);
    static std::string listToUtf8(const QList<SongEntity_c> &songs);

    ordered_json toJson() const;
    QString toString() const;   // compact JSON text
    // Appends the compact JSON text (the dump of toJson()), written without building it.
    void appendUtf8(std::string &out) const;
    QStringList audioToJson() const;   // the text form of each audio source
    QStringList videoToJson() const;

    // A copy (every reference and list is a value); sid replaced when given.
    SongEntity_c copyWith(std::optional<qint64> newSid = std::nullopt) const;

    // A uniform id in 0..99,999,999 that no song of the list has.
    static qint64 randSid(const QList<SongEntity_c> *list = nullptr);

    // Identity key of an audio source: 32 lower-case hex digits of an MD5. The hashed text is
    // "bili" + part + id, "webdav" + inner kind word + path + connection id, or kind word + value
    // (the value alone for Undefined). A pure-ASCII text is hashed as its bytes (the key existing
    // cache rows and file names have). Any other text is hashed as a marker byte 0x00, "u8" and
    // its UTF-8 bytes, so two different texts never share a key.
    static QString audioSrcToKey(const SongAudioSrc_c &src);
    // Whether two audio sources name the same media: same kind, and for Webdav the same inner path
    // and connection id, for Bili the same part (first addInfos item, or none) and id, otherwise
    // the same value. Sizes, qualities and hashes play no part.
    static bool contrastAudioSrc(const SongAudioSrc_c &a, const SongAudioSrc_c &b);
    static bool contrastAudioSrc(const std::optional<SongAudioSrc_c> &a, const std::optional<SongAudioSrc_c> &b);
    // A text equal for two sources exactly when contrastAudioSrc holds (for hash-based dedup).
    static QString audioSrcMatchKey(const SongAudioSrc_c &src);

    // The first audio source, or an empty one.
    SongAudioSrc_c getAudioSrc() const;
    std::optional<SongAudioSrc_c> tryGetAudioSrc(qsizetype index = 0) const;
    MySrcType_e getAudioSrcType(qsizetype index) const;
    // The file name (getFileName: the last path segment without trailing separators, extension
    // kept) of the value, or of the inner path of a Webdav source.
    static QString getAudioSrcName(const SongAudioSrc_c &src);
    bool isAudioSrcEmpty() const;
    // Whether a source of this kind can be downloaded to a file: Webdav, MyId, UrlLink, MyLink, MyCos.
    static bool canDonwloadSrc(MySrcType_e type);

    bool operator==(const SongEntity_c &) const = default;
};
