/*
 * Sends a queue of local songs to a WebDAV folder, one after another. start detaches _loopUpload,
 * which awaits _doUploadItem for the item at m_currentIndex and hands each resulting folder entry
 * to the success callback before moving on. pause and stop reach a run through two shared things,
 * m_uploadState and the run's cancel token, and the run tests both between steps. Because the
 * queue may be deleted during an await, the coroutines hold a QPointer to it and test that before
 * using members again. The lyric hooks are shared by all queues and have to be set before the runs
 * that should use them.
 */
#include "WebdavUploadController.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyFileDigest.h"
#include "MySrcFileOps_c.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SrcStore.h"
#include "WebdavStore.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

namespace {

const MyLogger &mylog() { return WebdavStore::mylog(); }

// Created on first use, so the setter works whatever the order of static initialisation. It stays
// empty until setLyricStep is called.
WebdavUploadController_c::LyricStep &lyricStep()
{
    static WebdavUploadController_c::LyricStep step;
    return step;
}

WebdavUploadController_c::LyricIds &lyricIds()
{
    static WebdavUploadController_c::LyricIds ids;
    return ids;
}

// The file's digests from one read, or nothing when it cannot be read.
std::optional<MyFileDigest_c> digestOf(const QString &path)
{
    // Runs on a worker thread and touches no member of the queue. A standard exception is turned
    // into an empty result here instead of travelling through the future.
    try {
        return MyFileDigest_c::ofFile(path);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("webdav 上传文件失败"), QStringList{QString::fromUtf8(e.what()), path}));
    }
    return std::nullopt;
}

} // namespace

// Replaces the step for every queue; an empty function turns it off.
void WebdavUploadController_c::setLyricStep(LyricStep step) { lyricStep() = std::move(step); }
void WebdavUploadController_c::setLyricIds(LyricIds ids) { lyricIds() = std::move(ids); }

// Paths are later built by plain concatenation, so the folder must end in a slash: "/music"
// becomes "/music/" and a file in it "/music/a.mp3".
WebdavUploadController_c::WebdavUploadController_c(QString dirPath, OnLoopEnd onLoopEnd, OnSuccess onSuccess,
                                                   WebdavEntity_c webdav, QObject *parent)
    : QObject(parent)
    , m_webdav(std::move(webdav))
    , m_dirPath(dirPath.endsWith(u'/') ? dirPath : dirPath + u'/')
    , m_onLoopEnd(std::move(onLoopEnd))
    , m_onSuccess(std::move(onSuccess))
{
}

void WebdavUploadController_c::setUploadState(WebdavUploadState_e state)
{
    if (m_uploadState == state)
        return;
    m_uploadState = state;
    emit uploadStateChanged();
}

void WebdavUploadController_c::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

// Emits even when the state is unchanged, which _doUploadItem uses to announce an item's present
// state. An index outside the list is ignored.
void WebdavUploadController_c::setItemState(int index, WebdavUploadItemState_e state)
{
    if (index < 0 || index >= m_uploadList.size())
        return;
    m_uploadList[index].itemState = state;
    emit itemChanged(index);
    if (onItemStateChange)
        onItemStateChange(state);
}

void WebdavUploadController_c::addUploadSongList(const QList<SongEntity_c> &songs)
{
    bool added = false;
    for (const SongEntity_c &song : songs) {
        if (song.audio.isEmpty())
            continue;
        const QString value = song.audio.first().src;
        if (m_addedSrcMap.contains(value))
            continue;
        m_addedSrcMap.insert(value, true);
        // Items are appended and never removed or moved, which keeps an index held across an await
        // valid.
        m_uploadList.append({song, WebdavUploadItemState_e::Wait});
        added = true;
    }
    if (added)
        emit itemsChanged();
}

// Drops only the queue's reference. The run keeps its own copy of the token and can still see that
// it was cancelled.
void WebdavUploadController_c::cancelRunning()
{
    if (m_cancelToken)
        m_cancelToken->cancel();
    m_cancelToken.reset();
}

void WebdavUploadController_c::start()
{
    // Set before the test of m_running, because a run that is ending reads this state to decide
    // whether to go round again.
    setUploadState(WebdavUploadState_e::Uploading);
    // A run still ending (its upload cancelled by a pause) hands over to the next one itself.
    if (m_running)
        return;
    myDetach(_loopUpload(), QStringLiteral("WebdavUploadController_c._loopUpload"), mylog());
}

void WebdavUploadController_c::pause()
{
    // The state changes before the cancel, so whatever the cancel wakes already sees Pause.
    setUploadState(WebdavUploadState_e::Pause);
    cancelRunning();
}

void WebdavUploadController_c::stop()
{
    setUploadState(WebdavUploadState_e::Stop);
    cancelRunning();
    closeDo();
}

// Each turn of the outer loop is one run, and the inner loop walks the items. start keeps to one
// active coroutine through m_running, which stays true across runs.
QCoro::Task<> WebdavUploadController_c::_loopUpload()
{
    QPointer<WebdavUploadController_c> self(this);
    m_running = true;
    for (;;) {
        setUploadState(WebdavUploadState_e::Uploading);
        // The map is kept between runs: new ids are added, and a hash already present takes the
        // newer id.
        if (lyricIds())
            for (const auto &[hash, id] : lyricIds()())
                m_lrcidMap.insert(hash, id);
        // Each run has its own token. After a quick pause and start the state is Uploading again,
        // and only the cancelled token still shows that this run was interrupted.
        auto token = std::make_shared<MyCancelToken_c>();
        m_cancelToken = token;
        if (m_currentIndex < 0)
            setCurrentIndex(0);
        // The size is read anew on each turn, so songs added during a run are uploaded in it too.
        while (m_currentIndex < m_uploadList.size()) {
            const int index = m_currentIndex;
            // The task is made before it is awaited: GCC 12 destroys the captures of a lambda
            // written inside a co_await expression twice.
            QCoro::Task<std::optional<MyDirEntity_c>> item = _doUploadItem(index, token, [self, index](double p, double total) {
                if (self && self->onItemProgress)
                    self->onItemProgress(index, p, total);
            });
            const std::optional<MyDirEntity_c> entry = co_await std::move(item);
            if (!self)
                co_return;
            if (entry) {
                ++m_successNum;
                // Awaited, so the next item does not start until the callback's task has finished.
                // The queue may be deleted meanwhile, hence the test after it.
                if (m_onSuccess) {
                    QCoro::Task<> success = m_onSuccess(m_uploadList.value(index), *entry);
                    co_await std::move(success);
                }
                if (!self)
                    co_return;
                setCurrentIndex(m_currentIndex + 1);
            }
            // A pause or a stop since this run began: its token was cancelled.
            if (m_uploadState != WebdavUploadState_e::Uploading || token->isCancelled())
                break;
            // Placed after the break so that an interrupted item keeps its index. If item 2 is cut
            // off by a pause, the index stays 2 and the next run retries it; if it simply fails,
            // the index becomes 3.
            if (!entry)
                setCurrentIndex(m_currentIndex + 1);
        }
        if (m_cancelToken == token)
            m_cancelToken.reset();
        // A cancelled file upload leaves its item in Faild, and the else branch puts it back to
        // Wait. If the item finished just as the pause came, the index has already moved on and
        // the following item is set to Wait.
        if (m_currentIndex >= m_uploadList.size())
            stop();
        else
            setItemState(m_currentIndex, WebdavUploadItemState_e::Wait);
        // Called after each run, paused ones included; the queue's state tells which. Members are
        // read right after it, so the callback must not delete the queue directly.
        if (m_onLoopEnd)
            m_onLoopEnd(this);
        // A start that came while this run was ending: the next run, from the same place.
        if (m_uploadState != WebdavUploadState_e::Uploading)
            break;
    }
    m_running = false;
}

// An empty result can mean failed, already uploaded or interrupted; _loopUpload tells an
// interruption apart by the state and the token. Progress runs to 100: digests end at 10, the
// lyric at 20, the cover at 30, and the file fills the rest.
QCoro::Task<std::optional<MyDirEntity_c>> WebdavUploadController_c::_doUploadItem(int index, std::shared_ptr<MyCancelToken_c> cancelToken,
                                                                                 std::function<void(double, double)> progress)
{
    QPointer<WebdavUploadController_c> self(this);
    if (index < 0 || index >= m_uploadList.size())
        co_return std::nullopt;
    // Uses members without testing self, so after an await it may be called only once self has
    // been tested.
    auto report = [&](WebdavUploadItemState_e state) { setItemState(index, state); };
    auto uploading = [&] { return self && m_uploadState == WebdavUploadState_e::Uploading && !cancelToken->isCancelled(); };
    report(m_uploadList[index].itemState);
    if (m_uploadList[index].itemState == WebdavUploadItemState_e::Success)
        co_return std::nullopt;
    progress(0, 100);
    if (!uploading()) {
        report(WebdavUploadItemState_e::Wait);
        co_return std::nullopt;
    }
    if (onItemStart)
        onItemStart(index);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self)
        co_return std::nullopt;

    report(WebdavUploadItemState_e::SumHash);
    // A copy, because songs added during a later await may reallocate the list and leave a
    // reference dangling.
    const SongEntity_c local = m_uploadList[index].song;
    if (local.audio.isEmpty() || local.audio.first().info.type != MySrcType_e::Local) {
        report(WebdavUploadItemState_e::Faild);
        co_return std::nullopt;
    }
    const SongAudioSrc_c source = local.audio.first();
    const QString path = source.src;
    // QFileInfo gives size 0 for a file that does not exist, so this covers missing files as well
    // as empty ones.
    if (QFileInfo(path).size() <= 0 || !QFileInfo(path).isReadable()) {
        report(WebdavUploadItemState_e::Faild);
        co_return std::nullopt;
    }
    // Both digests from one streamed read, on a worker.
    QFuture<std::optional<MyFileDigest_c>> hashing = QtConcurrent::run([path] { return digestOf(path); });
    const std::optional<MyFileDigest_c> digest = co_await hashing;
    if (!self)
        co_return std::nullopt;
    if (!digest) {
        report(WebdavUploadItemState_e::Faild);
        co_return std::nullopt;
    }
    // Detached: the upload neither waits for the record nor fails with it.
    if (MyStoreRegistry::has<DataBaseStore>()) {
        QList<SongHashEntityDB> rows{SongHashEntityDB::fromCreate(digest->md5, digest->sha1, path)};
        myDetach(GlobalStore::database_s()->songHash->sets(rows), QStringLiteral("record the song's digests"), mylog());
    }
    const QString fileName = QFileInfo(path).fileName();
    // A song without a name takes the file's name without its last suffix: "a.b.mp3" gives "a.b",
    // while the uploaded file keeps "a.b.mp3".
    const QString songName = local.name.isEmpty() ? QFileInfo(path).completeBaseName() : local.name;
    progress(10, 100);

    MySrc_c<MySrcInfo_c> cover;
    report(WebdavUploadItemState_e::UploadingLyric);
    qint64 lrcid = -1;
    if (lyricStep())
        lrcid = co_await lyricStep()(local, songName, m_lrcidMap);
    if (!self)
        co_return std::nullopt;
    progress(20, 100);
    // Returns without setting a state; the loop puts the item back to Wait.
    if (!uploading())
        co_return std::nullopt;

    report(WebdavUploadItemState_e::UploadingIcon);
    WebdavStore *store = MyStoreRegistry::has<WebdavStore>() ? WebdavStore::to() : nullptr;
    if (store && MyStoreRegistry::has<SrcStore>()) {
        const std::optional<MySrc_c<MySrcInfo_c>> icon =
            co_await PlaylistStore::loadLocalSongIcon(SrcStore::to()->getCacheBasePath(), source);
        // A cached icon is known by an id that the image cache turns into a path; otherwise the
        // source text is used as the path. No icon, no path or an unreadable file just leaves the
        // song without a cover.
        std::optional<QString> picture;
        if (icon)
            picture = icon->info.type == MySrcType_e::LocalCacheId ? SrcStore::to()->fileCacheManagers.image().getPathByLocalCacheId(icon->src)
                                                                     : std::optional<QString>(icon->src);
        if (self && picture) {
            QFile file(*picture);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (!bytes.isEmpty()) {
                const std::optional<MySrc_c<MySrcInfo_c>> uploaded = co_await store->uploadWebdavFile(
                    m_webdav, m_dirPath + QStringLiteral(".lorimel/icon/") + digest->md5, bytes,
                    [&progress](qint64 sent, qint64 total) {
                        // The test avoids dividing by zero when the total is not known. With 50 of
                        // 200 bytes sent, the progress is 20 + 10 * 0.25 = 22.5.
                        if (total > 0)
                            progress(20 + 10.0 * double(sent) / double(total), 100);
                    });
                if (uploaded)
                    cover = *uploaded;
            }
        }
    }
    if (!self)
        co_return std::nullopt;
    progress(30, 100);
    if (!uploading())
        co_return std::nullopt;

    const QString target = m_dirPath + fileName;
    report(WebdavUploadItemState_e::UPloadingFile);
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        report(WebdavUploadItemState_e::Faild);
        co_return std::nullopt;
    }
    // The type is found with peek, which leaves the read position at the start, so the upload
    // still sends the file from its first byte.
    const qint64 size = file->size();
    // The type from the first bytes alone.
    const std::optional<QString> mime = MySrcFileOps_c::getFileMimeType(QString(), file->peek(4096));
    // Stays empty when there is no store, so the item then ends in Faild like a failed upload.
    std::optional<MySrc_c<MySrcInfo_c>> uploaded;
    if (store)
        uploaded = co_await store->uploadWebdavFile(m_webdav, target, std::shared_ptr<QIODevice>(file),
                                                    [&progress](qint64 sent, qint64 total) {
                                                        // With half the file sent, the progress is 30 + 70 *
                                                        // 0.5 = 65.
                                                        if (total > 0)
                                                            progress(30 + 70.0 * double(sent) / double(total), 100);
                                                    },
                                                    cancelToken, mime.value_or(QString()));
    if (!self)
        co_return std::nullopt;
    // Reported before the outcome is tested, so 100 means the attempt is over, not that it
    // succeeded.
    progress(100, 100);
    if (!uploaded) {
        report(WebdavUploadItemState_e::Faild);
        co_return std::nullopt;
    }
    report(WebdavUploadItemState_e::Success);

    // The entry describes the song as it now lies on the share: name, artist and info come from
    // the local song, the audio source is the uploaded one, and size and digests are those of the
    // local file.
    SongEntity_c song;
    song.name = songName;
    song.artist = local.artist;
    song.type = 110;
    song.icon = cover;
    song.info = local.info;
    SongAudioSrcInfo_c info;
    info.type = MySrcType_e::Webdav;
    info.size = size;
    info.hash_md5 = digest->md5;
    info.hash_sha1 = digest->sha1;
    song.audio = {SongAudioSrc_c(uploaded->src, info)};
    SongAppendLyricInfo_c lyricInfo;
    lyricInfo.type = MySrcType_e::MyId;
    // Without a lyric the id is still -1, so the source text is "-1".
    song.lyric = SongLyricSrc_c(QString::number(lrcid), lyricInfo);
    MyDirEntity_c entry(target, fileName, MyDirType_e::File);
    entry.setSong(song);
    co_return entry;
}
