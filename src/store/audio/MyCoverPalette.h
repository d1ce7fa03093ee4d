#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QVariantMap>

#include <optional>

// The colour palette of a cover: the dominant colour and the light and dark vibrant and muted
// colours, each possibly absent. Built by a median cut of the colours of a downscaled copy (at most
// `sampleArea` pixels), then the swatch that best fits each target's lightness and saturation.
// Pure functions: they run on a worker thread.
struct MyCoverPalette_c {
    std::optional<QColor> dominant;
    std::optional<QColor> lightVibrant;
    std::optional<QColor> darkVibrant;
    std::optional<QColor> lightMuted;
    std::optional<QColor> darkMuted;

    static constexpr int sampleArea = 112 * 112;
    static constexpr int maxColors = 16;

    static std::optional<MyCoverPalette_c> fromImage(const QImage &image);
    // The worker's message: {"data": RGBA bytes, "width": int, "height": int}; nothing when the
    // bytes do not match the size.
    static std::optional<MyCoverPalette_c> fromMessage(const QVariantMap &message);
};
