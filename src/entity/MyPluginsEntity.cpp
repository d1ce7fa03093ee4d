/*
 * Builds, reads and writes the plugin records of four fixed kinds, and does the same JSON work for
 * the screen mask's settings. A record from JSON enters through myPluginFromJson, which picks the
 * kind by its tag; the kind fills a record with the table's texts, and oFormJson then overwrites
 * its fields. Built-in records come from the same table. The tag ties the table, the instantiated
 * templates and both switches together, so a new kind has to be entered in each of them.
 */
#include "MyPluginsEntity.h"

#include "MyEntityJson.h"

namespace {

struct KindTexts {
    const char16_t *name;
    qint64 version;
    const char16_t *info;
    const char16_t *depict;
};

// Gives row tag − 1, so tag 3 reads the third row, and null outside 1 … 4. The table is static, so
// the pointer stays valid after the call.
const KindTexts *kindTexts(qint64 tag)
{
    static const KindTexts kinds[] = {
        {u"Bilibili支持", 2, u"• 扩展支持导入B站视频合集、收藏夹、Up的投稿和搜索。\n",
         u"* 扩展支持导入B站视频合集、收藏夹、Up的投稿和搜索。\n## 安装后：\n* 歌单内添加歌曲时，增加更多添加方式\n"
         u"* 添加自定义歌曲时，音源可选 [Bili]\n* 搜索增加 [Bili歌曲]\n"},
        {u"音乐云盘支持", 1, u"• 扩展支持音乐云盘；将本地歌曲上传后，可跨端播放。\n",
         u"* 扩展支持音乐云盘；将本地歌曲上传后，可跨端播放，且会自动提取预览音乐信息、歌词、封面，相比外置云盘体验更佳~\n"
         u"## 安装后：\n* 在 功能主页 有快捷入口\n"},
        {u"Webdav支持", 2, u"• 扩展支持Webdav；可跨设备同步webdav连接和歌曲。\n",
         u"• 扩展支持Webdav；可跨设备同步webdav连接和歌曲。\n## 安装后：\n* 在 功能主页 有快捷入口\n"},
        {u"屏幕遮罩", 1, u"• 降低屏幕亮度、护眼\n", u"• 降低屏幕亮度、护眼\n## 安装后：\n* 在 功能主页 有快捷入口\n"},
    };
    return tag >= 1 && tag <= 4 ? &kinds[tag - 1] : nullptr;
}

// Needs a tag 1 … 4, since the row is used without a null test; the templates below are
// instantiated for just these.
MyPluginItem_c makeKind(qint64 tag, qint64 version)
{
    const KindTexts *k = kindTexts(tag);
    MyPluginItem_c item;
    item.tag = tag;
    item.name = QString::fromUtf16(k->name);
    item.info = QString::fromUtf16(k->info);
    item.depict = QString::fromUtf16(k->depict);
    item.version = version;
    return item;
}

} // namespace

template <qint64 Tag>
MyPluginItem_c MyPluginKind_c<Tag>::make(qint64 version)
{
    return makeKind(Tag, version);
}

template <qint64 Tag>
qint64 MyPluginKind_c<Tag>::builtInVersion()
{
    return kindTexts(Tag)->version;
}

// The members' bodies are in this .cpp, so other files can link only to the kinds instantiated
// here.
template struct MyPluginKind_c<1>;
template struct MyPluginKind_c<2>;
template struct MyPluginKind_c<3>;
template struct MyPluginKind_c<4>;

ordered_json MyPluginItem_c::toJson() const
{
    ordered_json j;
    j["tag"] = tag;
    j["name"] = toStd(name);
    j["info"] = toStd(info);
    j["depict"] = toStd(depict);
    j["version"] = version;
    j["config"] = config.is_object() ? config : ordered_json::object();
    j["minLimitAppVersion"] = minLimitAppVersion;
    j["maxLimitAppVersion"] = maxLimitAppVersion;
    j["isInstalled"] = isInstalled;
    return j;
}

void MyPluginItem_c::oFormJson(const ordered_json &obj, const HasInstall &hasInstall)
{
    using namespace myjson;
    // Read before "isInstalled", whose fallback asks hasInstall about this tag.
    tag = getInt(obj, "tag", -1);
    name = getStr(obj, "name");
    info = getStr(obj, "info");
    depict = getStr(obj, "depict");
    version = getInt(obj, "version", -1);
    const ordered_json *c = find(obj, "config");
    if (c && !c->is_object())
        wrongType("config", "an object", *c);
    config = c ? *c : ordered_json::object();
    minLimitAppVersion = getInt(obj, "minLimitAppVersion", -1);
    maxLimitAppVersion = getInt(obj, "maxLimitAppVersion", -1);
    // The fallback is worked out before getBool runs, so a set hasInstall is called even when the
    // record has the key.
    isInstalled = getBool(obj, "isInstalled", hasInstall ? hasInstall(tag) : false);
}

QString MyPluginItem_c::versionString(qint64 v)
{
    // C++ % keeps the sign of the dividend, so m is added before the second %: for v = -1, -1 %
    // 100 is -1, and (-1 + 100) % 100 gives 99.
    const auto mod = [](qint64 a, qint64 m) { return ((a % m) + m) % m; };
    return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(mod(v, 10000) / 100).arg(mod(v, 100));
}

std::optional<MyPluginItem_c> myPluginBaseInit(qint64 tag, bool installed)
{
    switch (tag) {
    case 1: return PluginItemBilibili_c::baseInit(installed);
    case 2: return PluginItemMusicCloud_c::baseInit(installed);
    case 3: return PluginItemWebdav_c::baseInit(installed);
    case 4: return PluginItemScreenMask_c::baseInit(installed);
    default: return std::nullopt;
    }
}

std::optional<MyPluginItem_c> myPluginFromJson(const ordered_json &obj, const MyPluginItem_c::HasInstall &hasInstall)
{
    const std::optional<qint64> tag = myjson::getOptInt(obj, "tag");
    if (!tag || *tag <= 0)
        return std::nullopt;
    switch (*tag) {
    case 1: return PluginItemBilibili_c::fromJson(obj, hasInstall);
    case 2: return PluginItemMusicCloud_c::fromJson(obj, hasInstall);
    case 3: return PluginItemWebdav_c::fromJson(obj, hasInstall);
    case 4: return PluginItemScreenMask_c::fromJson(obj, hasInstall);
    default: return std::nullopt;
    }
}

// ---- ScreenMaskConfig_c

ordered_json ScreenMaskConfig_c::toJson() const
{
    ordered_json j;
    j["enable"] = enable;
    j["color"] = toStd(MyParse_c::parseColor2String(color).value_or(QString()));
    j["opacity"] = opacity;
    return j;
}

ScreenMaskConfig_c ScreenMaskConfig_c::fromJson(const ordered_json &obj)
{
    using namespace myjson;
    ScreenMaskConfig_c c;
    c.enable = getBool(obj, "enable", false);
    const ordered_json *color = find(obj, "color");
    // A colour of another JSON type is passed over and the default black stays; nothing is thrown
    // for it.
    if (color && color->is_string())
        c.color = MyParse_c::parseString2Color(fromStd(color->get<std::string>())).value_or(black);
    c.opacity = getReal(obj, "opacity", 0.5);
    return c;
}

ScreenMaskConfig_c ScreenMaskConfig_c::fromJsonStr(const QString &text, const std::function<void(QString)> &onError)
{
    // One catch covers malformed text, a value that is no object and a wrong field type; without
    // onError the failure goes unreported.
    try {
        const QByteArray utf8 = text.toUtf8();
        const ordered_json obj = myjson::parse(myjson::view(utf8));
        if (!obj.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + obj.type_name());
        return fromJson(obj);
    } catch (const std::exception &e) {
        if (onError)
            onError(myjson::errorText(e));
    }
    return ScreenMaskConfig_c();
}

void ScreenMaskConfig_c::setOpacity(double x)
{
    // NaN fails both x ≥ 0.7 and x > 0, so the negated test below turns it into 0, as it does a
    // negative value.
    if (x >= maxOpacity)
        x = maxOpacity;
    else if (!(x > 0))
        x = 0;
    opacity = x;
}
