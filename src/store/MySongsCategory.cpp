/*
 * Groups songs under text keys and saves which song has which key as a JSON object in one database
 * value. addSong files a song under its whole key and under the parts that the splitter makes of
 * it; m_keys keeps the keys in the order they first appeared. Only the whole keys are saved, and
 * loadFromText files the songs anew from them. Changes reach the database only through
 * saveSidFloders or clear.
 */
#include "MySongsCategory.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyJson.h"

#include <QRegularExpression>
#include <QSet>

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
    auto it = m_lists.find(key);
    if (it == m_lists.end()) {
        // m_keys and m_lists gain a key together, so that both hold the same set.
        m_keys << key;
        it = m_lists.insert(key, {});
    }
    it->append(sid);
}

void MySongsCategory_c::addSong(qint64 sid, const QString &key)
{
    file(sid, key);
    if (m_splitter) {
        // Starts with the whole key so that a part equal to it is not filed twice: "A" goes into
        // one list, while "A/B" split by splitArtists goes into "A/B", "A" and "B".
        QSet<QString> filed{key};
        for (const QString &part : m_splitter(key)) {
            if (!part.isEmpty() && !filed.contains(part)) {
                filed.insert(part);
                file(sid, part);
            }
        }
    }
    if (!m_sidKey.contains(sid))
        m_sidOrder << sid;
    m_sidKey.insert(sid, key);
}

void MySongsCategory_c::removeSong(qint64 sid, const QString &key)
{
    m_sidKey.remove(sid);
    const auto it = m_lists.find(key);
    if (it == m_lists.end())
        return;
    it->removeOne(sid);
    // An emptied list goes, and its key with it, so that no empty group is left.
    if (it->isEmpty()) {
        m_lists.erase(it);
        m_keys.removeOne(key);
    }
}

void MySongsCategory_c::clearLoad()
{
    m_keys.clear();
    m_lists.clear();
    m_sidKey.clear();
    m_sidOrder.clear();
}

bool MySongsCategory_c::loadFromText(const std::optional<QString> &text, const QList<SongEntity_c> &songs)
{
    clearLoad();
    // Nothing saved yet is a success with an empty category; false is kept for text that is no
    // JSON object.
    if (!text || text->isEmpty())
        return true;
    const ordered_json json = parseJsonOrDiscard(*text);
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
        // A value that is not a string is kept as its JSON text: the number 12 becomes "12".
        saved.insert(sid, it.value().is_string() ? fromStd(it.value().get<std::string>()) : fromStd(it.value().dump()));
    }
    // The given songs lead, not the saved text: saved ids without a song are dropped, and the
    // groups fill in the order of the list.
    for (const SongEntity_c &song : songs) {
        const auto it = saved.constFind(song.sid);
        if (it != saved.cend())
            addSong(song.sid, *it);
    }
    return true;
}

QString MySongsCategory_c::toText() const
{
    ordered_json json = ordered_json::object();
    for (const qint64 sid : m_sidOrder) {
        // removeSong leaves the id in m_sidOrder, so an id may have no key any more, or stand
        // there twice after being added again. The first kind is skipped, the second written once.
        const auto it = m_sidKey.constFind(sid);
        const std::string name = std::to_string(sid);
        if (it != m_sidKey.cend() && !json.contains(name))
            json[name] = toStd(*it);
    }
    return dumpJson(json);
}

QCoro::Task<bool> MySongsCategory_c::loadFloders(QList<SongEntity_c> songs)
{
    const QList<qint64> ids{m_id};
    const QList<std::optional<QString>> values = co_await GlobalStore::database_s()->singletion->getValues(ids);
    // An empty answer makes value(0) an absent text, which loads as an empty category.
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
    static const QRegularExpression separators(QStringLiteral("\\/|、|;"));
    // Cuts at a slash, an ideographic comma or a semicolon and drops empty pieces: "A/B;;C" gives
    // A, B and C. Spaces around a piece stay.
    QStringList parts = key.split(separators, Qt::SkipEmptyParts);
    return parts;
}

QString MySongsCategory_c::withoutSpaces(const QString &text)
{
    QString out = text;
    out.remove(u' ');
    return out;
}
