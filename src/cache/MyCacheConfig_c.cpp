/*
 * Converts the cache and download settings to JSON and back, and picks the base folder each one
 * uses. Reading forgives what is absent but not what is wrong: a missing key keeps the default,
 * while a value of the wrong type throws. Each object is filled as a local and returned only when
 * complete, so a throw hands the caller no half-read settings. The key names in the writing and
 * reading methods must stay the same.
 */
#include "MyCacheConfig_c.h"

#include "MyStackTrace.h"

#include <QDir>

namespace {

// Broken text and valid JSON of another kind, such as "[]", end in the same exception.
ordered_json parseObject(const QString &text)
{
    const ordered_json j = parseJsonOrDiscard(text);
    if (j.is_discarded() || !j.is_object())
        throw MyException(QStringLiteral("not a JSON object"));
    return j;
}

// Only a missing key leaves out untouched. A null is not a bool and throws, unlike in readPath.
void readBool(const ordered_json &j, const char *key, bool &out)
{
    const auto it = j.find(key);
    if (it == j.end())
        return;
    if (!it->is_boolean())
        throw MyException(QStringLiteral("\"%1\" is not a bool").arg(QLatin1String(key)));
    out = it->get<bool>();
}

// Null counts as missing, because pathJson writes null for an unset path; without this, saved
// settings with no path could not be read back.
void readPath(const ordered_json &j, std::optional<QString> &out)
{
    const auto it = j.find("basePath");
    if (it == j.end() || it->is_null())
        return;
    if (!it->is_string())
        throw MyException(QStringLiteral("\"basePath\" is not a text"));
    out = fromStd(it->get<std::string>());
}

ordered_json pathJson(const std::optional<QString> &path)
{
    return path ? ordered_json(toStd(*path)) : ordered_json(nullptr);
}

// Empty and relative paths count as unset, so no folder depends on the directory the program was
// started in.
bool usablePath(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QDir::isAbsolutePath(*path);
}

} // namespace

QString MyCacheConfig_c::getCacheBasePath(const QString &localTemp) const
{
    // An unusable path is passed over here but stays stored, and toJson writes it out unchanged.
    return usablePath(basePath) ? *basePath : localTemp;
}

bool MyCacheConfig_c::setAllowCacheSongDurationLimit(std::chrono::seconds limit)
{
    // The minimum itself is accepted; a refused limit leaves the old value in place.
    if (limit.count() < minDurationLimitS)
        return false;
    allowCacheSongDurationLimit = limit.count();
    return true;
}

ordered_json MyCacheConfig_c::toJson() const
{
    ordered_json j = ordered_json::object();
    // ordered_json keeps the order of insertion, so the keys are written in the order of these
    // lines.
    j["basePath"] = pathJson(basePath);
    j["autoCleanWhenClose"] = autoCleanWhenClose;
    j["doTipWhenClose"] = doTipWhenClose;
    j["doCacheNetworkMusic"] = doCacheNetworkMusic;
    j["checkAudioCache"] = checkAudioCache;
    j["checkLocalSongImageCache"] = checkLocalSongImageCache;
    j["checkNetworkImageCache"] = checkNetworkImageCache;
    j["allowCacheSongDurationLimit"] = allowCacheSongDurationLimit;
    return j;
}

MyCacheConfig_c MyCacheConfig_c::fromJson(const ordered_json &j)
{
    if (!j.is_object())
        throw MyException(QStringLiteral("not a JSON object"));
    MyCacheConfig_c c;
    readPath(j, c.basePath);
    readBool(j, "autoCleanWhenClose", c.autoCleanWhenClose);
    readBool(j, "doTipWhenClose", c.doTipWhenClose);
    readBool(j, "doCacheNetworkMusic", c.doCacheNetworkMusic);
    readBool(j, "checkAudioCache", c.checkAudioCache);
    readBool(j, "checkLocalSongImageCache", c.checkLocalSongImageCache);
    readBool(j, "checkNetworkImageCache", c.checkNetworkImageCache);
    if (const auto it = j.find("allowCacheSongDurationLimit"); it != j.end()) {
        // The test goes by the JSON type, so 90 passes, but 90.0 is a floating-point number and
        // throws.
        if (!it->is_number_integer())
            throw MyException(QStringLiteral("\"allowCacheSongDurationLimit\" is not a whole number"));
        c.allowCacheSongDurationLimit = it->get<qint64>();
    }
    return c;
}

MyCacheConfig_c MyCacheConfig_c::fromJsonStr(const QString &text) { return fromJson(parseObject(text)); }

// A usable path of the user's wins and is returned as it stands. Otherwise the first root serves:
// "/music" gives "/music/lorimel/". With no roots the result is empty, and the caller must handle
// that.
std::optional<QString> MyDownloadConfig_c::getDownloadBasePath(const std::optional<QStringList> &fileRoots) const
{
    if (usablePath(basePath))
        return basePath;
    if (!fileRoots || fileRoots->isEmpty())
        return std::nullopt;
    return fileRoots->first() + QStringLiteral("/") + QStringLiteral("lorimel") + QStringLiteral("/");
}

ordered_json MyDownloadConfig_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["basePath"] = pathJson(basePath);
    return j;
}

MyDownloadConfig_c MyDownloadConfig_c::fromJson(const ordered_json &j)
{
    if (!j.is_object())
        throw MyException(QStringLiteral("not a JSON object"));
    MyDownloadConfig_c c;
    readPath(j, c.basePath);
    return c;
}

MyDownloadConfig_c MyDownloadConfig_c::fromJsonStr(const QString &text) { return fromJson(parseObject(text)); }
