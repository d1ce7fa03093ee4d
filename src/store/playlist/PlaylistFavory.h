#pragma once

#include "MyLoadPlain_c.h"
#include "MyQmlTask.h"
#include "PlaylistEntity.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

class PlaylistStore;

// The signed-in user's favourites: one playlist of the service (`list_favory`, type 100) and the
// index of its songs (`favorySongMap`) by which the views mark a song as a favourite. Part of
// PlaylistStore, which owns one. Its id is cached in settings row 1100003, its record and songs in
// the playlist and song rows of that id (see PlaylistUserLists).
//
// Adding or removing a favourite edits a copy of the favourites, which becomes `list_favory`
// only when the service has taken the new song list; a refused or unsent edit leaves the
// favourites and their marks as they were.
class PlaylistFavory : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 pid READ pid NOTIFY changed)
    Q_PROPERTY(int songNum READ songNum NOTIFY changed)
    Q_PROPERTY(bool ssongIsFavory READ ssongIsFavory NOTIFY ssongIsFavoryChanged)

public:
    explicit PlaylistFavory(PlaylistStore *store);

    const PlaylistEntity_c &list_favory() const { return m_list; }
    const QHash<QString, bool> &favorySongMap() const { return m_songMap; }
    qint64 pid() const { return m_list.pid; }
    int songNum() const { return int(m_list.song.size()); }
    // Whether the current song is one of the favourites.
    bool ssongIsFavory() const;

    // The key of a song in favorySongMap: the JSON text of the list of its audio sources' text
    // forms, in order.
    static QString favoryKey(const SongEntity_c &song);
    bool isFavorySong(const SongEntity_c &song) const { return m_songMap.value(favoryKey(song)); }

    // The playlist becomes the favourites (type 100) and the marks are built again from its songs.
    // A load begun before it no longer replaces it.
    void set_list_favory(PlaylistEntity_c playlist);

    // The favourites: their id, record and songs by the plan. False when nobody is signed in or
    // the id or record cannot be loaded; false, with the favourites held so far kept, when their
    // songs cannot be loaded.
    QCoro::Task<bool> load_playlist_favory(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache);

    // Puts a copy of the song first in the favourites (no duplicate test) and sends the new list.
    // False when nobody is signed in, the favourites' songs cannot be loaded, or the service does
    // not take it. A reload of the favourites follows, not waited for.
    QCoro::Task<bool> list_favory_addSong(SongEntity_c song);
    // Removes every favourite with the same audio sources; true without a request when there is
    // none. Otherwise as adding.
    QCoro::Task<bool> list_favory_removeSong(SongEntity_c song);
    // For QML: a song record as a map or JSON text, or nothing for the current song; the promise
    // gives the same bool.
    Q_INVOKABLE MyQmlTask list_favory_addSong(const QVariant &song);
    Q_INVOKABLE MyQmlTask list_favory_removeSong(const QVariant &song);
    Q_INVOKABLE bool isFavorySong(const QVariant &song) const;

signals:
    void changed();
    void ssongIsFavoryChanged();

private:
    // The favourites with their songs, loading them first when they are not held yet; false when
    // nobody is signed in or the songs cannot be loaded.
    QCoro::Task<bool> ensureSongs();
    QCoro::Task<bool> sendEdited(PlaylistEntity_c edited);
    std::optional<SongEntity_c> songFromQml(const QVariant &song) const;
    // Sets what a load begun at `begun` (a tick of m_ticks) fetched, unless the favourites held
    // are newer: set since, or loaded by a load begun later. False when they are newer.
    bool setLoaded(PlaylistEntity_c playlist, quint64 begun);
    void setHeld(PlaylistEntity_c playlist, quint64 tick);
    MyQmlTask editFromQml(const QVariant &song, QCoro::Task<bool> (PlaylistFavory::*edit)(SongEntity_c));
    QCoro::Task<std::optional<qint64>> pidByCache();
    QCoro::Task<std::optional<qint64>> pidByNet(MyObj_c<bool> *unreachable);

    PlaylistStore *m_store;
    PlaylistEntity_c m_list;
    QHash<QString, bool> m_songMap;
    quint64 m_ticks = 0;      // counts loads begun and lists set
    quint64 m_heldTick = 0;   // the tick of the favourites held
    bool m_ssongIsFavory = false;
};
