// Renders the program's icon, drawn as SVG, at build time:
//   tesselo_render_icon ICON.svg OUT_DIR
// writes OUT_DIR/hicolor/<n>x<n>/apps/tesselo.png for the sizes desktops look up, and
// OUT_DIR/app_icon.ico, the tray's icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Draws the vector image afresh at the wanted size, so small icons are not scaled down from a
// larger bitmap.
QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; whatever the SVG leaves unpainted must be transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

bool write(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "tesselo_render_icon: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

} // namespace

// Exits with 2 for wrong usage, 1 when the SVG or an output fails, 0 once everything is written.
int main(int argc, char *argv[])
{
    // Must precede QGuiApplication, which picks its platform plugin when constructed; offscreen
    // lets a build machine without a display run this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tesselo_render_icon ICON.svg OUT_DIR\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "tesselo_render_icon: %s is not a valid SVG\n", qPrintable(args[1]));
        return 1;
    }
    const QDir out(args[2]);
    for (const int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512}) {
        // The single arg fills both %1 places: 48 gives hicolor/48x48/apps.
        const QString folder = out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder) || !write(render(svg, size), folder + QStringLiteral("/tesselo.png"), "png"))
            return 1;
    }
    // The output folder exists by now, made by mkpath along with the size folders.
    return write(render(svg, 256), out.filePath(QStringLiteral("app_icon.ico")), "ico") ? 0 : 1;
}
