// libFuzzer target for the LRC reader and writer and the lyric record readers. The first byte of
// an input picks the reader ("r" the LRC reader, "t" the lyric text JSON, "e" the lyric record
// JSON; any other byte by its value), the rest is the text it reads. Besides not crashing:
// - every line the LRC reader gives has a time of -1 or a finite one of 0 or more, and a text;
// - what the writer makes of a read text reads back, after one round that settles spacing and
//   times to hundredths, to a text the writer writes again byte for byte;
// - a record read from JSON writes a text that reads back to the same record and the same text.
#include "LyricEntity.h"
#include "MyLyric.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kinds[] = "rte";

void require(bool ok, const char *what)
{
    if (!ok) {
        std::printf("property failed: %s\n", what);   // stderr is closed while fuzzing
        std::fflush(stdout);
        std::abort();
    }
}

void checkLrc(const QString &text)
{
    const LyricSrcEntity_c r1 = MyLyric_c::parseLrcStr(text);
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
    const char *hit = data[0] != 0 ? std::strchr(kinds, data[0]) : nullptr;
    const size_t kind = hit ? size_t(hit - kinds) : data[0] % (sizeof(kinds) - 1);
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
