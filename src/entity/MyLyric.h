#pragma once

#include "LyricEntity.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The kind of one read LRC line.
enum class _ParseLyricType_e { Lrc, Info };

// One read line: an information tag (key and value) or a lyric line (its times in tag order, in
// seconds, and its text).
struct _ParseLyricObj_c {
    QString key;   // Info only
    _ParseLyricType_e type = _ParseLyricType_e::Lrc;
    QList<double> times;
    QString text;
};

// The LRC reader. Stateless; it never fails and never throws: every malformed piece of input has
// a reading, and a text without any usable line gives an empty record.
//
// A text is cut at every "\n" and every "\r" (a CRLF leaves an empty piece, which is passed over,
// as is every empty piece); pieces are not trimmed. Each piece is read as one line:
//
//  1. An information line. Of the "[" of the line, the last one from which the rest reads as
//     "[" key ":" value "]" anything — where the key is "ti", "ar", "al", "by" or "offset" (the
//     first colon after it), or else any run of non-digits (up to its last colon that has a "]"
//     after it) — makes the line an information line: key and value exactly as written, the value
//     running to the last "]" of the line. Only ti/ar/al/by set the record (a later tag wins);
//     every other key, "offset" and upper-case "TI" among them, is dropped with its line, even
//     when time tags come before it.
//  2. Else a timed line: the first run of consecutive time tags "[m:s]", "[m:s.f]" or "[m:s:f]"
//     (each part an optionally signed decimal number, each tag with the white space after it).
//     The text is what follows the run, untrimmed; with nothing after the run it is what comes
//     before it, and a line of time tags alone is dropped. Later tags stay in the text. A tag's
//     time is minutes × 60 + seconds + the fraction's digits as a decimal fraction ("5" 0.5 s,
//     "50" 0.50 s, "345" 0.345 s); a part that does not fit 64 bits counts as 0, and a tag with
//     a negative part is at 0. Seconds are not limited to 59. One line per time, in tag order.
//  3. Else an untimed line (time -1): the line without the spaces and tabs at its ends; a blank
//     line is dropped.
//
// Lines are then ordered by a key: a line's own time, or for an untimed line the key of the line
// before it (0 at the start), so a translation stays behind its line. Keys less than a
// millisecond apart count as equal and keep their reading order (a stable merge sort).
//
// The reading is one pass per line with no backtracking: a line costs time linear in its length,
// whatever its content (a 100 KB line of "[a:" included).
class MyLyric_c {
public:
    static LyricSrcEntity_c parseLrcStr(QStringView text);

    // One line as parseLrcStr reads it; nothing when the line holds nothing to keep.
    static std::optional<_ParseLyricObj_c> _parseLrcStrLine(QStringView line);
};
