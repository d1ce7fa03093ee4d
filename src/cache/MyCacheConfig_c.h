#pragma once

#include "MyJson.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The cache settings (settings row 1220000). JSON, keys in this order:
//   {"basePath": text or null, "autoCleanWhenClose": bool, "doTipWhenClose": bool,
//    "doCacheNetworkMusic": bool, "checkAudioCache": bool, "checkLocalSongImageCache": bool,
//    "checkNetworkImageCache": bool, "allowCacheSongDurationLimit": whole seconds}
// A missing key takes its default; a value of the wrong type is an error (fromJson throws).
struct MyCacheConfig_c {
    static constexpr qint64 settingId = 1220000;
    static constexpr qint64 defaultDurationLimitS = 1800;
    static constexpr qint64 minDurationLimitS = 300;

    std::optional<QString> basePath;        // the cache base chosen by the user; none: the temporary folder
    bool autoCleanWhenClose = false;        // clean the selected caches on quitting from the drawer
    bool doTipWhenClose = false;            // offer that cleaning in the quit dialog instead
    bool doCacheNetworkMusic = true;        // the player keeps network songs in the audio cache
    bool checkAudioCache = true;            // cleaning includes the audio cache
    bool checkLocalSongImageCache = true;   // cleaning includes the image cache (covers of local songs)
    bool checkNetworkImageCache = true;     // cleaning includes the interface's in-memory image cache
    qint64 allowCacheSongDurationLimit = defaultDurationLimitS;   // seconds; longer songs are not cached

    // basePath when it is an absolute path, else localTemp (an empty or relative base path would
    // put the cache below the file-system root or the working folder).
    QString getCacheBasePath(const QString &localTemp) const;

    // false (and no change) for a limit under 5 whole minutes.
    bool setAllowCacheSongDurationLimit(std::chrono::seconds limit);
    qint64 allowCacheSongDurationLimitMs() const { return allowCacheSongDurationLimit * 1000; }

    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }
    // Throws MyException for a value that is not an object or a member of the wrong type.
    static MyCacheConfig_c fromJson(const ordered_json &j);
    static MyCacheConfig_c fromJsonStr(const QString &text);

    bool operator==(const MyCacheConfig_c &) const = default;
};

// The download settings (settings row 1220001): {"basePath": text or null}.
struct MyDownloadConfig_c {
    static constexpr qint64 settingId = 1220001;

    std::optional<QString> basePath;   // none: the first file root + "/" + "lorimel" + "/"

    // basePath when it is an absolute path; else the first of fileRoots + "/lorimel/"; nothing
    // when there is no file root.
    std::optional<QString> getDownloadBasePath(const std::optional<QStringList> &fileRoots) const;

    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }
    static MyDownloadConfig_c fromJson(const ordered_json &j);
    static MyDownloadConfig_c fromJsonStr(const QString &text);

    bool operator==(const MyDownloadConfig_c &) const = default;
};
