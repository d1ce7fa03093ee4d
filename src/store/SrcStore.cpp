/*
 * Restores the cache and download settings, links the disk caches to the picture code and the
 * player, installs the download queue, and saves a song's audio to a file. onInit has to run
 * before cache paths are used, since the temporary folder it fixes is their fallback base; initDo
 * then reads both settings rows, which the save methods write back. The player's hooks guard the
 * store with a QPointer, while the picture and queue hooks are withdrawn in the destructor.
 * saveAudioSrcToFile looks for a local copy, resolves the source, then downloads it or copies it
 * through copyFileTo.
 */
#include "SrcStore.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "DownloadSrcController.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyFileSafety.h"
#include "PlaylistStore.h"
#include "MySrcImage.h"
#include "MyTask.h"
#include "MyUrl_e.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The hooks look up the database and the clock at each call, so the environment can be built
// before a database is open. The base path is missing here because it needs the store; the
// constructor adds it.
std::shared_ptr<MyFileCacheEnv_c> makeCacheEnv()
{
    auto env = std::make_shared<MyFileCacheEnv_c>();
    env->rows = [] { return &MyDataBase_c::activeOrThrow()->fileCache; };
    env->now = [] { return MyEntityDBBase::now(); };
    env->download = [](MySrc_c<MySrcInfo_c> source, QString file, MyCacheProgressFn progress) {
        return SrcStore::downAudioSrcToFile(source, std::move(file), std::move(progress));
    };
    return env;
}

// Reads one settings row into cfg; a row that is not a valid configuration keeps the defaults.
template <typename Config>
void restoreConfig(const std::optional<QString> &value, qint64 id, Config &cfg)
{
    // A missing or empty row is not an error: cfg stays as it is and nothing is logged.
    if (!value || value->isEmpty())
        return;
    try {
        cfg = Config::fromJsonStr(*value);
    } catch (const std::exception &e) {
        SrcStore::mylog().severe(MyLogItem(QStringLiteral("设置读取失败"),
                                           QStringList{QString::number(id), QString::fromUtf8(e.what()), *value}));
        cfg = Config();
    }
}

QCoro::Task<std::optional<QStringList>> cacheFilelistOf(QPointer<SrcStore> store, qint64 id)
{
    if (!store)
        co_return std::nullopt;
    co_return co_await store->fileCacheManagers.audio().getCacheFilelist(id);
}

QCoro::Task<std::optional<QString>> putLockToCache(QPointer<SrcStore> store, MediaSrcLockCache_c lock,
                                                   std::function<void(qint64, qint64)> progress)
{
    if (!store)
        co_return std::nullopt;
    // Id and name are taken out first: arguments are evaluated in no fixed order, so reading them
    // from lock in the call that also moves it could give emptied values.
    const qint64 id = lock.id;
    const QString name = lock.fileName;
    co_return co_await store->fileCacheManagers.audio().putSrcToDirFile(std::move(lock), id, name, std::move(progress));
}

} // namespace

SrcStore::SrcStore(QObject *parent)
    : MyStore(parent)
    , fileCacheManagers(makeCacheEnv())
{
    // Worked out at each call, so a base path changed in cacheConfig applies without rebuilding
    // the caches.
    fileCacheManagers.env().cacheBasePath = [this] { return getCacheBasePath(); };
}

SrcStore::~SrcStore()
{
    // Cleared only while the installed queue is still this store's hook, so one that replaced it
    // stays in place.
    if (MyDownloadQueue_i::instance() == &m_queueHook)
        MyDownloadQueue_i::setInstance(nullptr);
    MySrcImage_c::Hooks hooks = MySrcImage_c::hooks();
    // Only this hook captures the store and has to go; servicePrefix captures nothing and may
    // remain.
    hooks.imageCacheFolder = nullptr;
    MySrcImage_c::setHooks(std::move(hooks));
}

SrcStore *SrcStore::to() { return MyStoreRegistry::find<SrcStore>(); }

void SrcStore::onInit()
{
    // Comes first because the image cache folder used by the hook below can fall back to this
    // path.
    _localTemp = getTempDirectory();
    MySrcImage_c::Hooks hooks = MySrcImage_c::hooks();
    hooks.imageCacheFolder = [this] { return fileCacheManagers.image().getCacheDirPath(); };
    // Read at each resolution, so a picture follows a change of the service address.
    hooks.servicePrefix = [] { return MyUrl_e::myUrl_prefix; };
    MySrcImage_c::setHooks(std::move(hooks));
    // Set before the hook is installed, as addDownloadSongList uses the pointer without a check.
    m_queueHook.store = this;
    MyDownloadQueue_i::setInstance(&m_queueHook);
}

QCoro::Task<> SrcStore::initDo()
{
    baseInitDo(false);
    ensureInitSrc();
    // The store may be destroyed while the database read is pending, so members are touched after
    // it only when this pointer still holds.
    QPointer<SrcStore> self(this);
    const QList<std::optional<QString>> values =
        co_await DataBaseStore::to()->singletion->getValues(MyCacheConfig_c::settingId, MyDownloadConfig_c::settingId);
    if (!self)
        co_return;
    // Values are matched to the ids by position in the getValues call. A list that is too short
    // yields an empty optional from value(), which keeps the defaults.
    restoreConfig(values.value(0), MyCacheConfig_c::settingId, cacheConfig);
    restoreConfig(values.value(1), MyDownloadConfig_c::settingId, downloadConfig);
    baseInitDo(true);
    update();
}

void SrcStore::ensureInitSrc()
{
    try {
        const QString target = getShaderDirectory();
        const QDir dir(target);
        // A single entry, hidden ones included, makes the folder count as prepared, so files
        // placed there by the user are not overwritten. The "low" and "high" folders made below
        // are such entries: after a first run that copied no shader, the next start skips this
        // block.
        if (!dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString system = QSysInfo::kernelType();
            for (const QString &level : {QStringLiteral("/low/"), QStringLiteral("/high/")}) {
                if (!QDir().mkpath(target + level))
                    throw MyException(QStringLiteral("cannot create %1").arg(target + level));
                // Shader files are not built into the program; a build that adds them under
                // ":/file/anime/<system>/low|high/" gets them copied here.
                for (const QString &name : shaderFileNames()) {
                    QFile asset(QStringLiteral(":/file/anime/") + system + level + name);
                    if (!asset.exists())
                        continue;
                    QFile out(target + level + name);
                    if (!asset.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                        || out.write(asset.readAll()) < 0)
                        throw MyException(QStringLiteral("cannot copy %1: %2").arg(name, out.errorString()));
                }
            }
        }
        mylog().fine(MyLogItem(QStringLiteral("初始化资源完成")));
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("初始化资源失败"), QStringList{QString::fromUtf8(e.what())}));
    }
}

void SrcStore::saveCacheConfig()
{
    update();
    // The text is built right here, before the write runs, so a later change to cacheConfig is not
    // part of this write and needs its own save.
    myDetach(DataBaseStore::to()->singletion->setValue(MyCacheConfig_c::settingId, cacheConfig.toJsonStr()),
             QStringLiteral("saveCacheConfig"), mylog());
}

void SrcStore::saveDownloadConfig()
{
    update();
    myDetach(DataBaseStore::to()->singletion->setValue(MyDownloadConfig_c::settingId, downloadConfig.toJsonStr()),
             QStringLiteral("saveDownloadConfig"), mylog());
}

void SrcStore::fillPlayerEnv(MyAudioPlayerEnv_c &env)
{
    const QPointer<SrcStore> self(this);
    env.cacheIdOfKey = [](const QString &key) { return MyFileCacheManager_c::cacheIdOfKey(key); };
    // The hooks hand over to coroutines that take what they need by value: a coroutine lambda
    // with captures would read them from a lambda object that may be gone when it resumes.
    env.getCacheFilelist = [self](qint64 id) { return cacheFilelistOf(self, id); };
    env.putSrcToDirFile = [self](MediaSrcLockCache_c lock, std::function<void(qint64, qint64)> progress) {
        return putLockToCache(self, std::move(lock), std::move(progress));
    };
    env.isCacheFile = [self](const QString &path) { return self && self->fileCacheManagers.audio().isCacheFile(path); };
    env.doCacheNetworkMusic = [self] { return self && self->cacheConfig.doCacheNetworkMusic; };
    env.allowCacheSongDurationLimitMs = [self] {
        // With the store gone the default limit applies, turned from seconds into milliseconds: 60
        // would become 60000. The two hooks above answer false in that case.
        return self ? self->cacheConfig.allowCacheSongDurationLimitMs() : MyCacheConfig_c::defaultDurationLimitS * 1000;
    };
}

DownloadSrcController *SrcStore::getDownloadController()
{
    // Created on first use with this store as parent, which then deletes it.
    if (!m_downloadController)
        m_downloadController = new DownloadSrcController(this);
    return m_downloadController;
}

// Reads and writes on a worker thread in chunks of 1 MiB, and reports failures as text, exceptions
// included, so nothing is thrown to the awaiting caller. Until commit runs, the bytes are only in
// the temporary file, and each early return leaves before it.
QCoro::Task<QString> SrcStore::copyFileTo(QString from, QString to)
{
    // The future is kept in a variable and its result in a local: "co_return co_await" on a
    // temporary future freed the result twice (seen under AddressSanitizer).
    QFuture<QString> copied = QtConcurrent::run([from, to]() -> QString {
        try {
            QFile in(from);
            if (!in.open(QIODevice::ReadOnly))
                return in.errorString();
            MyFileReplace_c replace(to);
            QFile out(replace.tempPath());
            // Unbuffered, so a failed write shows up in the loop below and not first at close,
            // whose result is not checked.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                return out.errorString();
            // Every write is checked to its last byte: a full disk cuts writes short.
            for (;;) {
                const QByteArray chunk = in.read(1 << 20);
                if (chunk.isEmpty())
                    break;
                // One write may take only part of the chunk, so the rest is offered again from
                // done onward. Zero counts as failure too, or the loop would never end.
                for (qint64 done = 0; done < chunk.size();) {
                    const qint64 n = out.write(chunk.constData() + done, chunk.size() - done);
                    if (n <= 0)
                        return out.errorString();
                    done += n;
                }
            }
            // An empty chunk means either the end of the file or a read error; without this test a
            // source that broke off halfway would be committed as complete.
            if (in.error() != QFileDevice::NoError)
                return in.errorString();
            // Closed first, so the temporary file is no longer held open when commit puts it in
            // place.
            out.close();
            replace.commit(in.size());
            return QString();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    });
    const QString error = co_await copied;
    co_return error;
}

QCoro::Task<bool> SrcStore::copyLogged(QString from, QString to)
{
    const QString error = co_await copyFileTo(from, to);
    if (error.isEmpty())
        co_return true;
    mylog().severe(MyLogItem(QStringLiteral("文件复制失败"), QStringList{error, from, to}));
    co_return false;
}

// progress is used for downloads only; a local copy reports none. Both lookups are skipped when
// their store is not registered, and the source is then used as given.
QCoro::Task<std::optional<QString>> SrcStore::saveAudioSrcToFile(SongAudioSrc_c source, QString file,
                                                                 MyCacheProgressFn progress)
{
    QPointer<SrcStore> self(this);
    SongAudioSrc_c src = source;
    if (MyStoreRegistry::has<AudioStore>()) {
        // The lookup may name a local file or cache entry in place of a network source, which
        // saves the download.
        const MyCacheSrcLookup_c local = co_await GlobalStore::audio_s()->player()->tryGetCacheSrc(source, false);
        if (!self)
            co_return std::nullopt;
        if (local.audio)
            src = *local.audio;
    }
    if (MyStoreRegistry::has<PlaylistStore>()) {
        const auto [value, ok] = co_await GlobalStore::playlist_s()->mediaSrcToUrl(src);
        // A failed resolution ends the save, but a successful one without audio keeps the source
        // found so far.
        if (!self || !ok)
            co_return std::nullopt;
        if (value && !value->audio.isEmpty())
            src = value->audio.constFirst();
    }
    // Read only now, since both steps above may have replaced src with one of another kind.
    const MySrcType_e kind = src.info.type;
    if (mySrcTypeIsNet(kind))
        co_return co_await downAudioSrcToFile(src, file, std::move(progress));

    switch (kind) {
    case MySrcType_e::LocalCacheId: {
        bool isId = false;
        const qint64 id = src.src.toLongLong(&isId);
        // The value has to be a whole number from 0 up: "12" is looked up as id 12, while "abc"
        // and "-1" give nothing.
        if (!isId || id < 0)
            co_return std::nullopt;
        const QString folder = fileCacheManagers.audio().getCacheDirectory(id);
        // Sorted by name, so the order of attempts is fixed: with audio.flac and audio.mp3
        // present, the first is tried and the second only if that copy fails. The path is joined
        // without a separator, so getCacheDirectory has to return the folder with its trailing
        // slash.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1String("audio")))
                continue;
            // From here on only locals and static methods are used, so the loop needs no further
            // check that the store is still alive.
            if (co_await copyLogged(folder + name, file))
                co_return file;
        }
        co_return std::nullopt;
    }
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: {
        const std::optional<QString> existing = readFile(src.src);
        if (existing && co_await copyLogged(*existing, file))
            co_return file;
        co_return std::nullopt;
    }
    default:
        co_return std::nullopt;
    }
}
