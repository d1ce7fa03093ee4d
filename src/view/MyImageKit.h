#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The image view's helpers for QML (singleton "MyImageKit"): the provider addresses of pictures
// and svg icons, the kinds of picture references and the memory cache.
class MyImageKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The kinds of picture references, in stored order (MySrcType_e).
    enum Kind { Bili, UrlLink, Webdav, MyLink, MyId, MyCos, Local, LocalCache, LocalCacheId, Asset, Undefined };
    Q_ENUM(Kind)

    explicit MyImageKit(QObject *parent = nullptr) : QObject(parent) {}

    // The text form of a reference of that kind and value.
    Q_INVOKABLE QString sourceText(int kind, const QString &value) const;
    // The kind of a reference's text form.
    Q_INVOKABLE int kindOf(const QString &srcText) const;
    Q_INVOKABLE bool isEmpty(const QString &srcText) const;
    // Whether the reference has a loader (autoKind standing in for Undefined). WebDAV references
    // always have one: their connection is looked up when loading.
    Q_INVOKABLE bool hasLoader(const QString &srcText, int autoKind = Undefined) const;
    // "image://myimg/…" for the reference, "" without a loader. dim: the night dimming colour
    // (transparent: none); circle, radius, boxWidth, boxHeight: the frame's shape the picture is cut
    // to (none for no circle and radius 0).
    Q_INVOKABLE QString providerUrl(const QString &srcText, int autoKind = Undefined, const QColor &dim = QColor(),
                                    bool circle = false, double radius = 0, double boxWidth = 0, double boxHeight = 0) const;
    // The fallback picture, as an asset name ("images/gravatar.png") and as a plain address.
    Q_PROPERTY(QString fallbackAsset READ fallbackAssetName CONSTANT)
    QString fallbackAssetName() const { return fallbackAsset; }
    Q_INVOKABLE QString fallbackUrl() const;
    // Drops the reference's decoded pictures from the memory cache.
    Q_INVOKABLE void evict(const QString &srcText, int autoKind = Undefined) const;

    // "image://mysvg/…" of the tinted icon "svg/<name>.svg".
    Q_INVOKABLE QString svgUrl(const QString &name, const QColor &tint) const;
    // "image://mysvg/…" of the picture "svg/img/<name>.svg", dimmed unless dim is transparent.
    Q_INVOKABLE QString svgImageUrl(const QString &name, const QColor &dim = QColor()) const;

    static inline const QString fallbackAsset = QStringLiteral("images/gravatar.png");
};
