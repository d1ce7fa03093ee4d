#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>

// The pictures the image crop page edits, by key ("image://tesselo-edit/<key>"): the page puts
// the full-size encoded bytes here and the editor shows them through this provider, upright and
// scaled down to the size it asks for (the crop is then scaled back to the full size).
class MyEditImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *name = "tesselo-edit";

    MyEditImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Keeps `bytes` under a new key; the address the editor loads.
    static QUrl put(const QByteArray &bytes);
    static void remove(const QUrl &url);
    static QByteArray bytes(const QString &key);

    // The decoded picture, upright, no larger than `bound` (either side may be 0 or less: free).
    static QImage decode(const QByteArray &bytes, const QSize &bound);
};
