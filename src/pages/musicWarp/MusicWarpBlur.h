#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickImageProvider>

// The blurred colour band behind the now-playing page ("image://musicwarpblur/<colours>").
//
// The band is a left-to-right linear gradient of the given colours in a box 300 design-height
// units high, 200 below the top and 70 design-width units in from either side; it is blurred with
// a Gaussian of sigma 200 design-width units across and 300 design-height units down. Design units
// are fractions of the page (1080 × 1920), so the picture does not depend on the page's size: it
// is made once per set of colours on a small canvas (a tenth of the design size) and the view
// scales it up. Nothing of it is redone per frame.
//
// The id is the colours as "#AARRGGBB" joined by ",". An id that names no colour gives a
// transparent canvas.
class MusicWarpBlur : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("musicwarpblur");
    static constexpr int canvasWidth = 108;
    static constexpr int canvasHeight = 192;

    MusicWarpBlur() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QString idFor(const QList<QColor> &colors);
    static QList<QColor> colorsOf(const QString &id);
    // The blurred band on the small canvas.
    static QImage render(const QList<QColor> &colors);
    // A Gaussian blur of sigma (sx, sy) pixels, by three box blurs in each direction.
    static void blur(QImage &image, double sigmaX, double sigmaY);
};
