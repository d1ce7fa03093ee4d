#include "MyLyric.h"

#include "MyGlobalUtil_c.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The white space of the reader's patterns: ECMAScript's \s.
bool isSpace(char16_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An optionally signed run of digits at `at`: its end, or -1 when there is no digit.
struct Number {
    qsizetype begin = 0;   // the sign or the first digit
    qsizetype end = -1;
    qsizetype digits = 0;
};

Number number(QStringView s, qsizetype at)
{
    Number n;
    n.begin = at;
    qsizetype i = at;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype first = i;
    while (i < s.size() && isDigit(s[i].unicode()))
        ++i;
    n.digits = i - first;
    n.end = n.digits > 0 ? i : -1;
    return n;
}

// The value of a signed number; nothing when it does not fit 64 bits.
std::optional<qint64> valueOf(QStringView s, const Number &n)
{
    qsizetype i = n.begin;
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-')
        negative = s[i++] == u'-';
    // Accumulated as a negative number: the range of qint64 reaches one further below zero.
    qint64 v = 0;
    for (; i < n.end; ++i) {
        const int d = s[i].unicode() - u'0';
        if (v < (std::numeric_limits<qint64>::min() + d) / 10)
            return std::nullopt;
        v = v * 10 - d;
    }
    if (!negative) {
        if (v == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -v;
    }
    return v;
}

// One time tag "[" m ":" s ( ("." | ":") f )? "]" at `at`: the index after it and its time.
struct Tag {
    qsizetype end = -1;
    double time = 0;
};

Tag timeTag(QStringView s, qsizetype at)
{
    Tag tag;
    if (at >= s.size() || s[at] != u'[')
        return tag;
    const Number m = number(s, at + 1);
    if (m.end < 0 || m.end >= s.size() || s[m.end] != u':')
        return tag;
    const Number sec = number(s, m.end + 1);
    if (sec.end < 0 || sec.end >= s.size())
        return tag;
    qsizetype close = sec.end;
    Number f;
    if (s[close] == u'.' || s[close] == u':') {
        f = number(s, close + 1);
        if (f.end < 0)
            return tag;   // "[1:2.]": the optional part does not match and "." is no "]"
        close = f.end;
    }
    if (close >= s.size() || s[close] != u']')
        return tag;
    tag.end = close + 1;
    const qint64 minutes = valueOf(s, m).value_or(0);
    const qint64 seconds = valueOf(s, sec).value_or(0);
    const qint64 fraction = f.end < 0 ? 0 : valueOf(s, f).value_or(0);
    if (minutes < 0 || seconds < 0 || fraction < 0)
        return tag;   // at 0
    tag.time = double(minutes) * 60 + double(seconds);
    if (fraction > 0)
        tag.time += double(fraction) / std::pow(10.0, double(f.digits));
    return tag;
}

// The information reading of a line: key and value, or nothing.
struct InfoTag {
    qsizetype keyBegin = -1;
    qsizetype colon = -1;
    qsizetype close = -1;   // the last "]" of the line
};

std::optional<InfoTag> infoTag(QStringView s)
{
    const qsizetype close = s.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    static constexpr std::u16string_view fixedKeys[] = {u"ti", u"ar", u"al", u"by", u"offset"};
    // Right to left: the last "[" that reads wins. `colon` is the last ":" before `close` that no
    // digit separates from the position reached (the key of the non-digit alternative may not
    // hold a digit).
    qsizetype colon = -1;
    for (qsizetype i = close - 1; i >= 0; --i) {
        const char16_t c = s[i].unicode();
        if (isDigit(c)) {
            colon = -1;
        } else if (c == u':') {
            if (colon < 0)
                colon = i;
        } else if (c == u'[') {
            const QStringView rest = s.sliced(i + 1);
            for (std::u16string_view key : fixedKeys) {
                const qsizetype k = qsizetype(key.size());
                if (rest.startsWith(QStringView(key.data(), k)) && rest.size() > k && rest[k] == u':' && i + 1 + k < close)
                    return InfoTag{i + 1, i + 1 + k, close};
            }
            if (colon >= 0)
                return InfoTag{i + 1, colon, close};
        }
    }
    return std::nullopt;
}

// A read line, before its texts are copied out: the kind, key and text as spans of the line.
struct LineView {
    _ParseLyricType_e type = _ParseLyricType_e::Lrc;
    QStringView key;
    QStringView text;
    QVarLengthArray<double, 4> times;
};

std::optional<LineView> readLine(QStringView s)
{
    LineView out;
    if (const std::optional<InfoTag> info = infoTag(s)) {
        out.type = _ParseLyricType_e::Info;
        out.key = s.sliced(info->keyBegin, info->colon - info->keyBegin);
        out.text = s.sliced(info->colon + 1, info->close - info->colon - 1);
        return out;
    }
    // The first "[" that starts a time tag starts the run. A failed tag never reads past the next
    // "[", so the search stays linear.
    for (qsizetype at = s.indexOf(u'['); at >= 0; at = s.indexOf(u'[', at + 1)) {
        Tag tag = timeTag(s, at);
        if (tag.end < 0)
            continue;
        qsizetype end = at;
        while (tag.end >= 0) {
            out.times.append(tag.time);
            end = tag.end;
            while (end < s.size() && isSpace(s[end].unicode()))
                ++end;
            tag = timeTag(s, end);
        }
        out.text = end < s.size() ? s.sliced(end) : s.first(at);
        if (out.text.isEmpty())
            return std::nullopt;
        return out;
    }
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    if (b == e)
        return std::nullopt;
    out.text = s.sliced(b, e - b);
    return out;
}

// A line's sort key and where the line stands in read order: the sort moves these small
// records, not the lines.
struct KeyedIndex {
    double key = 0;
    qsizetype index = 0;
};

// The order of the stable merge that compares keys to the millisecond (keys less than 1 ms apart
// are equal). Where every two different keys are 1 ms or more apart, that order is the keys' own
// with ties kept in read order, which an unstable sort of (key, index) gives without a buffer;
// only keys closer than that (such as 1.0004 and 1.0008, equal to the merge though not to each
// other's neighbours) take the merge itself.
void sortByKey(QList<KeyedIndex> &keys, QList<LyricSrcItemEntity_c> &lines)
{
    std::sort(keys.begin(), keys.end(), [](const KeyedIndex &a, const KeyedIndex &b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    const auto close = std::adjacent_find(keys.cbegin(), keys.cend(), [](const KeyedIndex &a, const KeyedIndex &b) {
        return a.key != b.key && (b.key - a.key) * 1000 < 1;
    });
    if (close != keys.cend()) {
        std::sort(keys.begin(), keys.end(), [](const KeyedIndex &a, const KeyedIndex &b) { return a.index < b.index; });
        keys = MyGlobalUtil_c::mergeSort(std::move(keys), [](const KeyedIndex &a, const KeyedIndex &b) {
            const double d = (a.key - b.key) * 1000;
            return d >= 1 ? 1 : d <= -1 ? -1 : 0;
        });
    }
    // Line k of the result is line keys[k].index of the reading: follow each cycle of that
    // permutation, moving every line once; a placed slot is marked by pointing at itself.
    LyricSrcItemEntity_c *line = lines.data();
    for (qsizetype start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start)
            continue;
        LyricSrcItemEntity_c held = std::move(line[start]);
        qsizetype at = start;
        for (qsizetype from = keys[at].index; from != start; from = keys[at].index) {
            line[at] = std::move(line[from]);
            keys[at].index = at;
            at = from;
        }
        line[at] = std::move(held);
        keys[at].index = at;
    }
}

} // namespace

std::optional<_ParseLyricObj_c> MyLyric_c::_parseLrcStrLine(QStringView line)
{
    const std::optional<LineView> v = readLine(line);
    if (!v)
        return std::nullopt;
    _ParseLyricObj_c obj;
    obj.type = v->type;
    obj.key = v->key.toString();
    obj.text = v->text.toString();
    obj.times = QList<double>(v->times.cbegin(), v->times.cend());
    return obj;
}

LyricSrcEntity_c MyLyric_c::parseLrcStr(QStringView text)
{
    LyricSrcEntity_c out;
    QList<LyricSrcItemEntity_c> lines;
    QList<KeyedIndex> keys;
    const qsizetype expected = text.count(u'\n') + 1;
    lines.reserve(expected);
    keys.reserve(expected);
    double lastKey = 0;
    bool ordered = true;
    const auto add = [&](double key, double time, QString content) {
        if (!keys.isEmpty() && key < keys.constLast().key)
            ordered = false;
        keys.append(KeyedIndex{key, lines.size()});
        lines.append(LyricSrcItemEntity_c{time, std::move(content)});
        lastKey = key;
    };
    qsizetype from = 0;
    const qsizetype n = text.size();
    while (from < n) {
        qsizetype to = from;
        while (to < n && text[to] != u'\n' && text[to] != u'\r')
            ++to;
        if (to > from) {
            if (const std::optional<LineView> v = readLine(text.sliced(from, to - from))) {
                if (v->type == _ParseLyricType_e::Info) {
                    if (v->key == u"ti")
                        out.ti = v->text.toString();
                    else if (v->key == u"ar")
                        out.ar = v->text.toString();
                    else if (v->key == u"al")
                        out.al = v->text.toString();
                    else if (v->key == u"by")
                        out.by = v->text.toString();
                } else if (v->times.isEmpty()) {
                    add(lastKey, -1, v->text.toString());
                } else {
                    const QString content = v->text.toString();
                    for (double t : v->times)
                        add(t, t, content);
                }
            }
        }
        from = to + 1;
    }
    // Keys that never go down need no sort: the merge takes a later line first only when its key
    // is a millisecond or more below an earlier one's.
    if (!ordered)
        sortByKey(keys, lines);
    out.lrc = std::move(lines);
    return out;
}
