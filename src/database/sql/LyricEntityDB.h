#pragma once

#include "MyEntityDBObj_c.h"

// One lyric record without its sources, in "LyricEntityDB" under the lyric's lrcid.
class LyricEntityDB : public MyEntityDBObj_c {
public:
    LyricEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the lyric's JSON. No time is stamped; the lyric's last change time on the service,
    // when given, is kept as the sync time.
    void updateData(QString lyricJson, std::optional<qint64> lastChangeTime = std::nullopt);
};
