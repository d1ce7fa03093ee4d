#pragma once

#include "MyImageLoader.h"
#include "MyImagePlan.h"

#include <QColor>
#include <QQuickAsyncImageProvider>

class MyImageLoader;

// The image view's provider ("image://myimg/…"): loads a picture reference through
// MyImageLoader. The id carries the reference's text form, the kind that stands in for
// Undefined and the night dimming colour (see idFor). A picture that cannot load ends in an
// error (the Image shows Image.Error); one with nothing to show (a WebDAV reference without a
// connection) is a transparent pixel. A view that goes away cancels its load (the loader drops
// the request once no load waits for it).
class MyImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr QLatin1StringView name{"myimg"};

    // loader: the loader to use; null: MyImageLoader::instance(), looked up on each request.
    explicit MyImageProvider(MyImageLoader *loader = nullptr);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // "<autoKind>/<dim as AARRGGBB or ->/<clip (MyImageClip_c::toText)>/<the reference's text
    // form in Base64url>".
    static QString idFor(const QString &srcText, MySrcType_e autoKind, const QColor &dim, const MyImageClip_c &clip = {});
    // The parts of an id; false for an id not made by idFor.
    static bool parseId(const QString &id, QString *srcText, MySrcType_e *autoKind, QColor *dim, MyImageClip_c *clip);

private:
    MyImageLoader *m_loader;
};
