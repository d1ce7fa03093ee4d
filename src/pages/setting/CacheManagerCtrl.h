#pragma once

#include "MyCacheConfig_c.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The state and operations of the cache manager page ("/setting/cacheManager", "缓存/下载"):
// the sizes of the caches and the database, the cache and download settings of SrcStore (each
// change saved at once through saveCacheConfig / saveDownloadConfig), the cleaning operations
// and the database reset. Sizes are measured off the GUI thread (the cache folders on a worker,
// the database on its own thread), once 500 ms after the controller is made and again after each
// cleaning operation; the page shows 0 until then.
//
// Page (QML) binds: cacheSize, dataSize (bytes) and cacheSizeText, dataSizeText ("占用：" + the
// text); cacheBasePath (row 1), durationLimitText and durationLimitMinutes (row 2 and the limit
// sheet's start), autoCleanWhenClose (row 3), doTipWhenClose (row 4), doCacheNetworkMusic (row 5),
// doPlayAfterLoadComplete (row 6), checkAudioCache, checkLocalSongImageCache,
// checkNetworkImageCache (rows 7-9; "checkRect_l" on, "checkRect_d" off), hasCustomCacheFolder
// (whether the cache block's "恢复默认设置" dialog shows "这将会清理缓存，并恢复默认缓存位置"),
// downloadBasePath (the "自定义下载位置" row). Every value follows SrcStore's and AudioStore's
// notifications (`changed`).
// Page calls, after its confirmation dialog where the table of the page has one:
//   row 1: changeCacheLocation()            row 2 sheet's confirm: setDurationLimit(h, m) → kept open on false
//   rows 3, 4, 6-9: toggle…()               row 5 tap: tapCacheNetworkMusic() → true: ask, then turnOffCacheNetworkMusic()
//   "恢复默认设置" (cache): resetCacheConfig()   "清理部分缓存": clearPartialCache()
//   "清理所有缓存": clearAllCache()           "清理数据": clearData()
//   "自定义下载位置": pickDownloadLocation()   "恢复默认设置" (download): resetDownloadConfig()
// The operations that wait give tasks with then() in QML.
class CacheManagerCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 cacheSize READ cacheSize NOTIFY sizesChanged)
    Q_PROPERTY(qint64 dataSize READ dataSize NOTIFY sizesChanged)
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY sizesChanged)
    Q_PROPERTY(QString dataSizeText READ dataSizeText NOTIFY sizesChanged)
    Q_PROPERTY(QString cacheBasePath READ cacheBasePath NOTIFY changed)
    Q_PROPERTY(bool hasCustomCacheFolder READ hasCustomCacheFolder NOTIFY changed)
    Q_PROPERTY(int durationLimitMinutes READ durationLimitMinutes NOTIFY changed)
    Q_PROPERTY(QString durationLimitText READ durationLimitText NOTIFY changed)
    Q_PROPERTY(bool autoCleanWhenClose READ autoCleanWhenClose NOTIFY changed)
    Q_PROPERTY(bool doTipWhenClose READ doTipWhenClose NOTIFY changed)
    Q_PROPERTY(bool doCacheNetworkMusic READ doCacheNetworkMusic NOTIFY changed)
    Q_PROPERTY(bool doPlayAfterLoadComplete READ doPlayAfterLoadComplete NOTIFY changed)
    Q_PROPERTY(bool checkAudioCache READ checkAudioCache NOTIFY changed)
    Q_PROPERTY(bool checkLocalSongImageCache READ checkLocalSongImageCache NOTIFY changed)
    Q_PROPERTY(bool checkNetworkImageCache READ checkNetworkImageCache NOTIFY changed)
    Q_PROPERTY(QString downloadBasePath READ downloadBasePath NOTIFY changed)

public:
    static constexpr int firstMeasureMs = 500;

    explicit CacheManagerCtrl(QObject *parent = nullptr);

    // The folder picker (GlobalStore::pickDirectory unless replaced): a folder, or nothing.
    std::function<QCoro::Task<std::optional<QString>>()> pickDirectory;

    qint64 cacheSize() const { return m_cacheSize; }
    qint64 dataSize() const { return m_dataSize; }
    QString cacheSizeText() const;
    QString dataSizeText() const;
    QString cacheBasePath() const;
    bool hasCustomCacheFolder() const;
    int durationLimitMinutes() const;
    QString durationLimitText() const;
    bool autoCleanWhenClose() const;
    bool doTipWhenClose() const;
    bool doCacheNetworkMusic() const;
    bool doPlayAfterLoadComplete() const;
    bool checkAudioCache() const;
    bool checkLocalSongImageCache() const;
    bool checkNetworkImageCache() const;
    QString downloadBasePath() const;

    // Measures both sizes (a size that cannot be measured counts as 0).
    QCoro::Task<> loadSize();
    Q_INVOKABLE MyQmlTask loadSizeTask();

    Q_INVOKABLE void toggleAutoCleanWhenClose();
    Q_INVOKABLE void toggleDoTipWhenClose();
    // Off → on at once (saved; false). On: changes nothing and gives true: the page asks
    // "是否关闭缓存歌曲" and, confirmed, calls turnOffCacheNetworkMusic.
    Q_INVOKABLE bool tapCacheNetworkMusic();
    Q_INVOKABLE void turnOffCacheNetworkMusic();
    Q_INVOKABLE void toggleDoPlayAfterLoadComplete();
    Q_INVOKABLE void toggleCheckAudioCache();
    Q_INVOKABLE void toggleCheckLocalSongImageCache();
    Q_INVOKABLE void toggleCheckNetworkImageCache();
    // The limit sheet's confirm: under 5 minutes the toast "选择时长应在 5分钟 或以上" and false
    // (the sheet stays open); otherwise saved and true.
    Q_INVOKABLE bool setDurationLimit(int hours, int minutes);

    // After "是否修改缓存位置": the folder picker; a chosen folder: the caches at the old place are
    // cleaned (clearCache(true)), the sizes measured again, the folder becomes the cache base and
    // is saved. A cancelled picker changes nothing. Gives whether a folder was chosen.
    QCoro::Task<bool> changeCacheLocation();
    Q_INVOKABLE MyQmlTask changeCacheLocationTask();
    // After "是否恢复默认设置": with a chosen cache folder its caches are cleaned and the sizes
    // measured again; then every cache setting takes its default (the temporary folder again) and
    // is saved.
    QCoro::Task<> resetCacheConfig();
    Q_INVOKABLE MyQmlTask resetCacheConfigTask();
    // After their dialogs: the partial clean (selected kinds unused for 15 days), the whole clean
    // of the selected kinds, the database emptied; each measures the sizes again.
    QCoro::Task<> clearPartialCache();
    QCoro::Task<> clearAllCache();
    QCoro::Task<> clearData();
    Q_INVOKABLE MyQmlTask clearPartialCacheTask();
    Q_INVOKABLE MyQmlTask clearAllCacheTask();
    Q_INVOKABLE MyQmlTask clearDataTask();
    // The download row: the picker; a chosen folder becomes the download base and is saved.
    QCoro::Task<bool> pickDownloadLocation();
    Q_INVOKABLE MyQmlTask pickDownloadLocationTask();
    // The download block's "恢复默认设置": download settings without a base path, saved.
    Q_INVOKABLE void resetDownloadConfig();

signals:
    void changed();
    void sizesChanged();

private:
    void saveCache();
    void flip(bool MyCacheConfig_c::*flag);

    qint64 m_cacheSize = 0;
    qint64 m_dataSize = 0;
    QTimer m_firstMeasure;
};
