#include "PlaylistStore.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyStackTrace.h"
#include "MyTask.h"

namespace {
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}
} // namespace

QCoro::Task<> PlaylistStore::initDo()
{
    baseInitDo(false);
    m_hasInitIntent = co_await GlobalStore::initSongIntent();
    baseInitDo(true);
    update();
}

void PlaylistStore::onInit()
{
    if (!MyStoreRegistry::has<AudioStore>())
        return;
    GlobalStore::audio_s()->completeCallback = [this] { next_click(false); };
}

void PlaylistStore::onClose()
{
    if (MyStoreRegistry::has<AudioStore>())
        GlobalStore::audio_s()->completeCallback = [] {};
}

void PlaylistStore::songSrcAvailableShiftItemNum(const SongEntity_c &song, std::optional<qint64> faildNum,
                                                 std::optional<qint64> succNum)
{
    Q_UNUSED(song);
    Q_UNUSED(faildNum);
    Q_UNUSED(succNum);
}

QCoro::Task<bool> PlaylistStore::post_playlist_addListen(PlaylistEntity_c playlist, QString src)
{
    Q_UNUSED(playlist);
    Q_UNUSED(src);
    co_return false;
}

bool PlaylistStore::hasInitIntent() const
{
    if (!m_hasInitIntent)
        throw MyException(QStringLiteral("hasInitIntent read before PlaylistStore::initDo"));
    return *m_hasInitIntent;
}

QCoro::Task<bool> PlaylistStore::playShareList(QStringList paths)
{
    mylog().info(MyLogItem(QStringLiteral("playShareList"), paths));
    co_return false;
}

void PlaylistStore::playDroppedUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        myDetach(playShareList(paths), QStringLiteral("playShareList"), mylog());
}

void PlaylistStore::prev_click()
{
    mylog().info(MyLogItem(QStringLiteral("prev_click"), QStringList{QStringLiteral("no play queue yet")}));
}

void PlaylistStore::next_click(bool userAction, bool ignoreDisableResetSong)
{
    mylog().info(MyLogItem(QStringLiteral("next_click"),
                           QStringList{QStringLiteral("no play queue yet"), userAction ? QStringLiteral("user") : QStringLiteral("auto"),
                                       ignoreDisableResetSong ? QStringLiteral("ignoreDisableResetSong") : QString()}));
}
