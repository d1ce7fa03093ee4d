/*
 * Turns an id into a drawn icon: requestImage looks the id and size up in the cache, and on a miss
 * splits the id into colours and path for render. The mutex guards the cache alone and is free
 * while drawing, so threads can draw at once; two may draw the same icon, and the later insert
 * replaces the earlier.
 */
#include "MySvgProvider.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QString colourText(const QColor &c) { return c.isValid() ? QString::number(c.rgba(), 16) : QStringLiteral("-"); }

QColor colourOf(const QString &text)
{
    bool ok = false;
    const uint argb = text.toUInt(&ok, 16);
    // A failed parse gives an invalid colour, which render takes as no colour.
    return ok && text != QLatin1String("-") ? QColor::fromRgba(argb) : QColor();
}

} // namespace

MySvgProvider::MySvgProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
    m_cache.setMaxCost(16 * 1024 * 1024);
}

QString MySvgProvider::idFor(const QString &assetPath, const QColor &tint, const QColor &dim)
{
    return colourText(tint) + u'/' + colourText(dim) + u'/' + assetPath;
}

QImage MySvgProvider::render(const QString &assetPath, QSize requested, const QColor &tint, const QColor &dim)
{
    QSvgRenderer renderer(QStringLiteral(":/") + assetPath);
    if (!renderer.isValid())
        return {};
    QSize natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = QSize(64, 64);
    QSize target = natural;
    // The largest size of the same shape that fits: a 24 × 24 icon asked for at 48 × 32 becomes 32
    // × 32.
    if (requested.width() > 0 && requested.height() > 0)
        target = natural.scaled(requested, Qt::KeepAspectRatio);
    else if (requested.width() > 0)
        target = natural.scaled(requested.width(), INT_MAX, Qt::KeepAspectRatio);
    else if (requested.height() > 0)
        target = natural.scaled(INT_MAX, requested.height(), Qt::KeepAspectRatio);
    // Integer scaling can reach zero: 1000 × 1 at width 100 gives height 0, and an empty image
    // cannot be painted on.
    target = target.expandedTo(QSize(1, 1));

    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), target));
    if (tint.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    if (dim.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(image.rect(), dim);
    }
    p.end();
    return image;
}

QImage MySvgProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString key = id + u'@' + QString::number(requestedSize.width()) + u'x' + QString::number(requestedSize.height());
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *hit = m_cache.object(key)) {
            if (size)
                *size = hit->size();
            return *hit;
        }
    }
    // Only the first two slashes separate, so the path keeps its own: "-/-/svg/a.svg" gives
    // "svg/a.svg".
    const qsizetype first = id.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : id.indexOf(u'/', first + 1);
    QImage image;
    if (second > 0)
        image = render(id.mid(second + 1), requestedSize, colourOf(id.left(first)), colourOf(id.mid(first + 1, second - first - 1)));
    if (size)
        *size = image.size();
    if (!image.isNull()) {
        QMutexLocker lock(&m_mutex);
        // The cache owns this copy and may delete it at once if it exceeds the limit, so the local
        // image is returned.
        m_cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    return image;
}
