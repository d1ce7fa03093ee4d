#include "LyricStore.h"

#include "MyServicePending.h"

QCoro::Task<> LyricStore::lookupSongLyric(SongEntity_c song, SongAudioSrc_c source, SongAudioSrc_c playable,
                                          std::function<bool()> isCurrent)
{
    Q_UNUSED(song);
    Q_UNUSED(source);
    Q_UNUSED(playable);
    Q_UNUSED(isCurrent);
    co_return;
}

QCoro::Task<std::optional<QVariantList>> LyricStore::load_search(QString keyword)
{
    Q_UNUSED(keyword);
    myServicePending(QStringLiteral("LyricStore"), QStringLiteral("LyricStore::load_search"));
    co_return std::nullopt;
}
