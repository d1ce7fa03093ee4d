#include "MyLogReader.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyLogReader"));
    return logger;
}

bool isBlank(QByteArrayView piece)
{
    for (const char c : piece)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return false;
    return true;
}

QByteArrayView trimmed(QByteArrayView piece)
{
    qsizetype from = 0;
    qsizetype to = piece.size();
    while (from < to && QChar::isSpace(uchar(piece[from])))
        ++from;
    while (to > from && QChar::isSpace(uchar(piece[to - 1])))
        --to;
    return piece.sliced(from, to - from);
}

// The fast path of a file's pieces: nlohmann's SAX events straight into the fields, without a
// document. It takes only what MyLogRecord::fromJson would read the same way (numbers, and
// booleans, for the number members; texts for the text members; null for any of them); anything
// else (a member of another type, a top level that is no object, bad JSON) stops it, and the
// piece goes the reference way (parsePiece), so both give the same record.
using json = nlohmann::json;

class RecordSax {
public:
    enum class Key { Other, LevelName, LevelValue, Message, Time, Content, LoggerName, SequenceNumber };

    std::optional<std::string> levelName, message, content, loggerName;
    std::optional<qint64> levelValue, time, sequenceNumber;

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
        case Key::LevelName: return &levelName;
        case Key::Message: return &message;
        case Key::Content: return &content;
        case Key::LoggerName: return &loggerName;
        default: return nullptr;
        }
    }
    std::optional<qint64> *numberField()
    {
        switch (m_key) {
        case Key::LevelValue: return &levelValue;
        case Key::Time: return &time;
        case Key::SequenceNumber: return &sequenceNumber;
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

// A message item as the logger writes it: {"prefix": text or null, "msg": [texts] or null}, read
// by a small scanner that copies runs of plain characters at once (the item is most of a record's
// bytes, and nlohmann's lexer takes them one by one). It accepts only well-formed JSON of that
// shape, and gives nothing for anything else (other members, other value types, a bad escape),
// which then goes the reference way. The text it reads was decoded by nlohmann already, so it is
// valid UTF-8.
class ItemScanner {
public:
    explicit ItemScanner(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    std::optional<MyLogItem> read()
    {
        MyLogItem item;
        if (!take('{'))
            return std::nullopt;
        if (take('}'))
            return done(item);
        do {
            QString key;
            if (!text(key) || !take(':'))
                return std::nullopt;
            if (key == QLatin1String("prefix")) {
                if (takeNull()) {
                    item.prefix.reset();
                } else {
                    QString prefix;
                    if (!text(prefix))
                        return std::nullopt;
                    item.prefix = std::move(prefix);
                }
            } else if (key == QLatin1String("msg")) {
                if (takeNull()) {
                    item.msg.reset();
                } else {
                    QStringList parts;
                    if (!take('['))
                        return std::nullopt;
                    if (!take(']')) {
                        do {
                            QString part;
                            if (!text(part))
                                return std::nullopt;
                            parts.append(std::move(part));
                        } while (take(','));
                        if (!take(']'))
                            return std::nullopt;
                    }
                    item.msg = std::move(parts);
                }
            } else {
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return done(item);
    }

private:
    std::optional<MyLogItem> done(MyLogItem &item)
    {
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return std::move(item);
    }
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool takeNull()
    {
        skipSpace();
        if (m_end - m_p >= 4 && std::string_view(m_p, 4) == "null") {
            m_p += 4;
            return true;
        }
        return false;
    }
    static int hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(char16_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(m_p[i]);
            if (h < 0)
                return false;
            v = v * 16 + h;
        }
        m_p += 4;
        out = char16_t(v);
        return true;
    }
    // A JSON string: runs without quote, backslash or control character are decoded at once.
    bool text(QString &out)
    {
        if (!take('"'))
            return false;
        out.clear();
        for (;;) {
            const char *run = m_p;
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' && uchar(*m_p) >= 0x20)
                ++m_p;
            if (m_p != run)
                out += QString::fromUtf8(run, m_p - run);
            if (m_p == m_end || uchar(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            if (m_p == m_end)
                return false;
            const char e = *m_p++;
            switch (e) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!hex4(low) || !QChar::isLowSurrogate(low))
                        return false;
                    out += QChar(unit);
                    out += QChar(low);
                } else if (QChar::isLowSurrogate(unit)) {
                    return false;
                } else {
                    out += QChar(unit);
                }
                break;
            }
            default:
                return false;
            }
        }
    }

    const char *m_p;
    const char *m_end;
};

MyLogItem readItem(const std::optional<std::string> &content)
{
    const std::string_view text = content ? std::string_view(*content) : std::string_view();
    if (std::optional<MyLogItem> item = ItemScanner(text).read())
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

std::optional<MyLogRecord> fastRecord(QByteArrayView text, LocalTimes &times)
{
    RecordSax sax;
    if (text.isEmpty() || !json::sax_parse(text.begin(), text.end(), &sax))
        return std::nullopt;
    MyLogRecord r;
    r.levelName = fromUtf8(sax.levelName);
    r.levelValue = int(sax.levelValue.value_or(-777));
    r.message = fromUtf8(sax.message);
    r.time = times.at(sax.time.value_or(0));
    r.content = readItem(sax.content);
    r.loggerName = fromUtf8(sax.loggerName);
    r.sequenceNumber = sax.sequenceNumber.value_or(-1);
    return r;
}

} // namespace

MyLogRecord MyLogReader::parsePiece(QByteArrayView piece)
{
    const QByteArrayView text = trimmed(piece);
    try {
        // nlohmann refuses invalid UTF-8 inside strings, so a piece with undecodable bytes takes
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
    // The piece boundaries first, so the records can be made newest first in one pass.
    QList<std::pair<qsizetype, qsizetype>> pieces;
    pieces.reserve(bytes.size() / 256 + 1);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(separator, from);
        const qsizetype end = at < 0 ? bytes.size() : at;
        pieces.append({from, end - from});
        if (at < 0)
            break;
        from = at + separator.size();
    }
    QList<MyLogRecord> out;
    out.reserve(pieces.size());
    LocalTimes times;
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        const QByteArrayView piece = bytes.sliced(it->first, it->second);
        if (isBlank(piece))
            continue;
        std::optional<MyLogRecord> fast = fastRecord(trimmed(piece), times);
        out.append(fast ? std::move(*fast) : parsePiece(piece));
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
