/*
 * Backs the cache and download settings page. The setting getters read the stores afresh on each
 * call; only the two measured sizes are held here. A changed cache or download setting is written
 * into SrcStore's config in place and then saved, and the stores' own update signals are passed on
 * as changed. The cleaning operations are coroutines that wait for the store and then run
 * loadSize, so that the page sees the new sizes. The controller can be destroyed during such a
 * wait, so they test a QPointer before touching it again.
 */
#include "CacheManagerCtrl.h"

#include "AudioStore.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "SrcStore.h"

#include <QPointer>

namespace {

const MyLogger &mylog()
{
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which static objects are initialised.
    static const MyLogger logger(QStringLiteral("CacheManagerPage"));
    return logger;
}

SrcStore *src() { return SrcStore::to(); }

// A size that cannot be measured counts as 0 (logged).
QCoro::Task<qint64> measured(QCoro::Task<qint64> task, QString what)
{
    // The wait has to happen inside the try: a failure in the task is rethrown at co_await, not
    // when the task is handed in. One size that fails therefore does not stop loadSize from
    // reading the others.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("大小读取失败"), QStringList{what, QString::fromUtf8(e.what())}));
        co_return 0;
    }
}

} // namespace

// The default picker reaches for GlobalStore only when it is called, so pickDirectory can be
// replaced after construction without the real one ever being used.
CacheManagerCtrl::CacheManagerCtrl(QObject *parent)
    : QObject(parent)
    , pickDirectory([] { return GlobalStore::global_s()->pickDirectory(); })
{
    connect(src(), &MyStore::updated, this, &CacheManagerCtrl::changed);
    // AudioStore may be unregistered. In that case doPlayAfterLoadComplete reads false and its
    // toggle does nothing, while the other settings work as usual.
    if (MyStoreRegistry::has<AudioStore>())
        connect(AudioStore::to(), &MyStore::updated, this, &CacheManagerCtrl::changed);
    // The timer is a member, so destroying the controller before the delay is over also cancels
    // the first measurement.
    m_firstMeasure.setSingleShot(true);
    m_firstMeasure.setInterval(firstMeasureMs);
    connect(&m_firstMeasure, &QTimer::timeout, this, [this] { loadSizeTask(); });
    m_firstMeasure.start();
}

QString CacheManagerCtrl::cacheSizeText() const { return MyParse_c::formatFileSizeStr(m_cacheSize); }
QString CacheManagerCtrl::dataSizeText() const { return MyParse_c::formatFileSizeStr(m_dataSize); }
QString CacheManagerCtrl::cacheBasePath() const { return src()->getCacheBasePath(); }
bool CacheManagerCtrl::hasCustomCacheFolder() const { return src()->cacheConfig.basePath.has_value(); }
// The limit is kept in whole seconds and the division drops the rest: 300 gives 5, and 330 gives 5
// as well.
int CacheManagerCtrl::durationLimitMinutes() const { return int(src()->cacheConfig.allowCacheSongDurationLimit / 60); }
QString CacheManagerCtrl::durationLimitText() const
{
    return MyParse_c::formatDurationStr(std::chrono::seconds(src()->cacheConfig.allowCacheSongDurationLimit),
                                        {.separator = MySeparatorType_e::Char, .type = MyFormatDurationType_e::AutoHM});
}
bool CacheManagerCtrl::autoCleanWhenClose() const { return src()->cacheConfig.autoCleanWhenClose; }
bool CacheManagerCtrl::doTipWhenClose() const { return src()->cacheConfig.doTipWhenClose; }
bool CacheManagerCtrl::doCacheNetworkMusic() const { return src()->cacheConfig.doCacheNetworkMusic; }
bool CacheManagerCtrl::doPlayAfterLoadComplete() const
{
    return MyStoreRegistry::has<AudioStore>() && AudioStore::to()->doPlayAfterLoadComplete();
}
bool CacheManagerCtrl::checkAudioCache() const { return src()->cacheConfig.checkAudioCache; }
bool CacheManagerCtrl::checkLocalSongImageCache() const { return src()->cacheConfig.checkLocalSongImageCache; }
bool CacheManagerCtrl::checkNetworkImageCache() const { return src()->cacheConfig.checkNetworkImageCache; }
QString CacheManagerCtrl::downloadBasePath() const { return src()->getDownloadBasePath().value_or(QString()); }

void CacheManagerCtrl::saveCache() { src()->saveCacheConfig(); }

// The member pointer picks which switch to turn over, so the toggles share one path that changes
// the flag and then saves the whole cache config.
void CacheManagerCtrl::flip(bool MyCacheConfig_c::*flag)
{
    MyCacheConfig_c &config = src()->cacheConfig;
    config.*flag = !(config.*flag);
    saveCache();
}

// --- sizes ----------------------------------------------------------------------------------

QCoro::Task<> CacheManagerCtrl::loadSize()
{
    // Taken before the first wait, while this is certainly valid. Between the waits only locals
    // and the stores are used, so a single test after the last one is enough.
    QPointer<CacheManagerCtrl> self(this);
    SrcStore *s = src();
    const qint64 data = co_await measured(DataBaseStore::to()->getSize(), QStringLiteral("database"));
    const qint64 audio = co_await measured(s->fileCacheManagers.audio().getSize(), QStringLiteral("audio"));
    const qint64 image = co_await measured(s->fileCacheManagers.image().getSize(), QStringLiteral("image"));
    if (!self)
        co_return;
    // A function that may be unset; without it the images in memory count as 0. With 1000 bytes in
    // memory, 3000 of audio and 2000 of images, cacheSize becomes 6000. The database is reported
    // apart, in dataSize.
    const auto &memory = s->fileCacheManagers.env().networkImageCacheSize;
    m_dataSize = data;
    m_cacheSize = (memory ? memory() : 0) + audio + image;
    // Sent once, after both fields are set, so a binding never sees a new size beside an old one.
    emit sizesChanged();
}

// The methods ending in Task only turn the coroutine's result into a MyQmlTask, which QML can
// follow with then(). C++ code can wait on the plain coroutine instead.
MyQmlTask CacheManagerCtrl::loadSizeTask() { return loadSize(); }

// --- switches -------------------------------------------------------------------------------

void CacheManagerCtrl::toggleAutoCleanWhenClose() { flip(&MyCacheConfig_c::autoCleanWhenClose); }

void CacheManagerCtrl::toggleDoTipWhenClose() { flip(&MyCacheConfig_c::doTipWhenClose); }

bool CacheManagerCtrl::tapCacheNetworkMusic()
{
    if (src()->cacheConfig.doCacheNetworkMusic)
        return true;
    src()->cacheConfig.doCacheNetworkMusic = true;
    saveCache();
    return false;
}

void CacheManagerCtrl::turnOffCacheNetworkMusic()
{
    src()->cacheConfig.doCacheNetworkMusic = false;
    saveCache();
}

void CacheManagerCtrl::toggleDoPlayAfterLoadComplete()
{
    // This flag belongs to AudioStore, not to the cache config, so it goes through that store's
    // setter and not through flip.
    if (MyStoreRegistry::has<AudioStore>())
        AudioStore::to()->setDoPlayAfterLoadComplete(!AudioStore::to()->doPlayAfterLoadComplete());
}

void CacheManagerCtrl::toggleCheckAudioCache() { flip(&MyCacheConfig_c::checkAudioCache); }

void CacheManagerCtrl::toggleCheckLocalSongImageCache() { flip(&MyCacheConfig_c::checkLocalSongImageCache); }

void CacheManagerCtrl::toggleCheckNetworkImageCache() { flip(&MyCacheConfig_c::checkNetworkImageCache); }

bool CacheManagerCtrl::setDurationLimit(int hours, int minutes)
{
    // Negative parts count as 0 and the minutes may exceed 59: 1 h and -5 min give 3600 s, 0 h and
    // 90 min give 5400 s.
    const std::chrono::seconds limit = std::chrono::hours(std::max(hours, 0)) + std::chrono::minutes(std::max(minutes, 0));
    // The config's setter decides whether the limit is long enough; after a refusal nothing is
    // saved.
    if (!src()->cacheConfig.setAllowCacheSongDurationLimit(limit)) {
        MyPopup::showSWinToast(QStringLiteral("选择时长应在 5分钟 或以上"));
        return false;
    }
    saveCache();
    return true;
}

// --- folders and cleaning -------------------------------------------------------------------

QCoro::Task<bool> CacheManagerCtrl::changeCacheLocation()
{
    QPointer<CacheManagerCtrl> self(this);
    const std::optional<QString> folder = co_await pickDirectory();
    // A destroyed controller, a cancelled picker and an empty path all end here, before anything
    // has been cleaned.
    if (!self || !folder || folder->isEmpty())
        co_return false;
    // Has to run while basePath still names the old folder. Were the new path set first, the clean
    // would work on the new folder and the old files would stay behind.
    co_await src()->clearCache(true);   // at the old place
    if (!self)
        co_return false;
    co_await loadSize();
    if (!self)
        co_return false;
    // Reached only when the clean has finished. If it throws, or the controller goes away
    // meanwhile, the old folder stays configured.
    src()->cacheConfig.basePath = *folder;
    saveCache();
    co_return true;
}

MyQmlTask CacheManagerCtrl::changeCacheLocationTask() { return changeCacheLocation(); }

QCoro::Task<> CacheManagerCtrl::resetCacheConfig()
{
    QPointer<CacheManagerCtrl> self(this);
    // Without a chosen folder the cache base does not move, so the cached files are kept and only
    // the settings are reset.
    if (src()->cacheConfig.basePath) {
        co_await src()->clearCache(true);
        if (!self)
            co_return;
        co_await loadSize();
        if (!self)
            co_return;
    }
    // Replaces the whole struct, basePath included, which is why the clean above must come first,
    // while the chosen folder is still known.
    src()->cacheConfig = MyCacheConfig_c();
    saveCache();
}

MyQmlTask CacheManagerCtrl::resetCacheConfigTask() { return resetCacheConfig(); }

QCoro::Task<> CacheManagerCtrl::clearPartialCache()
{
    QPointer<CacheManagerCtrl> self(this);
    co_await src()->autoClearCache();
    // The clean itself belongs to the store and does not need the controller; only the new
    // measurement does.
    if (self)
        co_await loadSize();
}

QCoro::Task<> CacheManagerCtrl::clearAllCache()
{
    QPointer<CacheManagerCtrl> self(this);
    co_await src()->clearCache(false);
    if (self)
        co_await loadSize();
}

QCoro::Task<> CacheManagerCtrl::clearData()
{
    QPointer<CacheManagerCtrl> self(this);
    co_await DataBaseStore::to()->clearDataBase();
    if (self)
        co_await loadSize();
}

MyQmlTask CacheManagerCtrl::clearPartialCacheTask() { return clearPartialCache(); }
MyQmlTask CacheManagerCtrl::clearAllCacheTask() { return clearAllCache(); }
MyQmlTask CacheManagerCtrl::clearDataTask() { return clearData(); }

QCoro::Task<bool> CacheManagerCtrl::pickDownloadLocation()
{
    QPointer<CacheManagerCtrl> self(this);
    const std::optional<QString> folder = co_await pickDirectory();
    if (!self || !folder || folder->isEmpty())
        co_return false;
    // Unlike a change of the cache folder, this cleans and moves nothing: files already downloaded
    // stay where they are.
    src()->downloadConfig.basePath = *folder;
    src()->saveDownloadConfig();
    co_return true;
}

MyQmlTask CacheManagerCtrl::pickDownloadLocationTask() { return pickDownloadLocation(); }

void CacheManagerCtrl::resetDownloadConfig()
{
    src()->downloadConfig = MyDownloadConfig_c();
    src()->saveDownloadConfig();
}
