#pragma once

#include "MyDecoded.h"
#include "MyEntityDBObj_c.h"
#include "PlaylistEntity.h"

#include <QCoroTask>

class PlaylistIsarDBManager;

// One playlist without its song list, in "PlaylistEntityDB" under the playlist's pid; data is
// the playlist's JSON text (PlaylistEntity_c::toJsonStr_noSong).
class PlaylistEntityDB : public MyEntityDBObj_c {
public:
    PlaylistEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the playlist's JSON; change time now; with stampSync also the sync time (the given
    // one, or now).
    void updateData(QString playlistJson, bool stampSync = false, std::optional<qint64> syncTime = std::nullopt);
    void syncData(QString playlistJson, std::optional<qint64> syncTime = std::nullopt);
    static PlaylistEntityDB fromCreate(QString playlistJson, qint64 pid);
    // The stored row of pid (or a new one), then syncData. Nothing is written.
    static QCoro::Task<PlaylistEntityDB> syncGetDB(QString playlistJson, qint64 pid,
                                                   std::optional<qint64> syncTime = std::nullopt,
                                                   PlaylistIsarDBManager *manager = nullptr);

    // The same with the record: its JSON without songs is stored, and the record is kept as data().
    void updateData(const PlaylistEntity_c &playlist, bool stampSync = false,
                    std::optional<qint64> syncTime = std::nullopt);
    void syncData(const PlaylistEntity_c &playlist, std::optional<qint64> syncTime = std::nullopt);
    static PlaylistEntityDB fromCreate(const PlaylistEntity_c &playlist, qint64 pid);
    static QCoro::Task<PlaylistEntityDB> syncGetDB(PlaylistEntity_c playlist, qint64 pid,
                                                   std::optional<qint64> syncTime = std::nullopt,
                                                   PlaylistIsarDBManager *manager = nullptr);

    // The playlist decoded from info.data (read once, then kept); none without data. Bad text is
    // logged by the reader and gives a playlist with every default.
    const std::optional<PlaylistEntity_c> &data() const;

private:
    MyDecoded<PlaylistEntity_c> m_data;
};
