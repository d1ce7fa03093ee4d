#pragma once

#include <QString>
#include <QStringList>

// The values the program offers for the libmpv engine options, in the order the settings pages
// list them, with their display names. `normalize` maps a value outside the list to the value the
// audio store keeps instead; `AudioStore` writes the normalised value to the engine and the
// settings row, so no value outside these lists ever reaches libmpv.

// Hardware decoding, property "hwdec".
struct MyMpvProperty_hwdec_e {
    static const QStringList &values();   // "no", "auto", "auto-safe", "auto-copy"
    static QString ToName(const QString &value);    // "[未知]" outside the list
    static QString toDepict(const QString &value);  // empty outside the list
    static QString normalize(const QString &value); // "no" outside the list
};

// Codecs decoded in hardware, property "hwdec-codecs".
struct MyMpvProperty_hwdecCodecs_e {
    static inline const QString defaultValue = QStringLiteral("h264,vc1,hevc,vp8,vp9,av1");
    static const QStringList &values();   // the default list, "all"
    static QString ToName(const QString &value);
    static QString normalize(const QString &value);
};

// Output sample rate in Hz, property "audio-samplerate"; 0 lets libmpv keep the media's rate.
struct MyMpvProperty_audioSamplerate_e {
    static const QList<qint64> &values();   // 0, 44100, 48000, 88200, 96000, 176400, 192000
    static QString ToName(qint64 value);     // "不启用" below 1, else the decimal digits
    // Below 1: 0. Otherwise the nearest offered rate (the lower one of two equally near), so a
    // rate the list lacks still plays at a real output rate close to it.
    static qint64 normalize(qint64 value);
};

// Gapless playback, property "gapless-audio".
struct MyMpvProperty_gaplessAudio_e {
    static const QStringList &values();   // "weak", "yes", "no"
    static QString ToName(const QString &value);
    static QString normalize(const QString &value); // "weak" outside the list
};

// The Anime4K upscaling shaders of the music-video picture, property "glsl-shaders".
struct MyMpvProperty_Anime4K_e {
    static const QStringList &values();   // "no", "low1" … "low6", "high1" … "high6"
    static QString toName(const QString &mode);     // empty outside the list
    // The mode's shader files, each "{?}/low/…" or "{?}/high/…", joined by ":"; empty for "no"
    // and for any text that is not a mode.
    static QString toContent(const QString &mode);
    // The value of "glsl-shaders" for a mode: the ":" separators of toContent become ";" and
    // every "{?}" becomes `folder` (the separators are replaced first, so a colon inside the
    // folder stays). Empty when the shaders are off or the mode has no shaders.
    static QString toProperty(const QString &mode, bool enabled, const QString &folder);
};
