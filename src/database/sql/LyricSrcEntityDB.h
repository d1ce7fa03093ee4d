#pragma once

#include "MyEntityDBObj_c.h"

#include <QCoroTask>

class LyricSrcIsarDBManager;

// The source entity of one lyric (its tags and timed lines), in "LyricSrcEntityDB" under the
// lyric's lrcid; data is its JSON.
class LyricSrcEntityDB : public MyEntityDBObj_c {
public:
    LyricSrcEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the source entity's JSON; change time now; sync time the given one, or now.
    void updateData(QString srcJson, std::optional<qint64> syncTime = std::nullopt);
    // The stored row of lrcid (or a new one), then updateData. Nothing is written.
    static QCoro::Task<LyricSrcEntityDB> syncGetDB(QString srcJson, qint64 lrcid,
                                                   std::optional<qint64> syncTime = std::nullopt,
                                                   LyricSrcIsarDBManager *manager = nullptr);
};
