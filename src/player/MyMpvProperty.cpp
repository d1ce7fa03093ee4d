/*
 * Lists the values offered for several mpv settings, gives the Chinese text shown for them and
 * brings unlisted values back to a listed one. Texts are matched to values by position, so a
 * change in the order or length of one list has to be made in its partners too. The Anime4K modes
 * go further: toProperty() has toContent() look the mode up in a shader table and build a path
 * list around a folder placeholder, then fills the folder in.
 */
#include "MyMpvProperty.h"

#include <QHash>

#include <cstdlib>

namespace {

const QString kUnknown = QStringLiteral("[未知]");

// Exact, case-sensitive match. names must be at least as long as values, as the index found in one
// is used unchecked in the other.
QString nameIn(const QStringList &values, const QStringList &names, const QString &value)
{
    const qsizetype i = values.indexOf(value);
    return i < 0 ? kUnknown : names[i];
}

// The shader lists of the Anime4K modes. Each low list is the high list of the same letter with
// every shader one size smaller (VL -> M, M -> S).
const QHash<QString, QStringList> &anime4kShaders()
{
    // Built once, at the first call; the returned reference stays valid because the table is
    // static.
    static const QHash<QString, QStringList> table = [] {
        const QStringList a{QStringLiteral("Clamp_Highlights"), QStringLiteral("Restore_CNN_VL"),
                            QStringLiteral("Upscale_CNN_x2_VL"), QStringLiteral("AutoDownscalePre_x2"),
                            QStringLiteral("AutoDownscalePre_x4"), QStringLiteral("Upscale_CNN_x2_M")};
        const QStringList b{QStringLiteral("Clamp_Highlights"), QStringLiteral("Restore_CNN_Soft_VL"),
                            QStringLiteral("Upscale_CNN_x2_VL"), QStringLiteral("AutoDownscalePre_x2"),
                            QStringLiteral("AutoDownscalePre_x4"), QStringLiteral("Upscale_CNN_x2_M")};
        const QStringList c{QStringLiteral("Clamp_Highlights"), QStringLiteral("Upscale_Denoise_CNN_x2_VL"),
                            QStringLiteral("AutoDownscalePre_x2"), QStringLiteral("AutoDownscalePre_x4"),
                            QStringLiteral("Upscale_CNN_x2_M")};
        const QStringList aa{QStringLiteral("Clamp_Highlights"), QStringLiteral("Restore_CNN_VL"),
                             QStringLiteral("Upscale_CNN_x2_VL"), QStringLiteral("Restore_CNN_M"),
                             QStringLiteral("AutoDownscalePre_x2"), QStringLiteral("AutoDownscalePre_x4"),
                             QStringLiteral("Upscale_CNN_x2_M")};
        const QStringList bb{QStringLiteral("Clamp_Highlights"), QStringLiteral("Restore_CNN_Soft_VL"),
                             QStringLiteral("Upscale_CNN_x2_VL"), QStringLiteral("AutoDownscalePre_x2"),
                             QStringLiteral("AutoDownscalePre_x4"), QStringLiteral("Restore_CNN_Soft_M"),
                             QStringLiteral("Upscale_CNN_x2_M")};
        const QStringList ca{QStringLiteral("Clamp_Highlights"), QStringLiteral("Upscale_Denoise_CNN_x2_VL"),
                             QStringLiteral("AutoDownscalePre_x2"), QStringLiteral("AutoDownscalePre_x4"),
                             QStringLiteral("Restore_CNN_M"), QStringLiteral("Upscale_CNN_x2_M")};
        const auto smaller = [](QStringList list) {
            for (QString &s : list) {
                // Testing both endings in one if/else moves each name down a single size:
                // Restore_CNN_VL becomes Restore_CNN_M and is not taken on to S. Names without a
                // size, such as AutoDownscalePre_x2, stay as they are.
                if (s.endsWith(QLatin1String("_M")))
                    s.replace(s.size() - 1, 1, u'S');
                else if (s.endsWith(QLatin1String("_VL")))
                    s.replace(s.size() - 2, 2, u'M');
            }
            return list;
        };
        QHash<QString, QStringList> t;
        // The position here gives the mode its number: a becomes high1 and low1, ca becomes high6
        // and low6. The letters in toName() follow the same order.
        const QList<QStringList> highs{a, b, c, aa, bb, ca};
        for (int i = 0; i < highs.size(); ++i) {
            t.insert(QStringLiteral("high%1").arg(i + 1), highs[i]);
            t.insert(QStringLiteral("low%1").arg(i + 1), smaller(highs[i]));
        }
        return t;
    }();
    return table;
}

} // namespace

// --- hwdec ----------------------------------------------------------------------------------

const QStringList &MyMpvProperty_hwdec_e::values()
{
    static const QStringList v{QStringLiteral("no"), QStringLiteral("auto"), QStringLiteral("auto-safe"),
                               QStringLiteral("auto-copy")};
    return v;
}

QString MyMpvProperty_hwdec_e::ToName(const QString &value)
{
    static const QStringList names{QStringLiteral("关闭"), QStringLiteral("自动（尽力尝试）"),
                                   QStringLiteral("自动（更安全）"), QStringLiteral("自动（注重质量）")};
    return nameIn(values(), names, value);
}

QString MyMpvProperty_hwdec_e::toDepict(const QString &value)
{
    static const QStringList depicts{QStringLiteral("只使用软件解码，稳定，但消耗性能！"),
                                     QStringLiteral("会尝试使用任何能被找到的硬件加速方式中的第一种"),
                                     QStringLiteral("仅尝试被认为是'可靠'的硬件加速方式"),
                                     QStringLiteral("部分硬件加速可能导致质量损失，这个模式更注重质量")};
    const qsizetype i = values().indexOf(value);
    // An unlisted value gets an empty description, where ToName() gives the "unknown" text.
    return i < 0 ? QString() : depicts[i];
}

QString MyMpvProperty_hwdec_e::normalize(const QString &value)
{
    // The fallback is "no", so an unlisted value turns hardware decoding off.
    return values().contains(value) ? value : values().first();
}

// --- hwdec-codecs ---------------------------------------------------------------------------

const QStringList &MyMpvProperty_hwdecCodecs_e::values()
{
    // The default has to stay first, since ToName() pairs it with the first name.
    static const QStringList v{defaultValue, QStringLiteral("all")};
    return v;
}

QString MyMpvProperty_hwdecCodecs_e::ToName(const QString &value)
{
    static const QStringList names{QStringLiteral("默认"), QStringLiteral("全部")};
    return nameIn(values(), names, value);
}

QString MyMpvProperty_hwdecCodecs_e::normalize(const QString &value)
{
    return values().contains(value) ? value : defaultValue;
}

// --- audio-samplerate -----------------------------------------------------------------------

const QList<qint64> &MyMpvProperty_audioSamplerate_e::values()
{
    static const QList<qint64> v{0, 44100, 48000, 88200, 96000, 176400, 192000};
    return v;
}

QString MyMpvProperty_audioSamplerate_e::ToName(qint64 value)
{
    // Does not round: 50000 is shown as 50000 unless normalize() was applied before.
    return value < 1 ? QStringLiteral("不启用") : QString::number(value);
}

qint64 MyMpvProperty_audioSamplerate_e::normalize(qint64 value)
{
    if (value < 1)
        return 0;
    // The search starts at 44100 and leaves out the 0 entry, so a small positive rate such as 100
    // becomes 44100 and does not switch the setting off.
    qint64 best = values()[1];
    for (qint64 rate : values().mid(1))
        if (std::llabs(rate - value) < std::llabs(best - value))
            best = rate;
    return best;
}

// --- gapless-audio --------------------------------------------------------------------------

const QStringList &MyMpvProperty_gaplessAudio_e::values()
{
    static const QStringList v{QStringLiteral("weak"), QStringLiteral("yes"), QStringLiteral("no")};
    return v;
}

QString MyMpvProperty_gaplessAudio_e::ToName(const QString &value)
{
    static const QStringList names{QStringLiteral("尝试"), QStringLiteral("开启"), QStringLiteral("关闭")};
    return nameIn(values(), names, value);
}

QString MyMpvProperty_gaplessAudio_e::normalize(const QString &value)
{
    // The fallback is "weak", the first entry.
    return values().contains(value) ? value : values().first();
}

// --- Anime4K --------------------------------------------------------------------------------

const QStringList &MyMpvProperty_Anime4K_e::values()
{
    static const QStringList v = [] {
        QStringList out{QStringLiteral("no")};
        // Gives "no" at index 0, low1 to low6 at 1 to 6 and high1 to high6 at 7 to 12; toName()
        // computes with these positions.
        for (const char *kind : {"low", "high"})
            for (int i = 1; i <= 6; ++i)
                out << QString::fromLatin1(kind) + QString::number(i);
        return out;
    }();
    return v;
}

QString MyMpvProperty_Anime4K_e::toName(const QString &mode)
{
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("A+A"), QStringLiteral("B+B"), QStringLiteral("C+A")};
    if (mode == QLatin1String("no"))
        return QStringLiteral("不启用");
    const qsizetype i = values().indexOf(mode);
    if (i < 1)
        return {};
    const bool low = mode.startsWith(QLatin1String("low"));
    // For high2 the index is 8 and (8 - 1) % 6 = 1, which gives the letter B; low4 has index 4 and
    // gives A+A.
    return (low ? QStringLiteral("低-") : QStringLiteral("高-")) + letters[(i - 1) % 6];
}

QString MyMpvProperty_Anime4K_e::toContent(const QString &mode)
{
    // "no" has no entry in the table, so it yields an empty string just as an unknown mode does.
    const auto it = anime4kShaders().constFind(mode);
    if (it == anime4kShaders().cend())
        return {};
    // {?} stands for the shader folder. A slash follows it, so the folder is passed without one at
    // its end.
    const QString dir = mode.startsWith(QLatin1String("low")) ? QStringLiteral("{?}/low/") : QStringLiteral("{?}/high/");
    QStringList files;
    for (const QString &name : *it)
        files << dir + QStringLiteral("Anime4K_") + name + QStringLiteral(".glsl");
    return files.join(u':');
}

QString MyMpvProperty_Anime4K_e::toProperty(const QString &mode, bool enabled, const QString &folder)
{
    if (!enabled)
        return {};
    QString content = toContent(mode);
    // The separators are changed before the folder goes in, so a colon within the folder's own
    // path is left alone.
    content.replace(u':', u';');
    content.replace(QLatin1String("{?}"), folder);
    return content;
}
