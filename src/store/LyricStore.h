#pragma once

#include "MyStore.h"
#include "SongEntity.h"

#include <QVariantList>

#include <functional>
#include <optional>

// The lyric store: finds, loads and binds the playing song's lyric.
class LyricStore : public MyStore {
    Q_OBJECT

public:
    using MyStore::MyStore;

    // The lookup the play queue starts when one of the current song's sources has been opened:
    // the song's found lyric, else (with automatic matching, for a song that is no instrumental)
    // a recommended one, else none becomes the current lyric. `isCurrent` tells whether the song
    // is still the play queue's current song; a lyric found after it turned false must not
    // become current. Does nothing until lyrics are kept.
    virtual QCoro::Task<> lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent);

    // Lyrics of the service matching the keyword, as rows of the lyric list. The lyric service
    // calls are not built yet: it logs that, shows the service's unavailable message and answers
    // nothing.
    virtual QCoro::Task<std::optional<QVariantList>> load_search(QString keyword);
};
