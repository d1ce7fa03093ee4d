#pragma once

// MySrc_c: a typed media reference, a value text plus a source-info record (MySrcInfo.h).
//
// Text form (stored everywhere: song and playlist JSON, rows, settings, requests): the info
// record's compact JSON object immediately followed by the value, e.g.
//     {"type":"local","size":-1,...,"hash_sha1":null}/music/a.mp3
// A record whose JSON is {} (kind Undefined) writes the value alone.
//
// Reading: a text that begins with "{" has an info part when a complete JSON object starts there
// (found by scanning strings and brackets, so a "}" inside a quoted path does not end it), the
// object holds at least one character between its braces, and no line break comes before its end.
// The info record reads that object; when it accepts it with a kind other than Undefined, the
// value is the rest of the text. Otherwise (no info part, bad JSON, a refused kind, {"type":""})
// the value is the whole text and the info record keeps what it held. So a text written from
// any reference read back gives that same reference. The reader never throws.
#include "MyJsonWriter.h"
#include "MySrcInfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace mysrc_detail {
// Length in bytes of the info part at the start of a UTF-8 text form; 0 when there is none.
size_t infoPartLength(std::string_view text);
} // namespace mysrc_detail

template <class Info = MySrcInfo_c>
class MySrc_c {
public:
    QString src;   // the value: a path, a link, an id or another reference's text form
    Info info;

    MySrc_c() = default;
    explicit MySrc_c(QString src_, Info info_ = Info()) : src(std::move(src_)), info(std::move(info_)) {}

    // A reference over the given (normally fresh) info record, filled from a text form.
    static MySrc_c fromString(const QString &text, Info info_ = Info())
    {
        MySrc_c s(QString(), std::move(info_));
        s.oFromString(text);
        return s;
    }
    template <class Obj = ordered_json>   // MyJsonNode: the quick reader (MySrcInfo.h)
    static MySrc_c fromUtf8(std::string_view text, Info info_ = Info())
    {
        MySrc_c s(QString(), std::move(info_));
        s.template oFromUtf8<Obj>(text);
        return s;
    }
    static std::optional<MySrc_c> fromStringOrNull(const std::optional<QString> &text, Info info_ = Info())
    {
        if (!text)
            return std::nullopt;
        return fromString(*text, std::move(info_));
    }

    // Fills this reference from a text form. An empty text sets the value to "" and leaves the
    // info record untouched.
    void oFromString(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        oFromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    template <class Obj = ordered_json>
    void oFromUtf8(std::string_view text)
    {
        const size_t n = mysrc_detail::infoPartLength(text);
        if (n > 0 && mysrc_detail::readInfoJsonText<Obj>(info, text.substr(0, n), true))
            text.remove_prefix(n);
        src = QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    QString toString() const
    {
        if (info.type == MySrcType_e::Undefined)
            return src;   // kept exactly, unpaired surrogates and all
        std::string head;
        MyJsonWriter w(head);
        info.writeJson(w);
        return QString::fromStdString(head) + src;
    }
    std::string toUtf8() const
    {
        std::string out;
        appendUtf8(out);
        return out;
    }
    // Appends the text form.
    void appendUtf8(std::string &out) const
    {
        if (info.type != MySrcType_e::Undefined) {
            MyJsonWriter w(out);
            info.writeJson(w);
        }
        MyJsonWriter::appendUtf8(out, src);
    }

    MySrc_c copyWith() const { return *this; }
    void setInfo(Info i) { info = std::move(i); }

    size_t hashCode() const { return info.hashCode() + qHash(src); }
    // Equal when value and every info field are equal (hashCode() may serve as a pre-check only).
    bool operator==(const MySrc_c &other) const { return src == other.src && info == other.info; }
};

template <class Info>
size_t qHash(const MySrc_c<Info> &s, size_t seed = 0)
{
    return s.hashCode() ^ seed;
}

using SongAudioSrc_c = MySrc_c<SongAudioSrcInfo_c>;
using SongVideoSrc_c = MySrc_c<SongVideoSrcInfo_c>;
using WebdavSrc_c = MySrc_c<WebdavSrcInfo_c>;
using SongLyricSrc_c = MySrc_c<SongAppendLyricInfo_c>;

// The resolved playable addresses of a song's source, kept by the play queue.
struct SongSrcCacheValue_c {
    qint64 deadline = 0;   // seconds since the epoch after which the addresses are stale; 0 for none
    QList<SongAudioSrc_c> audio;
    QList<SongVideoSrc_c> video;
};

// A pending download of the media now playing into the disk cache.
struct MediaSrcLockCache_c {
    qint64 id = -1;                     // the file-cache id to store under
    std::optional<SongAudioSrc_c> audio;
    std::optional<SongVideoSrc_c> video;
    QString fileName;

    // "audio_" + quality name, "video_" + quality name.
    static QString getAudioName(const QString &qualityName) { return QStringLiteral("audio_") + qualityName; }
    static QString getVideoName(const QString &qualityName) { return QStringLiteral("video_") + qualityName; }
};
