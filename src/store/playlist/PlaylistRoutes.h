#pragma once

#include "PlaylistEntity.h"
#include "PlaylistSongsTypes.h"

#include <QCoroTask>
#include <QMetaType>
#include <QVariant>

#include <optional>

Q_DECLARE_METATYPE(PlaylistEntity_c)
Q_DECLARE_METATYPE(SongEntity_c)
Q_DECLARE_METATYPE(PlaylistRef)

// The pages the song lists open by route, with the argument each page reads and the result it
// closes with. The song and playlist forms are pages of their own (until they exist their routes
// show the placeholder page, which closes with nothing, so every form answers nothing):
//
//   "/songs"              argument: the playlist as a PlaylistRef (the page shares the record with
//                         its opener); a PlaylistEntity_c, a map or a JSON text are read as a copy.
//                         No result.
//   "/playlist/addlist"   argument: the group's code (PlayListContentType_c: 1 Mine, 3 Local).
//                         Result: true when a playlist was created (the form stores it).
//   "/playlist/editlist"  argument: the playlist (PlaylistEntity_c). Result: the edited copy
//                         (PlaylistEntity_c), after the form stored it; nothing when left.
//   "/playlist/addsong"   no argument. Result: the new song (SongEntity_c), stored by nobody yet.
//   "/playlist/editsong"  argument: the song (SongEntity_c). Result: the edited copy.
// A result of another type counts as none.
class PlaylistRoutes {
public:
    static QCoro::Task<> openSongs(PlaylistRef playlist);
    static QCoro::Task<bool> addList(PlayListContentType_e group);
    static QCoro::Task<std::optional<PlaylistEntity_c>> editList(PlaylistEntity_c playlist);
    static QCoro::Task<std::optional<SongEntity_c>> addSong();
    static QCoro::Task<std::optional<SongEntity_c>> editSong(SongEntity_c song);

    // A route's value read as a playlist / a song: the record itself, a PlaylistRef, a map or its
    // JSON text; nothing for anything else.
    static std::optional<PlaylistEntity_c> playlistOf(const QVariant &value);
    static PlaylistRef playlistRefOf(const QVariant &value);
    static std::optional<SongEntity_c> songOf(const QVariant &value);
    // The group code of "/playlist/addlist".
    static int groupCode(PlayListContentType_e group) { return int(group) + 1; }
};
