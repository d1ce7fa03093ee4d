#pragma once

#include "MyListTypes.h"   // MyListLayoutType_e: a list page's layout when it names none

#include <QRandomGenerator>
#include <QString>

#include <optional>

// The coded choices of the settings store and of the now-playing page's background.

// What a tap on the cover icon does (stored 1 and 2).
enum class MyAudioIconClickEvent_e { ToMusicWarp = 1, PlayOrPause = 2 };
// How much immersion mode hides (stored position + 1).
enum class ImmersionModelType_e { AllHide, Hide, HAllHide_VHide, HHide_VAllHide };
// The layout of the now-playing page (stored position + 1).
enum class MusicWarpType_e { Default, OnlyIconLyric, IndexAndLyric, IndexAndList };
// The mini lyric line of the now-playing page (stored position + 1).
enum class MusicWarpMiniLyricShowType_e { Show, Hide, Honly, Vonly };
// The permissions a page may ask for. Desktop Linux asks nobody: every one counts as granted.
enum class MySystemPermission_e { SystemOverlay, SystemNotification, SystemAudio, SystemVideo, SystemStorage };

// The kinds of the animated weather background: five of the day, four of the night.
enum class MyWeatherType_e { heavySnow, middleSnow, lightSnow, cloudy, overcast, heavyRainy, cloudyNight, lightRainy, middleRainy };

// The background of the now-playing page. Codes: None 1, GradientVague 5, GradientColor 2,
// WeatherAuto 3 (4 is read as WeatherAuto too).
enum class MusicWarpBackgroundType_e { None, GradientVague, GradientColor, WeatherAuto };
struct MusicWarpBackgroundType_c {
    static std::optional<MusicWarpBackgroundType_e> toEnum(qint64 code);
    static int toCode(MusicWarpBackgroundType_e type);
    static QString toName(MusicWarpBackgroundType_e type);
    static QString toDepict(MusicWarpBackgroundType_e type);
    // A weather kind of the day set or the night set, uniformly at random.
    static MyWeatherType_e getLightWeather(QRandomGenerator &random);
    static MyWeatherType_e getNightWeather(QRandomGenerator &random);
};

// Stored position + 1 of the enumerations stored that way; nothing for another number.
template <typename E, int Count>
std::optional<E> myEnumFromPosition1(qint64 code)
{
    if (code < 1 || code > Count)
        return std::nullopt;
    return E(code - 1);
}
