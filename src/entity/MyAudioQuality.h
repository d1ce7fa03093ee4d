#pragma once

#include <QList>
#include <QString>

#include <optional>

template <class Info> class MySrc_c;
struct SongAudioSrcInfo_c;
struct SongVideoSrcInfo_c;

// The quality scale of audio sources and of the user's preference, low to high. Stored data holds
// the codes (an audio info's "quality", the preferred-quality setting), never the position.
enum class MyAudioQuality_e : int { Undefined, Lower, Standard, HQ, SQ, Hifi, Upper };

class MyAudioQuality_c {
public:
    // Undefined 0, Lower 1, Standard 10, HQ 20, SQ 30, Hifi 40, Upper 100.
    static int toCode(MyAudioQuality_e q);
    // Any code outside the table reads as Undefined.
    static MyAudioQuality_e fromCode(qint64 code);
    // The word cached files are named with: "undefined", "lower", "standard", "hq", "sq", "hires", "upper".
    static QString qualityToName(MyAudioQuality_e q);
    // 0 for the same value, otherwise the code of a minus the code of b.
    static int compareTo(MyAudioQuality_e a, MyAudioQuality_e b);
    // The quality of a stream's bit rate in kbit/s: >= 1411 Hifi, > 320 SQ, > 128 HQ, else Standard.
    static MyAudioQuality_e fromBitrateKbps(double kbps);

    // One variant of the list by the preference, or nothing for an empty list. The list is walked
    // once; a later variant replaces the candidate only when it is strictly better, so ties keep
    // the earlier one.
    //  - Undefined: the first variant.
    //  - Lower / Upper: the first of the lowest / highest codes.
    //  - Standard, HQ, SQ, Hifi: the first variant of that quality; when none has it, the nearest
    //    quality on the scale, the higher one when two are equally near. A variant whose quality
    //    is Undefined is taken only when no variant has a known quality.
    static std::optional<MySrc_c<SongAudioSrcInfo_c>> switchQuality(MyAudioQuality_e preference,
                                                                     const QList<MySrc_c<SongAudioSrcInfo_c>> &list);
};

class MyVideoQuality_c {
public:
    // The word a cached video file is named with: always "upper".
    static QString qualityToName() { return QStringLiteral("upper"); }
    // The first of the variants with the highest bit rate (an absent bit rate counts as 0; a
    // comparison with a not-a-number bit rate never replaces), or nothing for an empty list.
    static std::optional<MySrc_c<SongVideoSrcInfo_c>> switchQuality(const QList<MySrc_c<SongVideoSrcInfo_c>> &list);
};
