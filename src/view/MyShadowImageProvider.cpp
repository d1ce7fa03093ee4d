#include "MyShadowImageProvider.h"

#include "MyBoxDecoration_c.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

// Blurs a single-channel image in place with a separable Gaussian of σ, reaching ceil(3σ).
void gaussianBlur(std::vector<float> &a, int w, int h, double sigma)
{
    const int reach = int(std::ceil(3 * sigma));
    if (reach <= 0)
        return;
    std::vector<float> kernel(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double v = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[size_t(i + reach)] = float(v);
        sum += v;
    }
    for (float &k : kernel)
        k = float(k / sum);

    std::vector<float> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const float *row = &a[size_t(y) * size_t(w)];
        float *out = &tmp[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            const int from = std::max(-reach, -x);
            const int to = std::min(reach, w - 1 - x);
            for (int i = from; i <= to; ++i)
                acc += row[x + i] * kernel[size_t(i + reach)];
            out[x] = acc;
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            float acc = 0;
            const int from = std::max(-reach, -y);
            const int to = std::min(reach, h - 1 - y);
            for (int i = from; i <= to; ++i)
                acc += tmp[size_t(y + i) * size_t(w) + size_t(x)] * kernel[size_t(i + reach)];
            a[size_t(y) * size_t(w) + size_t(x)] = acc;
        }
    }
}

QImage shadowImage(int boxW, int boxH, int radius, bool circle, int blur, QColor color)
{
    const double sigma = MyBoxShadow_c::blurSigma(blur);
    const int m = MyShadowImageProvider::margin(blur);
    const int w = boxW + 2 * m;
    const int h = boxH + 2 * m;
    if (boxW <= 0 || boxH <= 0 || w > 8192 || h > 8192)
        return {};

    // The shape's coverage, antialiased, then blurred.
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        const QRectF box(m, m, boxW, boxH);
        if (circle)
            p.drawEllipse(box);
        else if (radius > 0)
            p.drawRoundedRect(box, radius, radius);
        else
            p.drawRect(box);
    }
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = line[x] / 255.0f;
    }
    gaussianBlur(alpha, w, h, sigma);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ca = float(color.alphaF());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)], 0.0f, 1.0f) * ca;
            line[x] = qRgba(int(std::lround(color.red() * a)), int(std::lround(color.green() * a)),
                            int(std::lround(color.blue() * a)), int(std::lround(255 * a)));
        }
    }
    return out;
}

std::optional<int> number(const QString &text, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > max)
        return std::nullopt;
    return n;
}

} // namespace

MyShadowImageProvider::MyShadowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
    m_cache.setMaxCost(cacheBytes);
}

int MyShadowImageProvider::margin(int blur)
{
    return int(std::ceil(3 * MyBoxShadow_c::blurSigma(blur)));
}

QImage MyShadowImageProvider::render(const QString &id)
{
    const QStringList parts = id.split(u'/');
    if (parts.size() < 4)
        return {};
    const QString kind = parts.at(0);
    const auto size = number(parts.at(1), 4096);
    const auto blur = number(parts.at(2), 1024);
    bool ok = false;
    const quint32 argb = parts.at(3).toUInt(&ok, 16);
    if (!size || !blur || !ok)
        return {};
    const QColor color = QColor::fromRgba(argb);
    if (kind == u"n" && parts.size() == 4) {
        const int m = margin(*blur);
        const int core = 2 * *size + 2 * m + 1;
        return shadowImage(core, core, *size, false, *blur, color);
    }
    if (kind == u"c" && parts.size() == 4)
        return shadowImage(*size, *size, 0, true, *blur, color);
    if (kind == u"e" && parts.size() == 6) {
        const auto w = number(parts.at(4), 8192);
        const auto h = number(parts.at(5), 8192);
        if (!w || !h)
            return {};
        return shadowImage(*w, *h, std::min({*size, *w / 2, *h / 2}), false, *blur, color);
    }
    return {};
}

QImage MyShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize);
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *cached = m_cache.object(id)) {
            if (size)
                *size = cached->size();
            return *cached;
        }
    }
    const QImage image = render(id);
    if (size)
        *size = image.size();
    if (!image.isNull()) {
        QMutexLocker lock(&m_mutex);
        ++m_renders;
        m_cache.insert(id, new QImage(image), qsizetype(image.sizeInBytes()));
    }
    return image;
}

int MyShadowImageProvider::renderCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_renders;
}
