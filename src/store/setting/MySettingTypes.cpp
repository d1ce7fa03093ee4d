/*
 * Maps the now-playing background choice between its stored number and its enum value, supplies
 * the Chinese label and description for it, and draws a random weather kind for day or night.
 * Reading and writing are not exact mirrors: a stored 4 is read as WeatherAuto and written back as
 * 3. An unknown number gives nothing, so the caller picks the fallback.
 */
#include "MySettingTypes.h"

std::optional<MusicWarpBackgroundType_e> MusicWarpBackgroundType_c::toEnum(qint64 code)
{
    // The codes do not follow the order of the enumeration, so position + 1 cannot be used here:
    // GradientVague sits at position 1 but is stored as 5.
    switch (code) {
    case 1: return MusicWarpBackgroundType_e::None;
    case 2: return MusicWarpBackgroundType_e::GradientColor;
    case 3:
    case 4: return MusicWarpBackgroundType_e::WeatherAuto;
    case 5: return MusicWarpBackgroundType_e::GradientVague;
    default: return std::nullopt;
    }
}

int MusicWarpBackgroundType_c::toCode(MusicWarpBackgroundType_e type)
{
    switch (type) {
    case MusicWarpBackgroundType_e::None: return 1;
    case MusicWarpBackgroundType_e::GradientVague: return 5;
    case MusicWarpBackgroundType_e::GradientColor: return 2;
    case MusicWarpBackgroundType_e::WeatherAuto: return 3;
    }
    // Reached only by a value outside the enumeration, which is then stored as GradientColor.
    return 2;
}

QString MusicWarpBackgroundType_c::toName(MusicWarpBackgroundType_e type)
{
    switch (type) {
    case MusicWarpBackgroundType_e::None: return QStringLiteral("无");
    case MusicWarpBackgroundType_e::GradientVague: return QStringLiteral("模糊渐变");
    case MusicWarpBackgroundType_e::GradientColor: return QStringLiteral("渐变色");
    case MusicWarpBackgroundType_e::WeatherAuto: return QStringLiteral("天气");
    }
    return {};
}

QString MusicWarpBackgroundType_c::toDepict(MusicWarpBackgroundType_e type)
{
    switch (type) {
    case MusicWarpBackgroundType_e::None: return QStringLiteral("什么都没有！性能好");
    case MusicWarpBackgroundType_e::GradientVague: return QStringLiteral("渐变色并进行模糊处理，这对性能消耗大");
    case MusicWarpBackgroundType_e::GradientColor: return QStringLiteral("渐变色；这对性能消耗较大");
    case MusicWarpBackgroundType_e::WeatherAuto:
        return QStringLiteral("跟随白昼、夜间主题随机使用多种动态亮、暗天气；这对性能消耗较大");
    }
    return {};
}

MyWeatherType_e MusicWarpBackgroundType_c::getLightWeather(QRandomGenerator &random)
{
    static constexpr MyWeatherType_e day[] = {MyWeatherType_e::heavySnow, MyWeatherType_e::middleSnow, MyWeatherType_e::lightSnow,
                                              MyWeatherType_e::cloudy, MyWeatherType_e::overcast};
    // bounded() excludes its upper limit, so the five entries give an index from 0 to 4; the limit
    // follows the array's size when a kind is added.
    return day[random.bounded(quint32(std::size(day)))];
}

MyWeatherType_e MusicWarpBackgroundType_c::getNightWeather(QRandomGenerator &random)
{
    static constexpr MyWeatherType_e night[] = {MyWeatherType_e::heavyRainy, MyWeatherType_e::cloudyNight, MyWeatherType_e::lightRainy,
                                                MyWeatherType_e::middleRainy};
    return night[random.bounded(quint32(std::size(night)))];
}
