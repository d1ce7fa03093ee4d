#pragma once

#include "SongEntity.h"

#include <functional>

// The shared operations of the song lists.
class PlaylistSongs {
public:
    // The keyword filter of every song list: an empty keyword gives the songs as they are;
    // otherwise, in the given order, each song whose non-empty name, ignoring letter case,
    // contains the keyword or is contained in it, or failing that whose non-empty artist does.
    // onResult, when given, receives the result too.
    static QList<SongEntity_c> searchSongs(const QList<SongEntity_c> &songs, const QString &keyword,
                                           const std::function<void(const QList<SongEntity_c> &)> &onResult = {});
};
