#include "LyricStore.h"

QCoro::Task<> LyricStore::lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent)
{
    Q_UNUSED(song);
    Q_UNUSED(source);
    Q_UNUSED(playable);
    Q_UNUSED(isCurrent);
    co_return;
}
