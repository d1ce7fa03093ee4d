#include "MySongsCategory.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyJson.h"

#include <QSet>
#include <charconv>
#include <QThreadPool>
#include <QtConcurrent>

MySongsCategory_c::MySongsCategory_c(qint64 id, Splitter splitter)
    : m_id(id)
    , m_splitter(std::move(splitter))
{
}

const MyLogger &MySongsCategory_c::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

std::optional<QString> MySongsCategory_c::keyOf(qint64 sid) const
{
    const auto it = m_sidKey.constFind(sid);
    return it == m_sidKey.cend() ? std::nullopt : std::optional<QString>(*it);
}

void MySongsCategory_c::file(qint64 sid, const QString &key)
{
    // A scan files the songs of a folder (mostly of one artist and album) one after the other:
    // the list of the key filed last is at hand without a look-up.
    if (m_lastSids && m_lastKey == key) {
        m_lastSids->append(sid);
        return;
    }
    // One look-up: the entry is made when missing, and a new one adds its key.
    const qsizetype keys = m_lists.size();
    QList<qint64> &sids = m_lists[key];
    if (m_lists.size() != keys)
        m_keys << key;
    sids.append(sid);
    // Valid until the next key is added or any is removed (either may move the entries).
    m_lastKey = key;
    m_lastSids = &sids;
}

void MySongsCategory_c::forgetLast()
{
    m_lastSids = nullptr;
    m_lastKey = QString();
}

void MySongsCategory_c::addSong(qint64 sid, const QString &key)
{
    addSong(sid, key, m_splitter ? m_splitter(key) : QStringList());
}

void MySongsCategory_c::addSong(qint64 sid, const QString &key, const QStringList &parts)
{
    file(sid, key);
    if (m_splitter) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString &part = parts[i];
            // A song has a handful of parts: a look back costs less than a set.
            if (!part.isEmpty() && part != key && !parts.first(i).contains(part))
                file(sid, part);
        }
    }
    const qsizetype filed = m_sidKey.size();
    QString &slot = m_sidKey[sid];
    if (m_sidKey.size() != filed) {
        m_sidOrder << sid;
        if (m_keepText)
            appendEntry(m_text, sid, key);
    } else {
        dropText();   // its entry changes in place
    }
    slot = key;
}

void MySongsCategory_c::keepText()
{
    if (!m_sidKey.isEmpty() || !m_sidOrder.isEmpty())
        return;
    m_keepText = true;
    m_text = QStringLiteral("{");
}

void MySongsCategory_c::reserve(qsizetype songs)
{
    if (!m_sidKey.isEmpty() || !m_sidOrder.isEmpty() || songs <= 0)
        return;
    m_sidKey.reserve(songs);
    m_sidOrder.reserve(songs);
    if (m_keepText)
        m_text.reserve(songs * 24);   // "12345678":"key", with a short key
}

void MySongsCategory_c::dropText()
{
    m_keepText = false;
    m_text = QString();
}

void MySongsCategory_c::removeSong(qint64 sid, const QString &key)
{
    if (m_sidKey.remove(sid))
        dropText();
    const auto it = m_lists.find(key);
    if (it == m_lists.end())
        return;
    forgetLast();
    it->removeOne(sid);
    if (it->isEmpty()) {
        m_lists.erase(it);
        m_keys.removeOne(key);
    }
}

void MySongsCategory_c::clearLoad()
{
    // Tens of thousands of entries take milliseconds to free: a worker does it.
    QThreadPool::globalInstance()->start(takeLoad());
}

std::function<void()> MySongsCategory_c::takeLoad()
{
    dropText();
    forgetLast();
    return [keys = std::exchange(m_keys, {}), lists = std::exchange(m_lists, {}), sidKey = std::exchange(m_sidKey, {}),
            order = std::exchange(m_sidOrder, {})] {};
}

bool MySongsCategory_c::loadFromText(const std::optional<QString> &text, const QList<SongEntity_c> &songs)
{
    clearLoad();
    if (!text || text->isEmpty())
        return true;
    // A plain (sorted) JSON object: the order of its names plays no part in loading, and an
    // insertion-ordered one looks every name up linearly, which thousands of songs cannot afford.
    const nlohmann::json json = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object()) {
        mylog().severe(MyLogItem(QStringLiteral("Json解析失败"),
                                 QStringList{QStringLiteral("not a JSON object"), *text}));
        return false;
    }
    QHash<qint64, QString> saved;
    saved.reserve(qsizetype(json.size()));
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool ok = false;
        const qint64 sid = fromStd(it.key()).toLongLong(&ok);
        if (!ok)
            continue;
        saved.insert(sid, it.value().is_string() ? fromStd(it.value().get<std::string>()) : fromStd(it.value().dump()));
    }
    for (const SongEntity_c &song : songs) {
        const auto it = saved.constFind(song.sid);
        if (it != saved.cend())
            addSong(song.sid, *it);
    }
    return true;
}

namespace {

// Appends the text as a JSON string; runs that need no escape are copied whole.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out += QStringView(text).sliced(from, i - from);
        from = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        }
    }
    out += QStringView(text).sliced(from);
    out += u'"';
}

} // namespace

// One entry of the saved map's text after "{" or the entries before it: "sid":"key".
void MySongsCategory_c::appendEntry(QString &out, qint64 sid, const QString &key)
{
    if (out.size() > 1)
        out += u',';
    char digits[24];
    const auto number = std::to_chars(digits, digits + sizeof digits, sid);
    out += u'"';
    out += QLatin1String(digits, number.ptr);
    out += QLatin1String("\":");
    appendJsonString(out, key);
}

QString MySongsCategory_c::toText() const
{
    return m_keepText ? m_text + u'}' : textOf(m_sidOrder, m_sidKey);
}

// Written out by hand, in filing order: thousands of entries, no JSON tree in between.
QString MySongsCategory_c::textOf(const QList<qint64> &order, const QHash<qint64, QString> &keys)
{
    // addSong puts every saved sid in the order once, and only a removal leaves one there that is
    // not saved (or, filed again, twice): with as many sids as keys, each comes once.
    const bool once = order.size() == keys.size();
    QSet<qint64> written;
    if (!once)
        written.reserve(keys.size());
    qsizetype length = 2;
    for (const QString &key : keys)
        length += key.size() + 16;
    QString out;
    out.reserve(length);
    out += u'{';
    for (const qint64 sid : order) {
        const auto it = keys.constFind(sid);
        if (it == keys.cend())
            continue;
        if (!once) {
            if (written.contains(sid))
                continue;
            written.insert(sid);
        }
        appendEntry(out, sid, *it);
    }
    out += u'}';
    return out;
}

QFuture<QString> MySongsCategory_c::textOnWorker()
{
    if (m_keepText) {
        QString text = std::exchange(m_text, {});
        m_keepText = false;
        text += u'}';
        return QtFuture::makeReadyFuture(std::move(text));
    }
    return QtConcurrent::run([order = m_sidOrder, keys = m_sidKey] { return textOf(order, keys); });
}

QCoro::Task<bool> MySongsCategory_c::loadFloders(QList<SongEntity_c> songs)
{
    const QList<qint64> ids{m_id};
    const QList<std::optional<QString>> values = co_await GlobalStore::database_s()->singletion->getValues(ids);
    co_return loadFromText(values.value(0), songs);
}

QCoro::Task<> MySongsCategory_c::saveSidFloders()
{
    co_await GlobalStore::database_s()->singletion->setValue(m_id, toText());
}

QCoro::Task<> MySongsCategory_c::clear()
{
    clearLoad();
    co_await saveSidFloders();
}

QStringList MySongsCategory_c::splitArtists(const QString &key)
{
    // The separators "/", "、" and ";" (split by hand: the scan files thousands of songs).
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= key.size(); ++i) {
        if (i < key.size() && key[i] != u'/' && key[i] != u'、' && key[i] != u';')
            continue;
        if (i > from)
            parts << key.mid(from, i - from);
        from = i + 1;
    }
    return parts;
}

QString MySongsCategory_c::withoutSpaces(const QString &text)
{
    QString out = text;
    out.remove(u' ');
    return out;
}
