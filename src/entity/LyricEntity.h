#pragma once

// The lyric records: a lyric's text (LyricSrcEntity_c) with its timed lines
// (LyricSrcItemEntity_c), and the lyric record around it (LyricEntity_c: who made it, what it is
// called, where its text lives). Their JSON is what the maker's service sends and receives and
// what the lyric collections hold; the upload compares the MD5 of a text's JSON bytes with the
// service's `src_hash`, so the key order and the number forms below are part of the contract.
// The LRC form of a text is MyLyric_c's (MyLyric.h) and LyricSrcEntity_c::toLyricString.
#include "MyJson.h"
#include "MySrc.h"
#include "MySrcInfo.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One line. time: seconds from the start of the song; -1 for a line without a time of its own,
// shown after the timed line before it (a translation). JSON {"time": real, "content": text};
// the time is always written as a real (12.0, -1.0).
struct LyricSrcItemEntity_c {
    double time = 0;
    QString content;

    // "time" a number (an integer reads as a real), anything else or missing 0; "content" a text,
    // missing "". Throws MyJsonTypeError when obj is not an object or "content" is not a text.
    static LyricSrcItemEntity_c fromJson(const ordered_json &obj);
    ordered_json toJson() const;

    // Adds `seconds` to the time of every line above 0; lines at 0 and untimed lines keep theirs.
    // Nothing happens for exactly 0.
    static void offsetTime(QList<LyricSrcItemEntity_c> &lines, double seconds);

    bool operator==(const LyricSrcItemEntity_c &) const = default;
};
Q_DECLARE_TYPEINFO(LyricSrcItemEntity_c, Q_RELOCATABLE_TYPE);

// A song's lyric binding with the same value and its own copy of the info (kind and offset):
// changing the copy's offset leaves the first binding alone.
inline SongLyricSrc_c copySrcItem(const SongLyricSrc_c &binding) { return SongLyricSrc_c(binding.src, binding.info); }

// A lyric text: the four LRC information tags and the lines in display order.
// JSON {"ti", "ar", "al", "by", "lrc": [lines]}, in that key order.
struct LyricSrcEntity_c {
    QString ti;   // title
    QString ar;   // artist
    QString al;   // album
    QString by;   // author of the file
    QList<LyricSrcItemEntity_c> lrc;

    // An empty object gives an empty text. "ti"/"ar"/"al"/"by": texts, missing "". "lrc": a list
    // of line objects, or a text holding such a list ("" for none); any other value or a missing
    // key gives no lines. Throws MyJsonTypeError on a present value of the wrong kind (a number
    // where a text belongs, a line that is not an object, an "lrc" text that is not a list).
    static LyricSrcEntity_c fromJson(const ordered_json &obj);
    // Never throws: bad text logs "json解析错误" [error, text] (logger "LyricStore") and gives an
    // empty text.
    static LyricSrcEntity_c fromJsonStr(const QString &text);
    ordered_json toJson() const;
    QString toJsonStr() const;              // compact JSON, the bytes the service hashes
    // The lowercase hexadecimal MD5 of toJsonStr's UTF-8 bytes (what `src_hash` holds).
    QString jsonMd5() const;
    LyricSrcEntity_c copyWith() const { return *this; }   // a deep copy: the lines are values

    // The LRC text of the lines in list order, one "[mm:ss.xx]content\n" per timed line
    // (MyParse_c::formatLyricTimeStr) and the bare "content\n" per untimed one, so that reading
    // it back puts the untimed line behind the timed line it follows. No information tags.
    QString toLyricString() const;

    bool isEmpty() const { return lrc.isEmpty(); }
    bool operator==(const LyricSrcEntity_c &) const = default;
};

// A lyric record. Fields in their JSON order with their defaults. `type` says where the text
// lives: -1 nowhere (a text already in memory), 101 a local ".lrc" file (src_info's
// src_position), 110 a side-car of a song source (src_info), 200 the service (by lrcid); the
// program itself also marks a text found in a song's tags or side-car with 400. Local files
// get lrcids from 1,000,000 upward.
struct LyricEntity_c {
    qint64 lrcid = -1;
    qint64 uid = -1;          // the owner on the service
    qint64 copyright = -1;    // 10 own work, 20 a permitted reprint
    qint64 state = -1;        // 200 available
    qint64 access = -1;       // 200 public, 0 private
    qint64 type = -1;
    QString name;
    QString artist;
    QString depict;
    qint64 love = 0;
    qint64 used = 0;
    bool infoAvailable = false;   // the descriptive fields came from the service or a scan
    LyricSrcInfo_c src_info;
    LyricSrcEntity_c src;         // the text; JSON key "src"
    std::optional<QString> src_hash;
    bool srcAvailable = false;    // `src` holds the real text
    bool islove = false;
    bool isused = false;
    std::optional<qint64> created_time;   // ms since the epoch
    std::optional<qint64> lasted_time;    // for a local file, its change time

    static constexpr qint64 typeNone = -1;
    static constexpr qint64 typeLocalFile = 101;
    static constexpr qint64 typeSideCar = 110;
    static constexpr qint64 typeService = 200;
    static constexpr qint64 typeFound = 400;
    static constexpr qint64 localLrcidBase = 1000000;

    // Missing integers take their defaults above, missing texts "", missing booleans false;
    // src_hash, created_time, lasted_time may be null. "src_info", when present, is a text
    // holding a LyricSrcInfo_c's JSON. "src", when present and not empty, is read as a text
    // record; when that fails the failure is logged ("json['src'] 解析错误") and src stays empty.
    // Throws MyJsonTypeError on any other value of the wrong kind.
    static LyricEntity_c fromJson(const ordered_json &obj);
    // Never throws: bad text logs "json 解析错误" (logger "LyricStore") and gives a default record.
    static LyricEntity_c fromJsonStr(const QString &text);
    // fromJson for records of the maker's service (and their cache rows): such a record never
    // names a file of this machine, so a type 101 or 110 reads as 200 and src_info is dropped.
    static LyricEntity_c fromServiceJson(const ordered_json &obj);
    // The record without its text, keys "lrcid", "uid", "copyright", "state", "access", "type",
    // "name", "artist", "depict", "love", "used", "infoAvailable", "src_info" (src_info's JSON as
    // a nested text), "src_hash", "srcAvailable", "islove", "isused", "created_time",
    // "lasted_time". What the lyric collections store.
    ordered_json toJson_noSrc() const;
    QString toJsonStr_noSrc() const;

    // A copy with those fields replaced where given; src_info and src are copied deeply.
    LyricEntity_c copyWith(std::optional<qint64> access_ = std::nullopt, std::optional<qint64> copyright_ = std::nullopt,
                           std::optional<QString> depict_ = std::nullopt) const;

    // Whether two records are the same lyric: for type 101 the same src_info path, else the same
    // lrcid (and the same type either way).
    bool isSameLyric(const LyricEntity_c &other) const;
    // Appends `item` unless `list` holds the same lyric already; whether it appended.
    static bool addItem(QList<LyricEntity_c> &list, const LyricEntity_c &item);

    bool operator==(const LyricEntity_c &) const = default;
};
// Moved as bytes when a list grows or sorts: every member is Qt's own, or an optional of one.
Q_DECLARE_TYPEINFO(LyricEntity_c, Q_RELOCATABLE_TYPE);

// A lyric record as a route argument (the timing editor's).
Q_DECLARE_METATYPE(LyricEntity_c)
