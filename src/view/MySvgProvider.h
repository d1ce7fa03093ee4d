#pragma once

#include <QCache>
#include <QColor>
#include <QMutex>
#include <QQuickImageProvider>

// Svg icons of the kit ("image://mysvg/…"), drawn at the size the view asks for (aspect kept,
// fitted inside) and cached:
//   - a tinted icon: every painted pixel takes the tint colour (source-in);
//   - a picture: its own colours, with an optional dimming colour laid over its painted pixels
//     (source-atop).
// The id is "<tint or ->/<dim or ->/<resource path>", colours as AARRGGBB (see idFor); the
// resource path is that of the built-in asset (":/svg/name.svg" is "svg/name.svg"). A missing
// icon gives a null image (the view shows nothing).
class MySvgProvider : public QQuickImageProvider {
public:
    static constexpr QLatin1StringView name{"mysvg"};

    MySvgProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QString idFor(const QString &assetPath, const QColor &tint, const QColor &dim = {});
    // The drawing itself (no cache); a null image for a missing or broken file.
    static QImage render(const QString &assetPath, QSize requested, const QColor &tint, const QColor &dim);

private:
    QMutex m_mutex;
    QCache<QString, QImage> m_cache;
};
