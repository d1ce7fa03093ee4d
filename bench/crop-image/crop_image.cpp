// Benchmark crop-image: the image crop page's confirm on a 4000 × 3000 photo (MyImageCrop_c:
// decode, orientation, crop of the frame 5% inside the edges, JPEG encode) against Qt decoding the
// same JPEG and encoding the whole picture again (the floor). Median of several rounds, in ms.
#include "MyImageCrop.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int rounds = 7;

// A photo-like picture: smooth gradients with noise, so the encoders do real work.
QByteArray makePhoto()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng() % 24);
            line[x] = qRgb((x / 16 + n) & 0xff, (y / 12 + n) & 0xff, ((x + y) / 28 + n) & 0xff);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    writer.write(image);
    return out;
}

double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QByteArray photo = makePhoto();
    const MyCropEdit_c edit{.rect = QRectF(QPointF(200, 150), QPointF(3800, 2850))};
    qint64 sink = 0;

    const double ours = medianMs([&] {
        const auto result = MyImageCrop_c::cropNow(photo, edit);
        sink += result ? result->bytes.size() : -1;
    });
    const double floor = medianMs([&] {
        QByteArray copy = photo;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        const QImage image = reader.read();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpg").write(image);
        sink += out.size();
    });
    if (sink <= 0)
        return 1;
    std::printf("bench crop-image: %.1f ms; baseline qt-decode-encode: %.1f ms; ratio %.2f\n", ours, floor, ours / floor);
    return 0;
}
