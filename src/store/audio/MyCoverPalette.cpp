/*
 * Reduces a cover image to a few averaged colours and chooses from them a dominant one and up to
 * four accents. fromMessage wraps raw pixels as an image for fromImage, which shrinks large images
 * and passes them to medianCut. That counts coarse colours, splits them into boxes and returns one
 * Swatch for each box. pick then runs once for each accent, and the shared list of used swatches
 * makes the order of those calls matter.
 */
#include "MyCoverPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Swatch {
    QColor color;
    int population = 0;
    float hue = 0, saturation = 0, lightness = 0;
};

// Colours quantised to 5 bits a channel, with their counts.
struct Entry {
    int r, g, b, count;
};

// A group of quantised colours that becomes one swatch. It must hold at least one entry, since
// average divides by the population.
struct Box {
    std::vector<Entry> entries;
    int population() const
    {
        int n = 0;
        for (const Entry &e : entries)
            n += e.count;
        return n;
    }
    // The widest channel (0 r, 1 g, 2 b) and its range.
    std::pair<int, int> widest() const
    {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        for (const Entry &e : entries) {
            const int c[3] = {e.r, e.g, e.b};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
        }
        int best = 0;
        // A tie keeps the earlier channel, so red wins over green and green over blue.
        for (int i = 1; i < 3; ++i)
            if (hi[i] - lo[i] > hi[best] - lo[best])
                best = i;
        return {best, hi[best] - lo[best]};
    }
    Swatch average() const
    {
        double r = 0, g = 0, b = 0;
        const int n = population();
        for (const Entry &e : entries) {
            r += e.r * e.count;
            g += e.g * e.count;
            b += e.b * e.count;
        }
        Swatch s;
        // Brings the weighted mean from 0..31 back to 0..255: 31 gives 255, and 16 gives 131.6,
        // rounded to 132.
        const auto scale = [n](double v) { return std::clamp(int(std::lround(v / n * 255.0 / 31.0)), 0, 255); };
        s.color = QColor(scale(r), scale(g), scale(b));
        s.population = n;
        float h = 0, sat = 0, l = 0;
        s.color.getHslF(&h, &sat, &l);
        s.hue = h;
        s.saturation = sat;
        s.lightness = l;
        return s;
    }
};

std::vector<Swatch> medianCut(const QImage &image)
{
    std::vector<int> histogram(32 * 32 * 32, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Pixels less than about half opaque do not count; an image of nothing else yields no
            // swatches and so no palette.
            if (qAlpha(p) < 128)
                continue;
            // Five bits a channel, red highest: (200, 100, 50) becomes 25, 12, 6 and index 25 *
            // 1024 + 12 * 32 + 6 = 25990. The loop below unpacks the index the same way.
            ++histogram[size_t((qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | (qBlue(p) >> 3))];
        }
    }
    Box all;
    for (int i = 0; i < int(histogram.size()); ++i)
        if (histogram[size_t(i)] > 0)
            all.entries.push_back({i >> 10, (i >> 5) & 31, i & 31, histogram[size_t(i)]});
    if (all.entries.empty())
        return {};
    std::vector<Box> boxes{all};
    while (int(boxes.size()) < MyCoverPalette_c::maxColors) {
        // Split the box of the largest population that can still be split, at its median.
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i)
            if (boxes[size_t(i)].entries.size() > 1
                && (pick < 0 || boxes[size_t(i)].population() > boxes[size_t(pick)].population()))
                pick = i;
        // Each box is down to a single colour, so an image with few colours gives fewer than
        // maxColors swatches.
        if (pick < 0)
            break;
        Box box = std::move(boxes[size_t(pick)]);
        boxes.erase(boxes.begin() + pick);
        const int channel = box.widest().first;
        std::sort(box.entries.begin(), box.entries.end(), [channel](const Entry &a, const Entry &b) {
            const int ca[3] = {a.r, a.g, a.b}, cb[3] = {b.r, b.g, b.b};
            return ca[channel] < cb[channel];
        });
        const int half = box.population() / 2;
        int acc = 0;
        size_t cut = 1;
        // Stops before the last entry so that both halves get at least one. Counts 10, 1, 1 have
        // half = 6 and are cut after the first entry; counts 1, 1, 10 never reach 6 in the loop
        // and are cut after the second.
        for (size_t i = 0; i + 1 < box.entries.size(); ++i) {
            acc += box.entries[i].count;
            cut = i + 1;
            if (acc >= half)
                break;
        }
        Box a, b;
        a.entries.assign(box.entries.begin(), box.entries.begin() + long(cut));
        b.entries.assign(box.entries.begin() + long(cut), box.entries.end());
        boxes.push_back(std::move(a));
        boxes.push_back(std::move(b));
    }
    std::vector<Swatch> swatches;
    for (const Box &box : boxes)
        swatches.push_back(box.average());
    return swatches;
}

// The minimum and maximum are hard limits a swatch must meet; the targets only affect its score.
struct Target {
    float minL, targetL, maxL, minS, targetS, maxS;
};

// Returns the best-scoring swatch within the limits that no earlier call took, or none. Swatches
// are remembered by address, so the vector must stay unchanged between the calls.
std::optional<QColor> pick(const std::vector<Swatch> &swatches, const Target &t, std::vector<const Swatch *> &used, int maxPopulation)
{
    const Swatch *best = nullptr;
    float bestScore = -1;
    for (const Swatch &s : swatches) {
        if (std::find(used.begin(), used.end(), &s) != used.end())
            continue;
        if (s.saturation < t.minS || s.saturation > t.maxS || s.lightness < t.minL || s.lightness > t.maxL)
            continue;
        // The weights add up to 1, with lightness counting most. For targets S 1 and L 0.74, a
        // swatch with S 0.8, L 0.7 and half the largest population scores 0.192 + 0.499 + 0.12 =
        // 0.811.
        const float score = 0.24f * (1 - std::abs(s.saturation - t.targetS)) + 0.52f * (1 - std::abs(s.lightness - t.targetL))
                          + 0.24f * (float(s.population) / float(maxPopulation));
        if (score > bestScore) {
            bestScore = score;
            best = &s;
        }
    }
    if (!best)
        return std::nullopt;
    used.push_back(best);
    return best->color;
}

} // namespace

std::optional<MyCoverPalette_c> MyCoverPalette_c::fromImage(const QImage &source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    // medianCut reads each line as QRgb values, which needs this 32-bit format.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const double area = double(image.width()) * image.height();
    if (area > sampleArea) {
        // Both sides shrink by the square root of the area ratio: at four times sampleArea each
        // side is halved. The lower bound of 1 keeps a very thin image from losing a side
        // altogether.
        const double f = std::sqrt(sampleArea / area);
        image = image.scaled(std::max(1, int(image.width() * f)), std::max(1, int(image.height() * f)), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    }
    const std::vector<Swatch> swatches = medianCut(image);
    if (swatches.empty())
        return std::nullopt;
    // Each swatch has a population of at least 1, so dominant is set after this loop and pick
    // never divides by 0. Of equal populations the first wins.
    int maxPopulation = 0;
    const Swatch *dominant = nullptr;
    for (const Swatch &s : swatches)
        if (s.population > maxPopulation) {
            maxPopulation = s.population;
            dominant = &s;
        }
    MyCoverPalette_c p;
    p.dominant = dominant->color;
    std::vector<const Swatch *> used;
    // Vibrant and muted overlap at saturation 0.35 to 0.4, where the vibrant calls, coming first,
    // have first choice. A lightness between 0.45 and 0.55 fits none of the four. The dominant
    // swatch is not marked as used, so it can be an accent as well.
    p.lightVibrant = pick(swatches, {0.55f, 0.74f, 1, 0.35f, 1, 1}, used, maxPopulation);
    p.darkVibrant = pick(swatches, {0, 0.26f, 0.45f, 0.35f, 1, 1}, used, maxPopulation);
    p.lightMuted = pick(swatches, {0.55f, 0.74f, 1, 0, 0.3f, 0.4f}, used, maxPopulation);
    p.darkMuted = pick(swatches, {0, 0.26f, 0.45f, 0, 0.3f, 0.4f}, used, maxPopulation);
    return p;
}

std::optional<MyCoverPalette_c> MyCoverPalette_c::fromMessage(const QVariantMap &message)
{
    const QByteArray data = message.value(QStringLiteral("data")).toByteArray();
    const int w = message.value(QStringLiteral("width")).toInt();
    const int h = message.value(QStringLiteral("height")).toInt();
    // Four bytes a pixel with no padding between lines: 2 x 3 needs exactly 24 bytes. Missing
    // entries read as 0 or empty and end here too. The product is computed in qsizetype, so large
    // sides do not overflow int.
    if (w <= 0 || h <= 0 || data.size() != qsizetype(w) * h * 4)
        return std::nullopt;
    // The image only refers to the bytes of data, which must therefore outlive it; fromImage is
    // done with them before this function returns.
    const QImage image(reinterpret_cast<const uchar *>(data.constData()), w, h, w * 4, QImage::Format_RGBA8888);
    return fromImage(image);
}
