#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

#include <optional>

// The textures of the soft shadows that MyBoxDecoration draws, as "image://myshadow/<id>".
//
// A shadow is its box's shape grown by the spread, then blurred with σ = blur × 0.57735 + 0.5
// (MyBoxShadow_c::blurSigma). The grown box is laid out by the view, so the texture depends only on
// the corner radius, the blur and the colour — all in whole device pixels — and not on the box's
// size: every row of one kind shares one texture. Ids:
//
//   n/<radius>/<blur>/<aarrggbb>              a nine-patch: a rounded rectangle of 2r + 2m + 1
//                                              pixels a side, blurred, with m = ceil(3σ) of margin
//                                              around it; BorderImage borders of 2m + r stretch it to
//                                              any box of at least 2(r + m) pixels a side
//   e/<radius>/<blur>/<aarrggbb>/<w>/<h>      a box too small for the nine-patch, at its own size
//   c/<diameter>/<blur>/<aarrggbb>            a circle
//
// Every texture keeps m pixels of margin on each side. Rendered textures stay in an LRU cache (by
// id, up to `cacheBytes`), so a texture that the image cache of the engine dropped is not drawn
// again. Safe to call from the engine's image loading threads.
class MyShadowImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *providerId = "myshadow";
    static constexpr qsizetype cacheBytes = 24 * 1024 * 1024;

    MyShadowImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The texture of an id (device pixels), or a null image for an id that does not read.
    static QImage render(const QString &id);
    // The margin m of a blur (device pixels).
    static int margin(int blur);
    // How many textures this provider has rendered (each id once while it stays cached).
    int renderCount() const;

private:
    mutable QMutex m_mutex;
    QCache<QString, QImage> m_cache;
    int m_renders = 0;
};
