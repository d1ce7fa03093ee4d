/*
 * Computes the cover tab's sizes from the view's size alone, keeping no state between calls.
 * layoutOf wraps the result of layout in a map, so its key names must match what the QML reads.
 */
#include "IndexWarp.h"

#include "MySettingTypes.h"

#include <QJSEngine>

#include <algorithm>

IndexWarp::IndexWarp(QObject *parent) : QObject(parent) {}

IndexWarp *IndexWarp::instance()
{
    static IndexWarp *one = new IndexWarp();
    return one;
}

IndexWarp *IndexWarp::create(QQmlEngine *, QJSEngine *)
{
    IndexWarp *one = instance();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

IndexWarp::Layout IndexWarp::layout(double height, double width, double unit, bool hasLyric, int miniLyricType)
{
    Layout out;
    // With height 1200, width 600, unit 1 and a lyric, side is min(750, 462) = 462, gap 184.5,
    // coverBoxHeight 523.5 and lyricHeight 553.5. The outer max keeps side at 0 in views too low
    // for the reserved space.
    out.side = std::max(std::min(height - (hasLyric ? 450 : 100) * unit, 0.77 * width), 0.0);
    out.gap = std::max(0.25 * (height - out.side), 50 * unit);
    out.showLyric = miniLyricType != int(MusicWarpMiniLyricShowType_e::Hide)
                    && miniLyricType != int(MusicWarpMiniLyricShowType_e::Honly);
    out.coverBoxHeight = out.showLyric ? out.side + out.gap / 3 : out.side;
    // The gap's minimum can exceed a very low view: height 40 with unit 1 gives 0 - 50 + 40 = -10,
    // which is raised to 0.
    out.lyricHeight = out.showLyric ? std::max(height - out.side - out.gap, 0.0) : 0;
    return out;
}

QVariantMap IndexWarp::layoutOf(double height, double width, double unit, bool hasLyric, int miniLyricType)
{
    const Layout l = layout(height, width, unit, hasLyric, miniLyricType);
    return {{QStringLiteral("side"), l.side},
            {QStringLiteral("gap"), l.gap},
            {QStringLiteral("showLyric"), l.showLyric},
            {QStringLiteral("coverBoxHeight"), l.coverBoxHeight},
            {QStringLiteral("lyricHeight"), l.lyricHeight}};
}
