/*
 * Paints a row of colours as a soft band on a small canvas and hands it to QML as an image. A
 * request's id is split into colours, render() lays them out as a gradient box on a transparent
 * canvas, and blur() smears that in place, rows first and then columns. Each direction takes three
 * box passes whose radii are worked out from the sigma. Nothing is kept between calls.
 */
#include "MusicWarpBlur.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Box radii of three passes approximating a Gaussian of this sigma.
std::array<int, 3> boxRadii(double sigma)
{
    // Odd window widths on either side of the ideal one are mixed to come close to the wanted
    // sigma. For sigma 20 the ideal is 40.01, lower is 39, upper is 41 and m rounds from 1.5 to 2,
    // so the radii are 19, 19 and 20. Sigma 0 gives three zero radii, for which boxLine() does
    // nothing.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[i] = std::max(0, ((i < m ? lower : upper) - 1) / 2);
    return radii;
}

// One box pass along a line of `count` premultiplied pixels, `stride` apart; the edges repeat.
void boxLine(QRgb *line, int count, int stride, int radius, std::vector<QRgb> &scratch)
{
    if (radius <= 0 || count <= 1)
        return;
    // The line is overwritten while the window slides, so the sums must read the old pixels from a
    // copy.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    const int window = 2 * radius + 1;
    long sum[4] = {0, 0, 0, 0};
    const auto at = [&](int i) { return scratch[std::clamp(i, 0, count - 1)]; };
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        // All four channels round down alike, so no colour can exceed its alpha and the pixel
        // stays premultiplied.
        line[i * stride] = qRgba(int(sum[1] / window), int(sum[2] / window), int(sum[3] / window), int(sum[0] / window));
        const QRgb in = at(i + radius + 1);
        const QRgb out = at(i - radius);
        sum[0] += qAlpha(in) - qAlpha(out);
        sum[1] += qRed(in) - qRed(out);
        sum[2] += qGreen(in) - qGreen(out);
        sum[3] += qBlue(in) - qBlue(out);
    }
}

} // namespace

QString MusicWarpBlur::idFor(const QList<QColor> &colors)
{
    QStringList names;
    for (const QColor &c : colors)
        names << c.name(QColor::HexArgb);
    return names.join(u',');
}

QList<QColor> MusicWarpBlur::colorsOf(const QString &id)
{
    QList<QColor> colors;
    for (const QString &name : id.split(u',', Qt::SkipEmptyParts)) {
        const QColor c(name.trimmed());
        if (c.isValid())
            colors << c;
    }
    return colors;
}

void MusicWarpBlur::blur(QImage &image, double sigmaX, double sigmaY)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> scratch;
    for (int radius : boxRadii(sigmaX))
        for (int y = 0; y < h; ++y)
            boxLine(reinterpret_cast<QRgb *>(image.scanLine(y)), w, 1, radius, scratch);
    QRgb *const first = reinterpret_cast<QRgb *>(image.bits());
    // Counted in pixels rather than bytes, because boxLine() steps through a QRgb pointer.
    const int stride = int(image.bytesPerLine() / sizeof(QRgb));
    for (int radius : boxRadii(sigmaY))
        for (int x = 0; x < w; ++x)
            boxLine(first + x, h, stride, radius, scratch);
}

QImage MusicWarpBlur::render(const QList<QColor> &colors)
{
    QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (colors.isEmpty())
        return image;
    // One canvas pixel is ten design units.
    const QRectF band(7, 20, canvasWidth - 14, 30);
    QLinearGradient gradient(band.left(), 0, band.right(), 0);
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.constFirst());
        gradient.setColorAt(1, colors.constFirst());
    }
    // Stops are evenly spaced: three colours land at 0, 0.5 and 1. A lone colour is handled above,
    // as it would divide by zero here.
    for (qsizetype i = 0; colors.size() > 1 && i < colors.size(); ++i)
        gradient.setColorAt(double(i) / double(colors.size() - 1), colors.at(i));
    {
        QPainter painter(&image);
        painter.fillRect(band, gradient);
    }
    blur(image, 20, 30);
    return image;
}

QImage MusicWarpBlur::requestImage(const QString &id, QSize *size, const QSize &)
{
    QImage image = render(colorsOf(id));
    if (size)
        *size = image.size();
    return image;
}
