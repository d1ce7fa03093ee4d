// Image cache benchmark: 300 covers of the disk cache loaded one after the other through the image
// loader (read and decoded on a worker, kept in its memory cache, which is emptied between
// rounds) against QImageReader decoding the same files one after the other and keeping the
// pictures as the views would. Best of five rounds each.
#include "MyImageLoader.h"

#include <QCoroTask>
#include <QDir>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int coverCount = 300;

QImage makeCover(int i)
{
    QImage image(500, 500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 500, 500);
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng{quint32(i)};
    for (int k = 0; k < 60; ++k) {
        p.setBrush(QColor::fromRgb(rng.generate() | 0xff000000));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(500), rng.bounded(500)), double(rng.bounded(10, 80)), double(rng.bounded(10, 80)));
    }
    return image;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    MyImageLoader loader;
    loader.env().diskCacheFolder = [&dir] { return dir.path() + QStringLiteral("/netImage"); };
    QDir().mkpath(dir.path() + QStringLiteral("/netImage"));

    // The covers lie in the disk cache under addresses that are never fetched (a closed port).
    QList<MyImagePlan_c> plans;
    QStringList files;
    for (int i = 0; i < coverCount; ++i) {
        const QString address = QStringLiteral("http://127.0.0.1:9/cover/%1.jpg").arg(i);
        const QString file = loader.diskFileOf(address);
        QImageWriter writer(file, "jpg");
        writer.setQuality(88);
        if (!writer.write(makeCover(i))) {
            std::fprintf(stderr, "image-cache: cannot write %s\n", qPrintable(file));
            return 1;
        }
        plans << MyImagePlan_c{MyImageRoute_e::Network, address, {}};
        files << file;
    }

    double loaderMs = 1e9, readerMs = 1e9;
    for (int round = 0; round < 5; ++round) {
        loader.clearMemory();
        const auto t0 = std::chrono::steady_clock::now();
        for (const MyImagePlan_c &plan : plans) {
            const MyImageResult_c r = QCoro::waitFor(loader.load(plan));
            if (!r.ok()) {
                std::fprintf(stderr, "image-cache: %s did not load: %s\n", qPrintable(plan.address), qPrintable(r.error));
                return 1;
            }
        }
        loaderMs = std::min(loaderMs, msSince(t0));

        QList<QImage> kept;
        kept.reserve(coverCount);
        const auto t1 = std::chrono::steady_clock::now();
        for (const QString &file : files) {
            QImageReader reader(file);
            reader.setAutoTransform(true);
            kept << reader.read();
            if (kept.constLast().isNull()) {
                std::fprintf(stderr, "image-cache: cannot decode %s\n", qPrintable(file));
                return 1;
            }
        }
        readerMs = std::min(readerMs, msSince(t1));
    }
    std::printf("bench image-cache: %.1f ms; baseline QImageReader decoding the same %d files: %.1f ms; ratio %.2f\n", loaderMs,
                coverCount, readerMs, loaderMs / readerMs);
    return 0;
}
