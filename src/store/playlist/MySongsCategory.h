#pragma once

#include "MyLogger.h"
#include "SongEntity.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// One index of the local library by a property: folder, artist or album.
//
// The index refers to the library's own songs by their sid: it holds no copies, so a song
// found here is the library's song, and removing a song by its sid finds it.
//
// Persisted: only `sidFloders`, song id -> the key the song was filed under, as one JSON object
// (names are decimal sids, values the key texts) in the settings row `id`. In memory: `floders`,
// key -> the songs filed under it (non-empty lists; a key whose last song goes disappears), in
// the order the keys were first filed. An empty `floders` means "not loaded": readers call
// loadFloders with the library's songs first.
//
// A splitter files a song under further keys derived from its key (artists: "A/B" also under
// "A" and "B"), both when it is filed and when it is loaded, while `sidFloders` keeps the whole
// key: after a restart the song is still listed under "A/B", "A" and "B". A song is filed at
// most once under any one key.
//
// State: not loaded --loadFloders / addSong--> loaded --saveSidFloders--> saved
//        any --clearLoad--> not loaded (the row stays); any --clear--> empty and saved empty.
class MySongsCategory_c {
public:
    using Splitter = std::function<QStringList(const QString &key)>;

    explicit MySongsCategory_c(qint64 id, Splitter splitter = {});
    // Not copied: it keeps a pointer into its own map.
    MySongsCategory_c(const MySongsCategory_c &) = delete;
    MySongsCategory_c &operator=(const MySongsCategory_c &) = delete;

    static const MyLogger &mylog();   // "PlaylistStore"

    qint64 id() const { return m_id; }
    bool isLoaded() const { return !m_keys.isEmpty(); }
    // The keys in filing order.
    const QStringList &keys() const { return m_keys; }
    // The sids filed under the key, in filing order; empty for an unknown key.
    QList<qint64> sidsOf(const QString &key) const { return m_lists.value(key); }
    // The saved key of a song, if any.
    std::optional<QString> keyOf(qint64 sid) const;
    qsizetype savedCount() const { return m_sidKey.size(); }

    // Files the song under the key (and the splitter's keys); records sid -> key. Nothing saved.
    void addSong(qint64 sid, const QString &key);
    // The same with the splitter's parts of the key made already (on a worker, say).
    void addSong(qint64 sid, const QString &key, const QStringList &parts);
    // Removes the song from the key's list and its entry from the saved map. Nothing saved.
    void removeSong(qint64 sid, const QString &key);
    // Empties both maps in memory; the row stays, so the next reader rebuilds the index.
    void clearLoad();
    // The same, the entries handed over in a task that frees them where it runs (or is destroyed).
    std::function<void()> takeLoad();

    // Rebuilds both maps from the row text and the library's songs (in their order): false,
    // logged ("Json解析失败"), with both maps empty, when the text is not a JSON object. No
    // text: empty maps and true. A saved sid that no song has is ignored.
    bool loadFromText(const std::optional<QString> &text, const QList<SongEntity_c> &songs);
    // The saved map as its row text; the same made on a worker from a snapshot (the GUI thread
    // does not spend milliseconds on thousands of entries), or the text kept since keepText,
    // ready at once and given up then.
    QString toText() const;
    QFuture<QString> textOnWorker();
    // From now on the row text is written as songs are filed (a full scan's categories, emptied
    // as it begins): the save after the scan then finds it made. Until the next textOnWorker; a
    // removal, a song filed again or an emptying stops it (the text is then made from the maps).
    // Only with both maps empty.
    void keepText();
    // Makes room for about `songs` songs to be filed (a rescan's, say), so that the maps and the
    // text do not grow step by step as they come. Only with both maps empty.
    void reserve(qsizetype songs);

    // The same with the settings row of the open database.
    QCoro::Task<bool> loadFloders(QList<SongEntity_c> songs);
    QCoro::Task<> saveSidFloders();
    // Empties both maps and saves the empty map.
    QCoro::Task<> clear();

    // The artists' splitter: the parts between "/", "、" and ";", empty ones dropped.
    static QStringList splitArtists(const QString &key);
    // A text as a key: every space character (U+0020) removed.
    static QString withoutSpaces(const QString &text);

private:
    void file(qint64 sid, const QString &key);
    void forgetLast();
    void dropText();
    static QString textOf(const QList<qint64> &order, const QHash<qint64, QString> &keys);
    static void appendEntry(QString &out, qint64 sid, const QString &key);

    qint64 m_id;
    Splitter m_splitter;
    QStringList m_keys;
    QHash<QString, QList<qint64>> m_lists;
    QHash<qint64, QString> m_sidKey;
    QList<qint64> m_sidOrder;   // filing order of the saved map; may hold removed sids
    // The key filed last and its list in m_lists.
    QString m_lastKey;
    QList<qint64> *m_lastSids = nullptr;
    // Since keepText: "{" and the saved map's entries in filing order (no closing brace).
    bool m_keepText = false;
    QString m_text;
};
