#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QQuickImageProvider>

#include <optional>

// The textures of MyBoxDecoration, as "image://myshadow/<id>": a box's shadows, fill and border
// drawn into one image, in device pixels. The view lays the image out (MyBoxDecoration.qml); the id
// says everything that is drawn, so this provider holds no layout rules of its own.
//
//   <l>,<t>,<r>,<b>/<W>x<H>/<shape>,<R>/<fill>/<bw>,<border>/<shadows>[/<Wb>x<Hb>@<cx>,<cy>]
//
//   l t r b      transparent room left of, above, right of and below the box
//   W H          the box; the image is (l + W + r) × (t + H + b) with the box at (l, t)
//   shape R      "r" a rectangle with corner radius R, "c" a circle of diameter min(W, H)
//   fill         aarrggbb, or "-" for none
//   bw border    border width drawn inside the box's edge and its aarrggbb, or "0,-"
//   shadows      "-" or dx,dy,blur,spread,aarrggbb items joined by "_", painted in that order under
//                the fill: the box's shape moved by (dx, dy), grown by spread, then blurred with
//                σ = blur × 0.57735 + 0.5 (MyBoxShadow_c::blurSigma) out to ceil(3σ)
//   Wb Hb cx cy  optional: draw the box at Wb × Hb, then widen it to W × H by repeating its column
//                cx and row cy (box coordinates). Far from the corners every column (and row) of a
//                box is the same, so this gives the same image as drawing it at W × H, for the
//                price of a copy; the Wb × Hb image is cached under its own id.
//
// Every number is a whole number of device pixels. Rendered images stay in an LRU cache (by id, up
// to `cacheBytes`), so a texture the engine's own cache dropped is not drawn again. With a disk
// folder (setDiskFolder) they are kept there too, so a later start reads them instead of drawing
// them: each file is named by a hash of its id and holds the id and the drawing's version
// (`diskVersion`), so a file of another id or of an older drawing is never taken; the folder keeps
// the newest `diskFiles` files. Safe to call from the engine's image loading threads.
class MyShadowImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *providerId = "myshadow";
    static constexpr qsizetype cacheBytes = 24 * 1024 * 1024;
    // Raise it whenever the drawing changes: files of an older drawing are then drawn again.
    static constexpr quint32 diskVersion = 1;
    static constexpr int diskFiles = 200;
    static constexpr qsizetype diskImageBytes = 4 * 1024 * 1024;
    // The program's folder of them, below its cache folder (as MyImageLoader::diskCacheDirName).
    static inline const QString diskDirName = QStringLiteral("/lorimel/boxImage");

    struct Shadow {
        int dx = 0;
        int dy = 0;
        int blur = 0;
        int spread = 0;
        QColor color;
    };
    // What an id asks for.
    struct BoxKey {
        int left = 0, top = 0, right = 0, bottom = 0;
        int width = 0, height = 0;
        bool circle = false;
        int radius = 0;
        std::optional<QColor> fill;
        int borderWidth = 0;
        QColor borderColor;
        QList<Shadow> shadows;
        // The widening, when the id has one.
        int baseWidth = 0, baseHeight = 0, columnX = -1, rowY = -1;

        static std::optional<BoxKey> fromId(const QString &id);
        // The id of the same box drawn at its base size (without widening).
        QString baseId() const;
    };

    MyShadowImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The image of an id (device pixels), or a null image for an id that does not read. Draws
    // everything again (no cache): a widened id draws its base first.
    static QImage render(const QString &id);
    // The reach of a blur beyond the shape it blurs, ceil(3σ) (device pixels).
    static int margin(int blur);
    // How many images this provider has drawn (each id once while it stays cached).
    int renderCount() const;

    // The folder drawn images of up to `diskImageBytes` are kept in across starts; empty keeps
    // them in memory only. Files are written on a worker thread.
    void setDiskFolder(const QString &folder);
    // The file of an id in a disk folder, and its contents: the image, or a null image when the
    // file is missing, damaged, of another id or of another drawing version.
    static QString diskFile(const QString &folder, const QString &id);
    static QImage readDiskImage(const QString &file, const QString &id);
    static bool writeDiskImage(const QString &file, const QString &id, const QImage &image);

private:
    QImage cachedOrRendered(const QString &id);
    QString diskFolder() const;
    void keepOnDisk(const QString &folder, const QString &id, const QImage &image);

    mutable QMutex m_mutex;
    QCache<QString, QImage> m_cache;
    int m_renders = 0;
    QString m_diskFolder;
};
