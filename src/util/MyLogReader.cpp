#include "MyLogReader.h"

#include "MyLogScanner.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyLogReader"));
    return logger;
}

bool isBlank(QByteArrayView fragment)
{
    for (const char c : fragment)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return false;
    return true;
}

QByteArrayView trimmed(QByteArrayView fragment)
{
    qsizetype from = 0;
    qsizetype to = fragment.size();
    while (from < to && QChar::isSpace(uchar(fragment[from])))
        ++from;
    while (to > from && QChar::isSpace(uchar(fragment[to - 1])))
        --to;
    return fragment.sliced(from, to - from);
}

// The second fast path, for records the scanner leaves (other members, reals, booleans):
// nlohmann's SAX events straight into the fields, without a document. It takes only what
// MyLogRecord::fromJson would read the same way (numbers, and booleans, for the number members;
// texts for the text members; null for any of them); anything else (a member of another type, a
// top level that is no object, bad JSON) stops it, and the fragment goes the reference way
// (parseFragment), so every path gives the same record.
using json = nlohmann::json;

class RecordSax {
public:
    enum class Key { Other, LevelName, LevelValue, Message, Time, Content, LoggerName, SequenceNumber };

    MyLogScanner::Fields f;

    bool null()
    {
        if (m_depth == 0)
            return false;
        if (m_depth == 1) {
            if (auto *t = textField())
                t->reset();
            else if (auto *n = numberField())
                n->reset();
        }
        return true;
    }
    bool boolean(bool v) { return number(qint64(v)); }
    bool number_integer(json::number_integer_t v) { return number(qint64(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return number(qint64(v)); }
    bool number_float(json::number_float_t v, const json::string_t &) { return number(qint64(v)); }
    bool string(json::string_t &v)
    {
        if (m_depth == 0)
            return false;
        if (m_depth > 1 || m_key == Key::Other)
            return true;
        std::optional<std::string> *field = textField();
        if (!field)
            return false;   // a number member holding a text
        *field = std::move(v);
        return true;
    }
    bool binary(json::binary_t &) { return false; }
    bool start_object(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return m_depth > 0 && open(); }
    bool end_array() { return close(); }
    bool key(json::string_t &k)
    {
        if (m_depth == 1)
            m_key = keyOf(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    static Key keyOf(const std::string &k)
    {
        if (k == "levelName") return Key::LevelName;
        if (k == "levelValue") return Key::LevelValue;
        if (k == "message") return Key::Message;
        if (k == "time") return Key::Time;
        if (k == "content") return Key::Content;
        if (k == "loggerName") return Key::LoggerName;
        if (k == "sequenceNumber") return Key::SequenceNumber;
        return Key::Other;
    }
    std::optional<std::string> *textField()
    {
        switch (m_key) {
        case Key::LevelName: return &f.levelName;
        case Key::Message: return &f.message;
        case Key::Content: return &f.content;
        case Key::LoggerName: return &f.loggerName;
        default: return nullptr;
        }
    }
    std::optional<qint64> *numberField()
    {
        switch (m_key) {
        case Key::LevelValue: return &f.levelValue;
        case Key::Time: return &f.time;
        case Key::SequenceNumber: return &f.sequenceNumber;
        default: return nullptr;
        }
    }
    bool number(qint64 v)
    {
        if (m_depth == 0)
            return false;
        if (m_depth > 1 || m_key == Key::Other)
            return true;
        std::optional<qint64> *field = numberField();
        if (!field)
            return false;   // a text member holding a number
        *field = v;
        return true;
    }
    bool open()
    {
        if (m_depth == 1 && m_key != Key::Other)
            return false;   // a known member holding an object or a list
        ++m_depth;
        return true;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    Key m_key = Key::Other;
};

MyLogItem readItem(const std::optional<std::string> &content)
{
    const std::string_view text = content ? std::string_view(*content) : std::string_view();
    if (std::optional<MyLogItem> item = MyLogScanner::scanItem(text))
        return std::move(*item);
    return MyLogItem::fromJsonUtf8(text);
}

QString fromUtf8(const std::optional<std::string> &s)
{
    return s ? QString::fromUtf8(s->data(), qsizetype(s->size())) : QString();
}

// Local times of records in a row: the offset from UTC is looked up once per quarter hour (every
// change of offset falls on a quarter hour), and exactly for a quarter hour in which it changes.
class LocalTimes {
public:
    QDateTime at(qint64 ms)
    {
        constexpr qint64 quarter = 15 * 60 * 1000;
        const qint64 bucket = ms >= 0 ? ms / quarter : (ms - quarter + 1) / quarter;
        if (bucket != m_bucket) {
            m_bucket = bucket;
            const int first = QDateTime::fromMSecsSinceEpoch(bucket * quarter).offsetFromUtc();
            const int last = QDateTime::fromMSecsSinceEpoch(bucket * quarter + quarter - 1).offsetFromUtc();
            m_offset = first == last ? std::optional<int>(first) : std::nullopt;
        }
        return m_offset ? QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, *m_offset) : QDateTime::fromMSecsSinceEpoch(ms);
    }

private:
    qint64 m_bucket = std::numeric_limits<qint64>::min();
    std::optional<int> m_offset;
};

// The members of a fragment the fast ways: the scanner for what the logger writes, nlohmann's SAX
// events for other records; nothing when neither reads it the way MyLogRecord would.
std::optional<MyLogScanner::Fields> fastFields(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<MyLogScanner::Fields> f = MyLogScanner::scanRecord(std::string_view(text.data(), size_t(text.size()))))
        return f;
    RecordSax sax;
    if (!json::sax_parse(text.begin(), text.end(), &sax))
        return std::nullopt;
    return std::move(sax.f);
}

std::optional<MyLogRecord> fastRecord(QByteArrayView text, LocalTimes &times)
{
    const std::optional<MyLogScanner::Fields> f = fastFields(text);
    if (!f)
        return std::nullopt;
    MyLogRecord r;
    r.levelName = fromUtf8(f->levelName);
    r.levelValue = int(f->levelValue.value_or(-777));
    r.message = fromUtf8(f->message);
    r.time = times.at(f->time.value_or(0));
    r.content = readItem(f->content);
    r.loggerName = fromUtf8(f->loggerName);
    r.sequenceNumber = f->sequenceNumber.value_or(-1);
    return r;
}

} // namespace

MyLogRecord MyLogReader::parseFragment(QByteArrayView fragment)
{
    const QByteArrayView text = trimmed(fragment);
    try {
        // nlohmann refuses invalid UTF-8 inside strings, so a fragment with undecodable bytes takes
        // the lenient path below.
        const ordered_json j = ordered_json::parse(text.begin(), text.end(), nullptr, false);
        if (!j.is_discarded())
            return MyLogRecord::fromJson(j);
    } catch (const std::exception &) {
    }
    // Decoded leniently (undecodable bytes become U+FFFD), then read as text, which also gives
    // the not-a-record record for anything that still does not parse.
    return MyLogRecord::fromJsonStr(QString::fromUtf8(text));
}

QList<MyLogRecord> MyLogReader::parse(QByteArrayView bytes)
{
    const QByteArrayView separator(MyLogger::separator);
    // The fragment boundaries first, so the records can be made newest first in one pass.
    QList<std::pair<qsizetype, qsizetype>> fragments;
    fragments.reserve(bytes.size() / 256 + 1);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(separator, from);
        const qsizetype end = at < 0 ? bytes.size() : at;
        fragments.append({from, end - from});
        if (at < 0)
            break;
        from = at + separator.size();
    }
    QList<MyLogRecord> out;
    out.reserve(fragments.size());
    LocalTimes times;
    for (auto it = fragments.crbegin(); it != fragments.crend(); ++it) {
        const QByteArrayView fragment = bytes.sliced(it->first, it->second);
        if (isBlank(fragment))
            continue;
        std::optional<MyLogRecord> fast = fastRecord(trimmed(fragment), times);
        out.append(fast ? std::move(*fast) : parseFragment(fragment));
    }
    return out;
}

QList<MyLogRecord> MyLogReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        mylog().severe(MyLogItem(QStringLiteral("日志读取失败"), QStringList{path, file.errorString()}));
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < file.size())
        mylog().severe(MyLogItem(QStringLiteral("日志读取失败"), QStringList{path, file.errorString()}));
    return parse(bytes);
}
