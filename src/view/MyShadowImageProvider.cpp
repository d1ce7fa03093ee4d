#include "MyShadowImageProvider.h"

#include "MyBoxDecoration_c.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int maxImageSide = 8192;
constexpr int maxShadows = 16;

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

QPainterPath shapePath(const QRectF &box, bool circle, double radius)
{
    QPainterPath path;
    if (circle)
        path.addEllipse(box);
    else if (radius > 0)
        path.addRoundedRect(box, radius, radius);
    else
        path.addRect(box);
    return path;
}

// Premultiplied colour channels, 0 to 1, painted over one another in order.
struct Layers {
    int w, h;
    std::vector<float> r, g, b, a;
    Layers(int width, int height)
        : w(width), h(height), r(size_t(width) * size_t(height)), g(r.size()), b(r.size()), a(r.size())
    {
    }
    void over(const std::vector<float> &coverage, const QColor &color)
    {
        const float ca = float(color.alphaF());
        const float cr = float(color.redF()) * ca, cg = float(color.greenF()) * ca, cb = float(color.blueF()) * ca;
        for (size_t i = 0; i < coverage.size(); ++i) {
            const float c = std::clamp(coverage[i], 0.0f, 1.0f);
            if (c <= 0)
                continue;
            const float keep = 1 - c * ca;
            r[i] = cr * c + r[i] * keep;
            g[i] = cg * c + g[i] * keep;
            b[i] = cb * c + b[i] * keep;
            a[i] = ca * c + a[i] * keep;
        }
    }
    QImage toImage() const
    {
        QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                const auto q = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
                const int alpha = q(a[i]);
                line[x] = qRgba(std::min(q(r[i]), alpha), std::min(q(g[i]), alpha), std::min(q(b[i]), alpha), alpha);
            }
        }
        return out;
    }
};

std::vector<float> coverageOf(const QPainterPath &path, int w, int h)
{
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawPath(path);
    }
    std::vector<float> coverage(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            coverage[size_t(y) * size_t(w) + size_t(x)] = line[x] / 255.0f;
    }
    return coverage;
}

// Draws the box of a key at the key's own size.
QImage draw(const MyShadowImageProvider::BoxKey &s)
{
    const int w = s.left + s.width + s.right;
    const int h = s.top + s.height + s.bottom;
    const QRectF box(s.left, s.top, s.width, s.height);
    const QRectF shapeBox = s.circle ? QRectF(box.center().x() - std::min(s.width, s.height) / 2.0,
                                              box.center().y() - std::min(s.width, s.height) / 2.0,
                                              std::min(s.width, s.height), std::min(s.width, s.height))
                                     : box;
    const double radius = s.circle ? 0 : std::min({double(s.radius), box.width() / 2, box.height() / 2});

    Layers layers(w, h);
    for (const MyShadowImageProvider::Shadow &shadow : s.shadows) {
        QRectF grown = shapeBox.translated(shadow.dx, shadow.dy).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
        if (grown.width() <= 0 || grown.height() <= 0)
            continue;
        if (s.circle) {
            const double d = std::min(grown.width(), grown.height());
            grown = QRectF(grown.center().x() - d / 2, grown.center().y() - d / 2, d, d);
        }
        const double shadowRadius = std::min({radius, grown.width() / 2, grown.height() / 2});
        std::vector<float> coverage = coverageOf(shapePath(grown, s.circle, shadowRadius), w, h);
        gaussianBlur(coverage, w, h, MyBoxShadow_c::blurSigma(shadow.blur));
        layers.over(coverage, shadow.color);
    }
    QImage out = layers.toImage();

    // Fill inside the border, then the border: as a Rectangle draws them.
    const double bw = std::min({double(s.borderWidth), shapeBox.width() / 2, shapeBox.height() / 2});
    const QRectF inner = shapeBox.adjusted(bw, bw, -bw, -bw);
    const double innerRadius = std::max(0.0, radius - bw);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (s.fill && s.fill->alpha() > 0 && inner.width() > 0 && inner.height() > 0) {
        p.setBrush(*s.fill);
        p.drawPath(shapePath(inner, s.circle, innerRadius));
    }
    if (bw > 0 && s.borderColor.alpha() > 0) {
        QPainterPath ring = shapePath(shapeBox, s.circle, radius);
        if (inner.width() > 0 && inner.height() > 0)
            ring.addPath(shapePath(inner, s.circle, innerRadius));
        ring.setFillRule(Qt::OddEvenFill);
        p.setBrush(s.borderColor);
        p.drawPath(ring);
    }
    return out;
}

// The base image widened to the key's size by repeating one column and one row of the box.
QImage widen(const QImage &base, const MyShadowImageProvider::BoxKey &s)
{
    const int extraW = s.width - s.baseWidth;
    const int extraH = s.height - s.baseHeight;
    const int w = s.left + s.width + s.right;
    const int h = s.top + s.height + s.bottom;
    if (base.width() != w - extraW || base.height() != h - extraH)
        return {};
    const int cx = s.left + s.columnX;
    const int cy = s.top + s.rowY;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const int from = y <= cy ? y : (y <= cy + extraH ? cy : y - extraH);
        const auto *in = reinterpret_cast<const QRgb *>(base.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::memcpy(line, in, size_t(cx + 1) * sizeof(QRgb));
        std::fill(line + cx + 1, line + cx + 1 + extraW, in[cx]);
        std::memcpy(line + cx + 1 + extraW, in + cx + 1, size_t(base.width() - cx - 1) * sizeof(QRgb));
    }
    return out;
}

std::optional<int> number(QStringView text, int min, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<QColor> color(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 argb = text.toUInt(&ok, 16);
    return ok ? std::optional<QColor>(QColor::fromRgba(argb)) : std::nullopt;
}

// "a<sep>b…" as whole numbers within [min, max], exactly `count` of them.
std::optional<QList<int>> numbers(QStringView text, QChar sep, qsizetype count, int min, int max)
{
    const QList<QStringView> parts = text.split(sep);
    if (parts.size() != count)
        return std::nullopt;
    QList<int> out;
    for (QStringView part : parts) {
        const auto n = number(part, min, max);
        if (!n)
            return std::nullopt;
        out.append(*n);
    }
    return out;
}

QString hex(const QColor &c) { return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0')); }

} // namespace

std::optional<MyShadowImageProvider::BoxKey> MyShadowImageProvider::BoxKey::fromId(const QString &id)
{
    const QList<QStringView> parts = QStringView(id).split(u'/');
    if (parts.size() != 6 && parts.size() != 7)
        return std::nullopt;
    BoxKey s;
    const auto pads = numbers(parts.at(0), u',', 4, 0, 2048);
    const auto size = numbers(parts.at(1), u'x', 2, 1, maxImageSide);
    const QList<QStringView> shape = parts.at(2).split(u',');
    const QList<QStringView> border = parts.at(4).split(u',');
    if (!pads || !size || shape.size() != 2 || border.size() != 2)
        return std::nullopt;
    s.left = pads->at(0);
    s.top = pads->at(1);
    s.right = pads->at(2);
    s.bottom = pads->at(3);
    s.width = size->at(0);
    s.height = size->at(1);
    if (s.left + s.width + s.right > maxImageSide || s.top + s.height + s.bottom > maxImageSide)
        return std::nullopt;
    if (shape.at(0) != u"r" && shape.at(0) != u"c")
        return std::nullopt;
    s.circle = shape.at(0) == u"c";
    const auto radius = number(shape.at(1), 0, maxImageSide);
    if (!radius)
        return std::nullopt;
    s.radius = *radius;
    if (parts.at(3) != u"-") {
        s.fill = color(parts.at(3));
        if (!s.fill)
            return std::nullopt;
    }
    const auto bw = number(border.at(0), 0, maxImageSide);
    if (!bw)
        return std::nullopt;
    s.borderWidth = *bw;
    if (border.at(1) != u"-") {
        const auto c = color(border.at(1));
        if (!c)
            return std::nullopt;
        s.borderColor = *c;
    } else if (s.borderWidth != 0) {
        return std::nullopt;
    }
    if (parts.at(5) != u"-") {
        const QList<QStringView> items = parts.at(5).split(u'_');
        if (items.size() > maxShadows)
            return std::nullopt;
        for (QStringView item : items) {
            const QList<QStringView> f = item.split(u',');
            if (f.size() != 5)
                return std::nullopt;
            const auto dx = number(f.at(0), -maxImageSide, maxImageSide);
            const auto dy = number(f.at(1), -maxImageSide, maxImageSide);
            const auto blur = number(f.at(2), 0, 1024);
            const auto spread = number(f.at(3), -maxImageSide, maxImageSide);
            const auto c = color(f.at(4));
            if (!dx || !dy || !blur || !spread || !c)
                return std::nullopt;
            s.shadows.append(Shadow{*dx, *dy, *blur, *spread, *c});
        }
    }
    if (parts.size() == 7) {
        const QList<QStringView> widening = parts.at(6).split(u'@');
        if (widening.size() != 2)
            return std::nullopt;
        const auto base = numbers(widening.at(0), u'x', 2, 1, maxImageSide);
        const auto at = numbers(widening.at(1), u',', 2, 0, maxImageSide);
        if (!base || !at || s.circle || base->at(0) > s.width || base->at(1) > s.height || at->at(0) >= base->at(0)
            || at->at(1) >= base->at(1))
            return std::nullopt;
        s.baseWidth = base->at(0);
        s.baseHeight = base->at(1);
        s.columnX = at->at(0);
        s.rowY = at->at(1);
    }
    return s;
}

QString MyShadowImageProvider::BoxKey::baseId() const
{
    QStringList shadowTexts;
    for (const Shadow &sh : shadows)
        shadowTexts.append(QStringLiteral("%1,%2,%3,%4,%5").arg(sh.dx).arg(sh.dy).arg(sh.blur).arg(sh.spread).arg(hex(sh.color)));
    const int w = columnX >= 0 ? baseWidth : width;
    const int h = rowY >= 0 ? baseHeight : height;
    return QStringLiteral("%1,%2,%3,%4/%5x%6/%7,%8/%9/%10,%11/%12")
        .arg(left).arg(top).arg(right).arg(bottom).arg(w).arg(h)
        .arg(circle ? QStringLiteral("c") : QStringLiteral("r")).arg(radius)
        .arg(fill ? hex(*fill) : QStringLiteral("-"))
        .arg(borderWidth).arg(borderWidth > 0 ? hex(borderColor) : QStringLiteral("-"))
        .arg(shadowTexts.isEmpty() ? QStringLiteral("-") : shadowTexts.join(u'_'));
}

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
    const std::optional<BoxKey> key = BoxKey::fromId(id);
    if (!key)
        return {};
    if (key->columnX < 0)
        return draw(*key);
    return widen(draw(*BoxKey::fromId(key->baseId())), *key);
}

QImage MyShadowImageProvider::cachedOrRendered(const QString &id)
{
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *cached = m_cache.object(id))
            return *cached;
    }
    const std::optional<BoxKey> key = BoxKey::fromId(id);
    if (!key)
        return {};
    const QString folder = diskFolder();
    QImage image = folder.isEmpty() ? QImage() : readDiskImage(diskFile(folder, id), id);
    const bool drawn = image.isNull();
    if (drawn)
        image = key->columnX < 0 ? draw(*key) : widen(cachedOrRendered(key->baseId()), *key);
    if (image.isNull())
        return image;
    {
        QMutexLocker lock(&m_mutex);
        if (drawn)
            ++m_renders;
        m_cache.insert(id, new QImage(image), qsizetype(image.sizeInBytes()));
    }
    if (drawn && !folder.isEmpty() && image.sizeInBytes() <= diskImageBytes)
        keepOnDisk(folder, id, image);
    return image;
}

void MyShadowImageProvider::setDiskFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_diskFolder = folder;
}

QString MyShadowImageProvider::diskFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_diskFolder;
}

namespace {

constexpr char diskMagic[4] = {'T', 'S', 'B', 'X'};

} // namespace

QString MyShadowImageProvider::diskFile(const QString &folder, const QString &id)
{
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + u'/' + QLatin1StringView(hash) + QStringLiteral(".box");
}

QImage MyShadowImageProvider::readDiskImage(const QString &file, const QString &id)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    char magic[4] = {};
    quint32 version = 0, width = 0, height = 0;
    QByteArray storedId;
    if (in.readRawData(magic, 4) != 4 || std::memcmp(magic, diskMagic, 4) != 0)
        return {};
    in >> version >> storedId >> width >> height;
    if (in.status() != QDataStream::Ok || version != diskVersion || storedId != id.toUtf8() || width == 0 || height == 0
        || width > quint32(maxImageSide) || height > quint32(maxImageSide))
        return {};
    const qint64 bytes = qint64(width) * qint64(height) * 4;
    if (f.size() - f.pos() != bytes)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        if (in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), int(width) * 4) != int(width) * 4)
            return {};
    }
    return image;
}

bool MyShadowImageProvider::writeDiskImage(const QString &file, const QString &id, const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSaveFile f(file);
    if (pixels.isNull() || !f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(diskMagic, 4);
    out << diskVersion << id.toUtf8() << quint32(pixels.width()) << quint32(pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(pixels.constScanLine(y)), pixels.width() * 4);
    return out.status() == QDataStream::Ok && f.commit();
}

void MyShadowImageProvider::keepOnDisk(const QString &folder, const QString &id, const QImage &image)
{
    QThreadPool::globalInstance()->start([folder, id, image] {
        if (!QDir().mkpath(folder) || !writeDiskImage(diskFile(folder, id), id, image))
            return;
        // The newest files stay. One pruning at a time, over times read once: QDir's own sort by
        // time reads each time again as it compares, and a file another pruning removes meanwhile
        // changes its time under the sort (which then runs past its range).
        static QMutex pruning;
        QMutexLocker lock(&pruning);
        std::vector<std::pair<qint64, QString>> files;
        for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.box")}, QDir::Files, QDir::NoSort))
            files.emplace_back(info.lastModified().toMSecsSinceEpoch(), info.filePath());
        if (qsizetype(files.size()) <= diskFiles)
            return;
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (std::size_t i = std::size_t(diskFiles); i < files.size(); ++i)
            QFile::remove(files[i].second);
    });
}

QImage MyShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize);
    const QImage image = cachedOrRendered(id);
    if (size)
        *size = image.size();
    return image;
}

int MyShadowImageProvider::renderCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_renders;
}
