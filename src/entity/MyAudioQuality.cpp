/*
 * Maps the quality scale to stored codes, file-name words and bit rates, and picks the one variant
 * of a song or video to use. Two measures are at work: the codes, for the Lower and Upper
 * preferences and for compareTo, and the enumerators' positions, for the nearest match to a named
 * quality. Both switchQuality methods walk the list once with a running best index and return a
 * copy of the winner.
 */
#include "MyAudioQuality.h"

#include "MySrc.h"

#include <limits>

int MyAudioQuality_c::toCode(MyAudioQuality_e q)
{
    switch (q) {
    case MyAudioQuality_e::Undefined: return 0;
    case MyAudioQuality_e::Lower: return 1;
    case MyAudioQuality_e::Standard: return 10;
    case MyAudioQuality_e::HQ: return 20;
    case MyAudioQuality_e::SQ: return 30;
    case MyAudioQuality_e::Hifi: return 40;
    case MyAudioQuality_e::Upper: return 100;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return 0;
}

MyAudioQuality_e MyAudioQuality_c::fromCode(qint64 code)
{
    // Only exact codes match; nothing is rounded, so 25 reads as Undefined and not as HQ.
    switch (code) {
    case 1: return MyAudioQuality_e::Lower;
    case 10: return MyAudioQuality_e::Standard;
    case 20: return MyAudioQuality_e::HQ;
    case 30: return MyAudioQuality_e::SQ;
    case 40: return MyAudioQuality_e::Hifi;
    case 100: return MyAudioQuality_e::Upper;
    default: return MyAudioQuality_e::Undefined;
    }
}

QString MyAudioQuality_c::qualityToName(MyAudioQuality_e q)
{
    switch (q) {
    case MyAudioQuality_e::Undefined: return QStringLiteral("undefined");
    case MyAudioQuality_e::Lower: return QStringLiteral("lower");
    case MyAudioQuality_e::Standard: return QStringLiteral("standard");
    case MyAudioQuality_e::HQ: return QStringLiteral("hq");
    case MyAudioQuality_e::SQ: return QStringLiteral("sq");
    case MyAudioQuality_e::Hifi: return QStringLiteral("hires");
    case MyAudioQuality_e::Upper: return QStringLiteral("upper");
    }
    return QStringLiteral("undefined");
}

int MyAudioQuality_c::compareTo(MyAudioQuality_e a, MyAudioQuality_e b)
{
    // The result is a difference, not just a sign: HQ against Standard gives 10.
    return a == b ? 0 : toCode(a) - toCode(b);
}

MyAudioQuality_e MyAudioQuality_c::fromBitrateKbps(double kbps)
{
    // The tests must run from high to low, since each relies on the earlier ones having failed.
    // 320 itself is HQ and 128 itself Standard; a not-a-number rate fails every test and ends as
    // Standard.
    if (kbps >= 1411)
        return MyAudioQuality_e::Hifi;
    if (kbps > 320)
        return MyAudioQuality_e::SQ;
    if (kbps > 128)
        return MyAudioQuality_e::HQ;
    return MyAudioQuality_e::Standard;
}

namespace {

// How far a variant is from the wanted quality, smaller is better: steps on the scale, doubled,
// minus one when the variant lies above (so of two equally near variants the higher wins). A
// variant of unknown quality is farthest.
int distance(MyAudioQuality_e wanted, MyAudioQuality_e have)
{
    if (have == MyAudioQuality_e::Undefined)
        return std::numeric_limits<int>::max();
    // Uses the declaration order of the enum, so reordering it changes the choice even if the
    // codes stay. For a wanted HQ the results are HQ 0, SQ 1, Standard 2, Hifi 3, Lower 4, Upper
    // 5.
    const int steps = int(have) - int(wanted);
    return steps >= 0 ? 2 * steps - (steps > 0 ? 1 : 0) : -2 * steps;
}

} // namespace

std::optional<SongAudioSrc_c> MyAudioQuality_c::switchQuality(MyAudioQuality_e preference, const QList<SongAudioSrc_c> &list)
{
    if (list.isEmpty())
        return std::nullopt;
    qsizetype best = 0;
    for (qsizetype i = 1; i < list.size(); ++i) {
        const MyAudioQuality_e cand = list[best].info.quality;
        const MyAudioQuality_e next = list[i].info.quality;
        bool better = false;
        switch (preference) {
        case MyAudioQuality_e::Undefined:
            break;
        case MyAudioQuality_e::Lower:
            better = toCode(next) < toCode(cand);
            break;
        case MyAudioQuality_e::Upper:
            better = toCode(next) > toCode(cand);
            break;
        default:
            better = distance(preference, next) < distance(preference, cand);
            break;
        }
        if (better)
            best = i;
    }
    return list[best];
}

std::optional<SongVideoSrc_c> MyVideoQuality_c::switchQuality(const QList<SongVideoSrc_c> &list)
{
    if (list.isEmpty())
        return std::nullopt;
    qsizetype best = 0;
    // Rates of absent, 800 and 800 pick index 1: 800 beats 0, and the equal third does not replace
    // it.
    for (qsizetype i = 1; i < list.size(); ++i)
        if (list[i].info.bitrate.value_or(0) > list[best].info.bitrate.value_or(0))
            best = i;
    return list[best];
}
