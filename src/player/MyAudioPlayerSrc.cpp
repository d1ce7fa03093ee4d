#include "MyAudioPlayer.h"

#include "MyLogger.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyAudioPlayer_c"));
    return logger;
}

} // namespace

void MyAudioPlayer_c::_onPlayError(const QString &songId)
{
    mylog().severe(MyLogItem(QStringLiteral("音乐播放失败"), QStringList{songId}));
    if (env.currentSongId && songId != env.currentSongId())
        return;
    removeTimerDoPlay();
    if (onPlayError)
        onPlayError();
    emit playErrorHandled();
}

void MyAudioPlayer_c::startCacheStore() {}
