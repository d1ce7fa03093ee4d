/*
 * Translates between the theme page's plain ints and strings and the typed values of the theme and
 * settings stores. Reads go to the store at each call, so the page shows the store's current
 * state. A background picture is addressed by its side and a slot name: slotOf() finds its place
 * in the store and slotFileName() its name on disk, and both must know the same slot names.
 */
#include "ThemeSettingCtrl.h"

#include "GlobalStore.h"
#include "MySrcFileOps_c.h"
#include "SettingStore.h"
#include "ThemeStore.h"

namespace {

ThemeStore *theme() { return GlobalStore::theme_s(); }

// Returns a pointer into the store's own object, so writing through it changes the store directly.
// It is null for an unknown slot name, which callers must test.
std::optional<MySrcImage_c> *slotOf(bool isLight, const QString &slot)
{
    MyThemeBackgroundImg_c &side = isLight ? theme()->lightBackgroundImg() : theme()->nightBackgroundImg();
    if (slot == u"img")
        return &side.img;
    if (slot == u"musicWarpImg")
        return &side.musicWarpImg;
    return nullptr;
}

} // namespace

void ThemeSettingCtrl::setUseModel(int model) { theme()->setUseModelInt(model); }

QString ThemeSettingCtrl::useModelText(int model) const
{
    switch (model) {
    case int(MyThemeUseModel_e::Light): return QStringLiteral("固定使用白昼模式主题");
    case int(MyThemeUseModel_e::Night): return QStringLiteral("固定使用夜间模式主题");
    case int(MyThemeUseModel_e::followSystem): return QStringLiteral("跟随系统切换白昼和夜间模式");
    case int(MyThemeUseModel_e::followTime): return QStringLiteral("跟随时间切换白昼和夜间模式，这可能有1分钟左右的延迟");
    // Any other model number gives an empty text.
    default: return QString();
    }
}

bool ThemeSettingCtrl::setLightIndex(int position) { return theme()->setLightIndexInt(position); }
bool ThemeSettingCtrl::setNightIndex(int position) { return theme()->setNightIndexInt(position); }

QString ThemeSettingCtrl::timeText(int minutes) const
{
    // The parts are not padded: 425 minutes gives "7时,5分".
    return QStringLiteral("%1时,%2分").arg(minutes / 60).arg(minutes % 60);
}

int ThemeSettingCtrl::keptMinutes(int seconds) const
{
    // Negative input counts as midnight.
    const int s = qMax(0, seconds);
    // Hours wrap at a day and leftover seconds are dropped. 27000 seconds give 7 * 60 + 30 = 450,
    // and 90000 seconds, which is 25 hours, give 60.
    return (s / 3600 % 24) * 60 + s / 60 % 60;
}

void ThemeSettingCtrl::setLightTime(int minutes)
{
    // Splits minutes since midnight into a clock time. 450 becomes 7:30, and 1500 wraps from hour
    // 25 to 1:00.
    theme()->setFollowingTimeToLightTimeStored(MyTimeOfDay{minutes / 60 % 24, minutes % 60});
}

void ThemeSettingCtrl::setNightTime(int minutes)
{
    theme()->setFollowingTimeToNightTimeStored(MyTimeOfDay{minutes / 60 % 24, minutes % 60});
}

// Gives an empty name for an unknown slot, which slotPath() turns into an empty path without
// asking the file helper.
QString ThemeSettingCtrl::slotFileName(bool isLight, const QString &slot)
{
    const QString side = isLight ? QStringLiteral("light") : QStringLiteral("night");
    if (slot == u"img")
        return side + QStringLiteral("BackgroundImg");
    if (slot == u"musicWarpImg")
        return side + QStringLiteral("MusicWarpBackgroundImg");
    return QString();
}

QString ThemeSettingCtrl::slotPath(bool isLight, const QString &slot) const
{
    const QString name = slotFileName(isLight, slot);
    return name.isEmpty() ? QString() : MySrcFileOps_c::getSaveToPrivateDirectoryFilePath(name).value_or(QString());
}

bool ThemeSettingCtrl::hasPicture(bool isLight, const QString &slot) const
{
    const auto *picture = slotOf(isLight, slot);
    // The pointer test makes an unknown slot count as having no picture, so slotText() shows "[无]"
    // for it.
    return picture && picture->has_value();
}

QString ThemeSettingCtrl::slotText(bool isLight, const QString &slot) const
{
    return hasPicture(isLight, slot) ? QStringLiteral("已选择") : QStringLiteral("[无]");
}

void ThemeSettingCtrl::setPicture(bool isLight, const QString &slot, const QString &reference)
{
    auto *picture = slotOf(isLight, slot);
    if (!picture)
        return;
    // An empty reference clears the slot and is never parsed.
    if (reference.isEmpty())
        picture->reset();
    else
        *picture = MySrcImage_c::fromMySrc(MySrc_c<MySrcInfo_c>::fromString(reference));
    // The assignment above changed only the object in memory. The side must be saved explicitly,
    // and it has to be the same side that slotOf() was given.
    if (isLight)
        theme()->saveLightBackgroundImg();
    else
        theme()->saveNightBackgroundImg();
}

QVariantMap ThemeSettingCtrl::editCustomArg(bool isLight) const
{
    const std::optional<MyThemeCustom_c> &set = isLight ? theme()->lightCustomTheme() : theme()->nightCustomTheme();
    // A side without custom colours passes an explicit null, which QML sees as null. An empty
    // QVariant would arrive as undefined.
    return {{QStringLiteral("themeCustom"), set ? QVariant(set->toString()) : QVariant::fromValue(nullptr)},
            {QStringLiteral("isLight"), isLight}};
}

void ThemeSettingCtrl::toggleListLeadSvgColor()
{
    theme()->setEnableListLeadSvgColorFun(!theme()->enableListLeadSvgColorFun());
}

void ThemeSettingCtrl::toggleNightImageForeground()
{
    theme()->setEnableNightImageForegroundColor(!theme()->enableNightImageForegroundColor());
}

QVariantList ThemeSettingCtrl::backgroundOptions() const
{
    QVariantList out;
    // The list order is the order in which QML receives the choices. The value of each entry is a
    // code from toCode(), the same kind of code that setBackgroundType() takes back.
    for (const auto type : {MusicWarpBackgroundType_e::None, MusicWarpBackgroundType_e::GradientVague,
                            MusicWarpBackgroundType_e::GradientColor, MusicWarpBackgroundType_e::WeatherAuto})
        out << QVariantMap{{QStringLiteral("value"), MusicWarpBackgroundType_c::toCode(type)},
                           {QStringLiteral("title"), MusicWarpBackgroundType_c::toName(type)},
                           {QStringLiteral("infoCross"), MusicWarpBackgroundType_c::toDepict(type)}};
    return out;
}

QString ThemeSettingCtrl::backgroundName() const
{
    return MusicWarpBackgroundType_c::toName(GlobalStore::setting_s()->musicWarpBackgroundType());
}

void ThemeSettingCtrl::setBackgroundType(int code) { GlobalStore::setting_s()->setMusicWarpBackgroundTypeCode(code); }
