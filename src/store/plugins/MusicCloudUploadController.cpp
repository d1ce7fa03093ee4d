/*
 * Runs a queue of local songs through hashing, a lookup on the service, lyric, cover and file
 * transfer, one at a time. start() detaches _loopUpload, which hands each index to _doUploadItem
 * and moves m_currentIndex on when the item is finished. pause() and stop() talk to that coroutine
 * through two shared members: m_state, read between steps, and m_cancelToken, which breaks off a
 * transfer. As the object can die at a co_await, both coroutines test a QPointer after waiting and
 * before touching members. Each delivered file goes to m_onSuccess before the next song begins.
 */
#include "MusicCloudUploadController.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MsgStore.h"
#include "MyFileDigest.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "PluginsCloud.h"
#include "SrcStore.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace {

using Item = MusicCloudUploadItemState_e;

// The digests of a file, taken on a worker; none when it cannot be read (logged).
std::optional<MyFileDigest_c> digestOf(const QString &path)
{
    // Caught here, on the worker, so that a read error becomes an empty result and does not travel
    // through the future into the coroutine that awaits it.
    try {
        return MyFileDigest_c::ofFile(path);
    } catch (const std::exception &e) {
        MusicCloudUploadController_c::mylog().severe(
            MyLogItem(QStringLiteral("文件读取失败"), QStringList{QString::fromUtf8(e.what()), path}));
    }
    return std::nullopt;
}

// The file record the service gives for bytes it holds already.
MusicCloudFileEntity_c fileOfHeld(const ordered_json &data)
{
    // A member that is missing or of another JSON type gives its default, so a partial record
    // still yields an entity: size 0, lrcid -1, empty texts.
    MusicCloudFileEntity_c f;
    auto text = [&data](const char *key) {
        const auto it = data.find(key);
        return it != data.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
    };
    auto integer = [&data](const char *key, qint64 fallback) {
        const auto it = data.find(key);
        return it != data.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
    };
    f.fileNameId = text("name");
    f.size = integer("size", 0);
    f.icon = MySrc_c<MySrcInfo_c>::fromString(text("icon"));
    // The song info arrives as JSON text inside a string member, hence the second parse; without
    // it the entity keeps its default info.
    const QString info = text("info");
    if (!info.isEmpty())
        f.info = SongInfoEntity_c::fromJsonStr(info);
    f.lrcid = integer("lrcid", -1);
    return f;
}

} // namespace

const MyLogger &MusicCloudUploadController_c::mylog()
{
    // Also reached from the hashing worker through digestOf; the language makes the first
    // initialisation of a local static thread-safe.
    static const MyLogger logger(QStringLiteral("MusicCloudUploadController_c"));
    return logger;
}

MusicCloudUploadController_c::MusicCloudUploadController_c(OnLoopEnd onLoopEnd, OnSuccess onSuccess, QObject *parent)
    : QObject(parent)
    , m_onLoopEnd(std::move(onLoopEnd))
    , m_onSuccess(std::move(onSuccess))
{
}

MusicCloudUploadController_c::~MusicCloudUploadController_c()
{
    // Ends a transfer still under way; the coroutine that awaited it then finds its QPointer null
    // and leaves without touching members.
    if (m_cancelToken)
        m_cancelToken->cancel();
}

std::shared_ptr<MusicCloudUploadController_c> MusicCloudUploadController_c::createForRootDir()
{
    auto onSuccess = [](MusicCloudUploadEntity_c item, MusicCloudFileEntity_c file) -> QCoro::Task<> {
        // The link between cache and local file is recorded even when the folder cannot be written
        // below, and nothing waits for it.
        if (const std::optional<SongAudioSrc_c> local = item.song.tryGetAudioSrc(); local && MyStoreRegistry::has<SrcStore>())
            myDetach(SrcStore::to()->fileCacheManagers.audio().addUse(MyFileCacheManager_c::cacheIdOf(file.getAudioSrc()),
                                                                      MySrc_c<MySrcInfo_c>(local->src, MySrcInfo_c{MySrcType_e::Local})),
                     QStringLiteral("addUse"), mylog());
        PluginsCloud *cloud = PluginsCloud::to();
        // The folder held now, not the one held when the queue began: a refresh or a saved edit
        // since then replaced it, and writing the old one would revive removed files and drop
        // the edit. A folder whose list cannot be read is not written (the file stays held by the
        // service, and the next upload of it finds it there).
        if (!cloud || !cloud->rootDir() || !cloud->rootDir()->prevFile(file))
            co_return;
        // The store may be destroyed while the folder is being written, so the notification goes
        // through the guard and not through the raw pointer.
        QPointer<PluginsCloud> guard(cloud);
        co_await cloud->cloud_netSetRootDir();
        if (guard)
            guard->notifyRootDir();
    };
    auto onLoopEnd = [](MusicCloudUploadController_c *) {
        PluginsCloud *cloud = PluginsCloud::to();
        if (!cloud)
            return;
        QPointer<PluginsCloud> guard(cloud);
        // The pointer is a parameter, not a capture: parameters are copied into the coroutine
        // frame, while captures live in the lambda object, which is gone once this statement ends.
        myDetach([](QPointer<PluginsCloud> c) -> QCoro::Task<> {
            const std::optional<MusicCloudEntity_c> dir = co_await c->cloud_netGetRootDir();
            if (c && dir && c->rootRows())
                emit c->rootDirReloaded();
        }(guard), QStringLiteral("cloud onLoopEnd"), mylog());
    };
    // Shared ownership matters here: start() can keep the queue alive during a run only if
    // weak_from_this() finds an owner.
    return std::make_shared<MusicCloudUploadController_c>(onLoopEnd, onSuccess);
}

QString MusicCloudUploadController_c::msgLabel() const
{
    // The index is zero-based, so with three songs the label reads 0/3 during the first and 3/3
    // once the last is passed.
    return QStringLiteral("正在上传：%1/%2").arg(m_currentIndex).arg(count());
}

void MusicCloudUploadController_c::setUploadState(MusicCloudUploadState_e state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit uploadStateChanged();
}

void MusicCloudUploadController_c::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void MusicCloudUploadController_c::setItemState(int index, MusicCloudUploadItemState_e state)
{
    // The range test lets callers pass an index at or beyond the end, and an unchanged state emits
    // nothing.
    if (index < 0 || index >= count() || m_uploadList.at(index).itemState == state)
        return;
    m_uploadList[index].itemState = state;
    emit itemStateChanged(index);
}

void MusicCloudUploadController_c::report(int index, MusicCloudUploadItemState_e state)
{
    // Unlike the signal, the sheet's callback runs even if the state was already set, so the sheet
    // hears of each reported step.
    setItemState(index, state);
    if (onItemStateChange)
        onItemStateChange(state);
}

void MusicCloudUploadController_c::addUploadSongList(const QList<SongEntity_c> &songs)
{
    const int before = count();
    for (const SongEntity_c &song : songs) {
        // Only the first audio source identifies a song. Adding a, b, a to an empty queue leaves
        // two items and emits countChanged once. This class takes no value out of addedSrcMap, so
        // a song that failed is not queued again by adding it a second time.
        const std::optional<SongAudioSrc_c> first = song.tryGetAudioSrc();
        if (!first || addedSrcMap.contains(first->src))
            continue;
        addedSrcMap.insert(first->src);
        m_uploadList.append(MusicCloudUploadEntity_c{song, Item::Wait});
    }
    if (count() != before)
        emit countChanged();
}

void MusicCloudUploadController_c::refreshMsg()
{
    if (!msgId || !MyStoreRegistry::has<MsgStore>())
        return;
    MsgStore *msgs = MsgStore::to();
    // The item is looked up by id each time because the message may have left the list since it
    // was inserted.
    if (MsgItem_c *item = msgs->getItem(*msgId)) {
        item->label = msgLabel();
        msgs->rebuild();
    }
}

void MusicCloudUploadController_c::initDo()
{
    if (MyStoreRegistry::has<MsgStore>()) {
        MsgItem_c item;
        item.svg = QStringLiteral("cloudShare");
        item.label = msgLabel();
        item.flag1 = true;
        item.flag2 = false;
        // The handler captures nothing and finds the store when tapped, so the message does not
        // keep the queue alive.
        item.onTap = [](int, MsgItem_c &) {
            MsgStore::to()->spreadClose();
            if (PluginsCloud *cloud = PluginsCloud::to())
                cloud->showUploadList();
        };
        msgId = MsgStore::to()->insert(std::move(item));
    }
    // Dropping the earlier connections first keeps a repeated call from refreshing the label twice
    // per change; on a default-constructed connection this does nothing.
    disconnect(m_indexWorker);
    disconnect(m_countWorker);
    m_indexWorker = connect(this, &MusicCloudUploadController_c::currentIndexChanged, this, &MusicCloudUploadController_c::refreshMsg);
    // Songs added to a running queue change the count the label shows.
    m_countWorker = connect(this, &MusicCloudUploadController_c::countChanged, this, &MusicCloudUploadController_c::refreshMsg);
}

void MusicCloudUploadController_c::start()
{
    // Set before the loop test: a paused run that is still winding down reads this state and goes
    // on instead of breaking.
    setUploadState(MusicCloudUploadState_e::Uploading);
    if (m_loopRunning)
        return;   // the running loop takes the interrupted item again
    // The loop holds the queue while it runs: the slot lets go of it when the queue closes.
    if (std::shared_ptr<MusicCloudUploadController_c> self = weak_from_this().lock()) {
        // The owner is passed as a parameter so that it lives in the coroutine frame until the run
        // ends, even after the slot has let go.
        myDetach([](std::shared_ptr<MusicCloudUploadController_c> keep) -> QCoro::Task<> { co_await keep->_loopUpload(); }(self),
                 QStringLiteral("cloud upload loop"), mylog());
    } else {
        // A queue that no shared_ptr owns takes this way; its lifetime is then guarded only by the
        // QPointer tests.
        myDetach(_loopUpload(), QStringLiteral("cloud upload loop"), mylog());
    }
}

void MusicCloudUploadController_c::pause()
{
    // The state must change before the cancel. The loop would otherwise see a cancelled item in an
    // Uploading queue and take it again at once.
    setUploadState(MusicCloudUploadState_e::Pause);
    // Emptying the member makes the next round create a new token; a cancelled one would break off
    // that transfer too.
    if (std::shared_ptr<MyCancelToken_c> token = std::exchange(m_cancelToken, nullptr))
        token->cancel();
}

void MusicCloudUploadController_c::stop()
{
    setUploadState(MusicCloudUploadState_e::Stop);
    if (std::shared_ptr<MyCancelToken_c> token = std::exchange(m_cancelToken, nullptr))
        token->cancel();
    // Comes last because it gives up the slot's ownership of this object.
    closeDo();
}

void MusicCloudUploadController_c::closeDo()
{
    if (msgId && MyStoreRegistry::has<MsgStore>())
        MsgStore::to()->remove(*msgId);
    // With the id gone, refreshMsg does nothing, whoever calls it.
    msgId.reset();
    disconnect(m_indexWorker);
    disconnect(m_countWorker);
    if (PluginsCloud *cloud = PluginsCloud::to())
        cloud->releaseUploadController(this);
}

QCoro::Task<> MusicCloudUploadController_c::_loopUpload()
{
    if (m_loopRunning)
        co_return;
    m_loopRunning = true;
    QPointer<MusicCloudUploadController_c> self(this);
    setUploadState(MusicCloudUploadState_e::Uploading);
    // Read again at each run, so lyrics the user gained between two runs are found by their hash
    // and not created twice.
    if (env.lyricIdsByHash)
        lrcidMap = env.lyricIdsByHash();
    if (!m_cancelToken)
        m_cancelToken = std::make_shared<MyCancelToken_c>();
    // Only the first run begins at 0; a resumed one keeps its index and so continues with the
    // interrupted song.
    if (m_currentIndex < 0)
        setCurrentIndex(0);
    // count() is read on every round, so songs added during the run are reached as well.
    while (m_currentIndex < count()) {
        const int index = m_currentIndex;
        // The local copy survives pause(), which empties the member, and so can still tell below
        // whether this very item was cancelled.
        std::shared_ptr<MyCancelToken_c> token = m_cancelToken ? m_cancelToken : std::make_shared<MyCancelToken_c>();
        m_cancelToken = token;
        ProgressFn progress = [this, index](double p) {
            if (onItemProgress)
                onItemProgress(index, p, 100);
        };
        const std::optional<MusicCloudFileEntity_c> file = co_await _doUploadItem(index, token, progress);
        if (!self)
            co_return;
        // A delivered file moves the index on before the state is tested. If the pause came just
        // as song 2 finished, the next start begins at 3 and does not upload 2 again.
        if (file) {
            ++m_successNum;
            if (m_onSuccess)
                co_await m_onSuccess(m_uploadList.value(index), *file);
            if (!self)
                co_return;
            setCurrentIndex(index + 1);
        }
        // Tested before a song without a file is passed over: after a pause or stop the index
        // stays where it is.
        if (m_state != MusicCloudUploadState_e::Uploading)
            break;
        if (!file) {
            if (token->isCancelled()) {
                // Paused and started again while the item wound down: take it again.
                setItemState(index, Item::Wait);
                if (m_cancelToken == token)
                    m_cancelToken.reset();
                continue;
            }
            // Reached by failed, ignored and already successful items. None of them gave a file,
            // so neither m_successNum nor m_onSuccess is touched.
            setCurrentIndex(index + 1);
        }
    }
    m_cancelToken.reset();
    // Cleared before stop() and the end callback, so that a start() from either can begin a new
    // loop.
    m_loopRunning = false;
    if (m_currentIndex >= count())
        stop();
    else
        setItemState(m_currentIndex, Item::Wait);   // the next start takes it again
    if (m_onLoopEnd)
        m_onLoopEnd(this);
}

QCoro::Task<std::optional<MusicCloudFileEntity_c>> MusicCloudUploadController_c::_doUploadItem(
    int index, std::shared_ptr<MyCancelToken_c> cancelToken, ProgressFn progress)
{
    if (index < 0 || index >= count())
        co_return std::nullopt;
    QPointer<MusicCloudUploadController_c> self(this);
    // Tests self first, since m_state may be read only while the object lives.
    auto uploading = [this, self] { return self && m_state == MusicCloudUploadState_e::Uploading; };
    if (onItemStateChange)
        onItemStateChange(m_uploadList.at(index).itemState);
    // An item done earlier gives no file, so it is not handed to the owner or counted a second
    // time.
    if (m_uploadList.at(index).itemState == Item::Success)
        co_return std::nullopt;
    progress(0);
    // The callback just run may have paused or stopped the queue.
    if (!uploading()) {
        report(index, Item::Wait);
        co_return std::nullopt;
    }
    if (onItemStart)
        onItemStart(index);
    co_await QCoro::sleepFor(std::chrono::milliseconds(waitBeforeItemMs));
    if (!self)
        co_return std::nullopt;
    report(index, Item::SumHash);

    // A copy, because songs added during the waits below can reallocate the list and would leave a
    // reference dangling.
    const SongEntity_c song = m_uploadList.at(index).song;
    const std::optional<SongAudioSrc_c> source = song.tryGetAudioSrc();
    const QFileInfo fileInfo(source ? source->src : QString());
    if (!source || source->info.type != MySrcType_e::Local || !fileInfo.isFile() || !fileInfo.isReadable()
        || fileInfo.size() == 0) {
        report(index, Item::Faild);
        co_return std::nullopt;
    }
    const QString path = fileInfo.absoluteFilePath();
    // Hashing reads the whole file, which would block the GUI thread for a large one.
    QFuture<std::optional<MyFileDigest_c>> hashing = QtConcurrent::run(digestOf, path);
    const std::optional<MyFileDigest_c> digest = co_await hashing;
    if (!self)
        co_return std::nullopt;
    if (!digest) {
        report(index, Item::Faild);
        co_return std::nullopt;
    }
    if (MyStoreRegistry::has<DataBaseStore>()) {
        // The row is a side record: an exception raised here is logged and the upload goes on.
        try {
            myDetach(GlobalStore::database_s()->songHash->sets(QList<SongHashEntityDB>{SongHashEntityDB::fromCreate(digest->md5, digest->sha1, path)}),
                     QStringLiteral("songHash sets"), mylog());
        } catch (const std::exception &e) {
            mylog().severe(MyLogItem(QStringLiteral("songHash sets"), QStringList{QString::fromUtf8(e.what()), path}));
        }
    }
    // Must have the same form as the names in cloudFileMap, or the test below would not recognise
    // files of the folder.
    const QString name = digest->md5 + u'_' + digest->sha1;
    if (cloudFileMap.contains(name)) {
        ++m_ignoreNum;
        report(index, Item::Ignore);
        co_return std::nullopt;
    }

    progress(5);
    PluginsCloud *cloud = PluginsCloud::to();
    if (!cloud) {
        report(index, Item::Faild);
        co_return std::nullopt;
    }
    QPointer<PluginsCloud> cloudGuard(cloud);
    const MyResponse_c held = co_await cloud->cloud_hasFile(digest->md5, digest->sha1);
    if (!self || !cloudGuard)
        co_return std::nullopt;
    // Anything but a success carrying an object leads on to the full upload.
    if (held.isSuccess({.checkDataNotEmpty = true}) && held.data.is_object()) {
        progress(100);
        report(index, Item::Success);
        co_return fileOfHeld(held.data);
    }

    progress(10);
    MySrc_c<MySrcInfo_c> icon;
    report(index, Item::UploadingLyric);
    qint64 lrcid = -1;
    const std::optional<MusicCloudFoundLyric_c> lyric = co_await findLyric(*source);
    if (!self)
        co_return std::nullopt;
    if (lyric && lyric->lineCount > 0) {
        // The hash is taken of the UTF-8 bytes of the JSON text; other bytes for the same lyric
        // would miss the entry in lrcidMap.
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(lyric->srcJson.toUtf8(), QCryptographicHash::Md5).toHex());
        if (lrcidMap.contains(hash)) {
            lrcid = lrcidMap.value(hash);
        } else {
            const std::optional<qint64> created = co_await createLyric(song, *lyric);
            if (!self)
                co_return std::nullopt;
            // A lyric that could not be created does not stop the song: -1 stands for none, and
            // cloud_netUpload then leaves the id out of its query.
            lrcid = created.value_or(-1);
        }
    }

    progress(20);
    // No state is reported on this way out; the loop finds the queue not Uploading and puts the
    // item back to Wait.
    if (!uploading())
        co_return std::nullopt;
    report(index, Item::UploadingIcon);
    // The progress callbacks are named before their statements: GCC 12 destroys a capturing
    // lambda made inside a co_await expression twice.
    const MyProgressFn coverProgress = [progress](qint64 sent, qint64 total) {
        // Maps the cover onto 20 to 30: 50 of 200 bytes give 20 + 0.25 * 10 = 22.5. An unknown
        // total would divide by zero or run backwards, so it is passed over.
        if (total > 0)
            progress(20 + double(sent) / double(total) * 10);
    };
    const std::optional<MySrc_c<MySrcInfo_c>> cover = co_await uploadCover(*source, coverProgress);
    if (!self)
        co_return std::nullopt;
    // Without a cover the icon keeps its default value and the file is still uploaded.
    if (cover)
        icon = *cover;
    progress(30);
    if (!uploading() || !cloudGuard)
        co_return std::nullopt;
    report(index, Item::UPloadingFile);
    const MyProgressFn fileProgress = [progress](qint64 sent, qint64 total) {
        // The file takes the remaining 70 points: 50 of 200 bytes give 30 + 0.25 * 70 = 47.5.
        if (total > 0)
            progress(30 + double(sent) / double(total) * 70);
    };
    const std::optional<MySrc_c<MySrcInfo_c>> stored = co_await cloud->cloud_netUpload(
        cancelToken, path, digest->md5, digest->sha1, icon.toString(), song.info, lrcid, fileProgress);
    if (!self)
        co_return std::nullopt;
    progress(100);
    if (stored) {
        report(index, Item::Success);
        co_return MusicCloudFileEntity_c{.fileNameId = stored->src, .size = fileInfo.size(), .info = song.info, .icon = icon, .lrcid = lrcid};
    }
    // A cancelled transfer is an interruption, not a failure: the loop puts the item back.
    if (cancelToken->isCancelled())
        co_return std::nullopt;
    report(index, Item::Faild);
    co_return std::nullopt;
}

QCoro::Task<std::optional<MusicCloudFoundLyric_c>> MusicCloudUploadController_c::findLyric(SongAudioSrc_c source)
{
    if (!env.findLyric)
        co_return std::nullopt;
    co_return co_await env.findLyric(std::move(source));
}

QCoro::Task<std::optional<qint64>> MusicCloudUploadController_c::createLyric(SongEntity_c song, MusicCloudFoundLyric_c lyric)
{
    if (!env.createLyric)
        co_return std::nullopt;
    co_return co_await env.createLyric(std::move(song), std::move(lyric));
}

QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> MusicCloudUploadController_c::uploadCover(SongAudioSrc_c source, MyProgressFn progress)
{
    // A supplied step replaces the whole default way below, including its need for SrcStore.
    if (env.uploadCover)
        co_return co_await env.uploadCover(std::move(source), std::move(progress));
    if (!MyStoreRegistry::has<SrcStore>())
        co_return std::nullopt;
    const QString cacheBase = SrcStore::to()->getCacheBasePath();
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> extracting = PlaylistStore::loadLocalSongIcon(cacheBase, source);
    const std::optional<MySrc_c<MySrcInfo_c>> cached = co_await std::move(extracting);
    // No extracted cover ends the step without a request; the caller takes this as a song without
    // an icon.
    if (!cached)
        co_return std::nullopt;
    const QString path = MySrcFileOps_c::cGetTempFilePath(cached->src, cacheBase);
    MyCosUploadOpt opt{.onSendProgress = std::move(progress)};
    QCoro::Task<std::optional<MySrc_c<MySrcInfo_c>>> uploading = MySrcTransfer_c::cos_upload(path, std::move(opt));
    co_return co_await std::move(uploading);
}
