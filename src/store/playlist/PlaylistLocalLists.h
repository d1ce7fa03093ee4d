#pragma once

#include "MyPlaylistListModel.h"
#include "PlaylistEntity.h"

#include <QCoroTask>
#include <QObject>

class PlaylistStore;

// The local playlists: pids 200 to 298, at most 50, kept only in the database and needing no
// account. Their ids, in the user's order, are settings row 1100016 (a JSON list of integers);
// each one's record (without songs) is the playlist row of its pid and its songs the song row of
// its pid. A local playlist has uid 0, type 101, access 200 and state 200. Part of PlaylistStore,
// which owns one.
//
// lists_local holds the records as their rows read: a record written here (localDB_setList,
// localDB_setSongs) replaces the held one of its pid at once, its song count included.
// A write that fails gives false with a toast; the lists held here then stay as they were.
class PlaylistLocalLists : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyPlaylistListModel *lists_local READ lists_localModel CONSTANT)

public:
    explicit PlaylistLocalLists(PlaylistStore *store);

    static constexpr qint64 kIdLocalPlaylistPids = 1100016;
    static constexpr qint64 firstPid = 200;
    static constexpr qint64 lastPid = 298;
    static constexpr int maxLists = 50;

    const QList<PlaylistEntity_c> &lists_local() const { return m_lists->lists(); }
    MyPlaylistListModel *lists_localModel() const { return m_lists; }

    // The ids (row 1100016); empty when the row is missing or not a list of integers.
    QCoro::Task<QList<qint64>> localDB_getListPids();
    // Writes row 1100016.
    QCoro::Task<bool> localDB_setListPids(QList<qint64> pids);
    // The records in the order of the ids (ids without a row skipped); becomes lists_local.
    QCoro::Task<QList<PlaylistEntity_c>> localDB_getList();
    // Takes the first free id from 200 up, makes the playlist a local one under it (the given
    // playlist is changed: pid, uid, type, access, state), writes its record and then the id
    // list, and appends it to lists_local. False with a toast when 50 exist or a write fails.
    // `playlist` must outlive the call.
    QCoro::Task<bool> localDB_createList(PlaylistEntity_c &playlist);
    // Writes the record row; the held record of its pid follows.
    QCoro::Task<bool> localDB_setList(PlaylistEntity_c playlist);
    // song_num from the songs, the record row, then the song row with its change time now; the
    // held record follows once both are written. `playlist` must outlive the call.
    QCoro::Task<bool> localDB_setSongs(PlaylistEntity_c &playlist);
    // Removes the pid from the id list and deletes its song and record rows. False for a pid
    // outside 200 to 298. The caller reloads lists_local (localDB_getList).
    QCoro::Task<bool> localDB_removeList(qint64 pid);

private:
    // Writes the record row alone.
    static QCoro::Task<bool> writeRecord(PlaylistEntity_c playlist);
    // The held record of the playlist's pid becomes the one just written (none held: nothing).
    void holdWritten(const PlaylistEntity_c &playlist);

    PlaylistStore *m_store;
    MyPlaylistListModel *m_lists;
};
