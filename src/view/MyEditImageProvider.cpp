#include "MyEditImageProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace {

QMutex &lock()
{
    static QMutex m;
    return m;
}

// Read on the scene graph's loader threads too, hence the mutex.
QHash<QString, QByteArray> &store()
{
    static QHash<QString, QByteArray> s;
    return s;
}

int &counter()
{
    static int n = 0;
    return n;
}

} // namespace

QUrl MyEditImageProvider::put(const QByteArray &bytes)
{
    QMutexLocker locked(&lock());
    // Numbers are not reused, so a new picture cannot be mistaken for an earlier one in QML's
    // image cache.
    const QString key = QString::number(++counter());
    store().insert(key, bytes);
    return QUrl(QStringLiteral("image://%1/%2").arg(QString::fromLatin1(name), key));
}

void MyEditImageProvider::remove(const QUrl &url)
{
    QMutexLocker locked(&lock());
    store().remove(url.path().mid(1));
}

QByteArray MyEditImageProvider::bytes(const QString &key)
{
    QMutexLocker locked(&lock());
    return store().value(key);
}

QImage MyEditImageProvider::decode(const QByteArray &bytes, const QSize &bound)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (stored.isValid() && (bound.width() > 0 || bound.height() > 0)) {
        // Both size() and setScaledSize() refer to the pixels before rotation, so the bound is
        // applied to the upright size and swapped back. Stored 4000x3000 with a quarter turn and a
        // width bound of 1000 is 3000x4000 upright, scales to 1000x1333 and is requested as
        // 1333x1000.
        const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        QSize upright = swaps ? stored.transposed() : stored;
        const QSize limit(bound.width() > 0 ? bound.width() : upright.width(),
                          bound.height() > 0 ? bound.height() : upright.height());
        if (upright.width() > limit.width() || upright.height() > limit.height()) {
            upright.scale(limit, Qt::KeepAspectRatio);
            reader.setScaledSize(swaps ? upright.transposed() : upright);
        }
    }
    return reader.read();
}

QImage MyEditImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QImage image = decode(bytes(id), requestedSize);
    if (size)
        *size = image.size();
    return image;
}
