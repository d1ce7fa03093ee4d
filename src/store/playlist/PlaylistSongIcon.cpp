// The cover of a local song, extracted on a worker (PlaylistStore::loadLocalSongIcon).
#include "PlaylistStore.h"

#include "MyLocalSongInfo.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

// Runs on the worker: texts in, a reference out; nothing shared with the GUI thread.
std::optional<MySrc_c<MySrcInfo_c>> extractCover(const QString &cacheBase, const SongAudioSrc_c &source)
{
    if (!QFileInfo(source.src).isFile())
        return std::nullopt;
    MyLocalSongTags_c tags;
    try {
        MyLocalSongInfo_c::readTags(source.src, tags);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        MyLocalSongInfo_c::mylog().severe(MyLogItem(QStringLiteral("封面读取错误"), QStringList{info.text, source.src}));
        return std::nullopt;
    }
    if (tags.cover.isEmpty())
        return std::nullopt;
    const MySrc_c<MySrcInfo_c> icon = MySrcFileOps_c::getAudioIconLocalCacheId(source);
    if (!MySrcFileOps_c::writeTemp(tags.cover, icon.src, cacheBase, true))
        return std::nullopt;
    return icon;
}

} // namespace

QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> PlaylistStore::loadLocalSongIcon(QString cacheBase, SongAudioSrc_c source)
{
    // A named future: g++ 12 may destroy temporaries inside a co_await within co_return twice.
    QFuture<std::optional<MySrc_c<MySrcInfo_c>>> reading = QtConcurrent::run(extractCover, cacheBase, source);
    auto icon = co_await reading;
    co_return icon;
}
