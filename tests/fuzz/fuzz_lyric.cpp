// libFuzzer target for the LRC reader and writer and the lyric record readers. The first byte of
// an input picks the reader ("r" the LRC reader, "t" the lyric text JSON, "e" the lyric record
// JSON; any other byte by its value), the rest is the text it reads. Besides not crashing:
// - every line the LRC reader gives has a time of -1 or a finite one of 0 or more, and a text;
// - its lines stand in the order of a stable merge of the lines as read one by one, keys equal
//   when less than a millisecond apart (an untimed line keyed as the timed line before it);
// - what the writer makes of a read text reads back, after one round that settles spacing and
//   times to hundredths, to a text the writer writes again byte for byte;
// - a record read from JSON writes a text that reads back to the same record and the same text.
#include "FuzzCheck.h"
#include "LyricEntity.h"
#include "MyGlobalUtil_c.h"
#include "MyLyric.h"

#include <cmath>

namespace {

constexpr char kinds[] = "rte";

// The lyric lines of `text` read line by line, in the order of the stable millisecond merge.
QList<LyricSrcItemEntity_c> mergedLines(const QString &text)
{
    struct Keyed {
        double key;
        LyricSrcItemEntity_c line;
    };
    QList<Keyed> read;
    double last = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        const std::optional<_ParseLyricObj_c> obj = i > from ? MyLyric_c::_parseLrcStrLine(QStringView(text).sliced(from, i - from))
                                                             : std::nullopt;
        from = i + 1;
        if (!obj || obj->type == _ParseLyricType_e::Info)
            continue;
        if (obj->times.isEmpty())
            read.append(Keyed{last, {-1, obj->text}});
        for (double t : obj->times) {
            read.append(Keyed{t, {t, obj->text}});
            last = t;
        }
    }
    read = MyGlobalUtil_c::mergeSort(std::move(read), [](const Keyed &a, const Keyed &b) {
        const double d = (a.key - b.key) * 1000;
        return d >= 1 ? 1 : d <= -1 ? -1 : 0;
    });
    QList<LyricSrcItemEntity_c> lines;
    for (const Keyed &k : std::as_const(read))
        lines.append(k.line);
    return lines;
}

void checkLrc(const QString &text)
{
    const LyricSrcEntity_c r1 = MyLyric_c::parseLrcStr(text);
    require(r1.lrc == mergedLines(text), "lines stand in merge order");
    for (const LyricSrcItemEntity_c &line : r1.lrc) {
        require(line.time == -1 || (std::isfinite(line.time) && line.time >= 0), "a time is -1 or finite and not negative");
        require(!line.content.isEmpty(), "a line has a text");
    }
    const QString w1 = r1.toLyricString();
    const QString w2 = MyLyric_c::parseLrcStr(w1).toLyricString();
    require(MyLyric_c::parseLrcStr(w2).toLyricString() == w2, "written text is stable");
    (void)MyLyric_c::_parseLrcStrLine(text);
}

void checkText(const QString &text)
{
    const LyricSrcEntity_c r1 = LyricSrcEntity_c::fromJsonStr(text);
    const QString t1 = r1.toJsonStr();
    const LyricSrcEntity_c r2 = LyricSrcEntity_c::fromJsonStr(t1);
    require(r2 == r1, "lyric text reads back equal");
    require(r2.toJsonStr() == t1, "lyric text JSON is stable");
    require(r2.jsonMd5().size() == 32, "hash is 32 hex digits");
}

void checkRecord(const QString &text)
{
    LyricEntity_c r1 = LyricEntity_c::fromJsonStr(text);
    const QString t1 = r1.toJsonStr_noSrc();
    const LyricEntity_c r2 = LyricEntity_c::fromJsonStr(t1);
    r1.src = LyricSrcEntity_c();
    require(r2 == r1, "lyric record reads back equal");
    require(r2.toJsonStr_noSrc() == t1, "lyric record text is stable");
    const ordered_json j = ordered_json::parse(t1.toStdString(), nullptr, false);
    if (!j.is_discarded()) {
        const LyricEntity_c s = LyricEntity_c::fromServiceJson(j);
        require(s.type != LyricEntity_c::typeLocalFile && s.type != LyricEntity_c::typeSideCar, "service type is no file");
        require(s.src_info.type == MySrcType_e::Undefined, "service record names no file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t kind = fuzzKind(data[0], kinds);
    // Callers hand the readers QStrings (files and answers are decoded first).
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (kinds[kind]) {
    case 'r': checkLrc(text); break;
    case 't': checkText(text); break;
    case 'e': checkRecord(text); break;
    default: break;
    }
    return 0;
}
