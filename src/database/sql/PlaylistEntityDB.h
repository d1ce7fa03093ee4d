#pragma once

#include "MyEntityDBObj_c.h"

#include <QCoroTask>

class PlaylistIsarDBManager;

// One playlist without its song list, in "PlaylistEntityDB" under the playlist's pid; data is
// the playlist's JSON text.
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
};
