#pragma once

// The plugin records: a plugin is not code that is loaded but a record, offered by the maker's
// service or known built in, that the user installs; installing switches on the plugin store's
// flag of its kind (PluginsStore).
//
// MyPluginItem_c JSON (toJson), keys in this order: "tag", "name", "info", "depict", "version",
// "config", "minLimitAppVersion", "maxLimitAppVersion", "isInstalled". oFormJson reads each key
// when present (absent or null: "tag", "version" and the two limits -1, the texts "", "config" an
// empty object, "isInstalled" the installed answer for the record's tag), so a record read from
// JSON replaces the kind's built-in texts, even by empty ones. A value of another JSON type throws
// MyJsonTypeError.
//
// Kinds (tag, name, built-in version): 1 "Bilibili支持" 2, 2 "音乐云盘支持" 1, 3 "Webdav支持" 2,
// 4 "屏幕遮罩" 1. Version codes are major × 10000 + minor × 100 + patch.
//
// ScreenMaskConfig_c (settings row 1230000) JSON: "enable" (boolean, false), "color" ("#aarrggbb",
// black), "opacity" (real, 0.5; not clamped when read). The page keeps the opacity in 0 … 0.7.
#include "MyJson.h"
#include "MyParse_c.h"

#include <QString>

#include <functional>
#include <optional>

struct MyPluginItem_c {
    qint64 tag = -1;
    QString name;
    QString info;     // one line under the name
    QString depict;   // Markdown, shown by the help button and after an install
    qint64 version = -1;
    qint64 minLimitAppVersion = -1;   // -1: no lower limit
    qint64 maxLimitAppVersion = -1;   // below 1: no upper limit when installing
    bool isInstalled = false;
    ordered_json config = ordered_json::object();   // kept and written back, used by no kind

    // Whether the plugin store holds a tag installed (read where a record says nothing of it).
    using HasInstall = std::function<bool(qint64 tag)>;

    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }
    void oFormJson(const ordered_json &obj, const HasInstall &hasInstall);
    // v ÷ 10000 "." (v mod 10000) ÷ 100 "." v mod 100, mod in 0 … divisor − 1: 2 → "0.0.2",
    // 10203 → "1.2.3", -1 → "0.99.99".
    QString getVersionString() const { return versionString(version); }
    static QString versionString(qint64 version);

    bool operator==(const MyPluginItem_c &) const = default;
};

// The four kinds: their fixed texts, built-in records (baseInit) and readers (fromJson: the kind
// with version -1, then the JSON read over it).
template <qint64 Tag>
struct MyPluginKind_c {
    static constexpr qint64 tag = Tag;
    static MyPluginItem_c make(qint64 version);
    static MyPluginItem_c baseInit(bool installed)
    {
        MyPluginItem_c item = make(builtInVersion());
        item.isInstalled = installed;
        return item;
    }
    static MyPluginItem_c fromJson(const ordered_json &obj, const MyPluginItem_c::HasInstall &hasInstall)
    {
        MyPluginItem_c item = make(-1);
        item.oFormJson(obj, hasInstall);
        return item;
    }
    static qint64 builtInVersion();
};
using PluginItemBilibili_c = MyPluginKind_c<1>;
using PluginItemMusicCloud_c = MyPluginKind_c<2>;
using PluginItemWebdav_c = MyPluginKind_c<3>;
using PluginItemScreenMask_c = MyPluginKind_c<4>;

// The built-in record of a tag 1 … 4; nothing for another tag.
std::optional<MyPluginItem_c> myPluginBaseInit(qint64 tag, bool installed);
// The kind of the object's "tag" (present and above 0) read with its fromJson; nothing for a
// missing tag or one above 4. Throws MyJsonTypeError for a value of the wrong type.
std::optional<MyPluginItem_c> myPluginFromJson(const ordered_json &obj, const MyPluginItem_c::HasInstall &hasInstall);

struct ScreenMaskConfig_c {
    static constexpr MyArgb black = 0xFF000000u;
    static constexpr double maxOpacity = 0.7;

    bool enable = false;
    MyArgb color = black;
    double opacity = 0.5;

    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }
    // Throws MyJsonTypeError for "enable" or "opacity" of the wrong type; an unreadable colour
    // gives black.
    static ScreenMaskConfig_c fromJson(const ordered_json &obj);
    // The record of a stored text; a text that is not a JSON object, or has wrong types, is logged
    // on `logger` ("json解析错误", [error, text]) and gives the default record.
    static ScreenMaskConfig_c fromJsonStr(const QString &text, const std::function<void(QString error)> &onError = {});
    // x ≥ 0.7 gives 0.7, x ≤ 0 gives 0.
    void setOpacity(double x);

    bool operator==(const ScreenMaskConfig_c &) const = default;
};
