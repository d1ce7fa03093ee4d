/*
 * Serves pictures to the Qt Quick engine by packing a reference and its display options into an
 * image id and unpacking them again on request. idFor and parseId are a pair and must change
 * together. A request builds a plan from the id and hands it to a response object that loads on
 * the loader's thread. The image and error text are the state shared with the engine's thread, and
 * a mutex guards them.
 */
#include "MyImageProvider.h"

#include "MyImageLoader.h"
#include "MyNetTypes.h"

#include <QCoroTask>
#include <QMutex>
#include <QPointer>
#include <QQuickTextureFactory>

namespace {

// One request of the engine. Created on the engine's image thread, it moves to the loader's
// thread (the GUI thread) and loads there; the engine reads the picture from its thread after
// finished(), so the result is guarded. A cancelled request still ends with finished().
class MyImageResponse : public QQuickImageResponse {
public:
    MyImageResponse(MyImageLoader *loader, MyImagePlan_c plan, QSize requested, QColor dim, MyImageClip_c clip)
        : m_loader(loader)
        , m_plan(std::move(plan))
        , m_requested(requested)
        , m_dim(dim)
        , m_clip(clip)
    {
    }

    // Runs on the loader's thread, as does the queued body of cancel(), so m_token and m_cancelled
    // need no lock.
    void start()
    {
        m_token = std::make_shared<MyCancelToken_c>();
        // The engine waits for finished(), so even a request with no loader left has to end
        // through finish().
        if (m_cancelled || !m_loader) {
            finish({}, {});
            return;
        }
        QCoro::connect(m_loader->load(m_plan, m_requested, m_dim, m_token, m_clip), this, [this](const MyImageResult_c &r) {
            finish(r.image, r.error);
        });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_mutex);
        // An empty or failed load is given as one transparent pixel, so the engine still receives
        // a valid texture.
        if (m_image.isNull()) {
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return QQuickTextureFactory::textureFactoryForImage(blank);
        }
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_error;
    }

    void cancel() override
    {
        // From the engine's thread: the token lives on ours.
        QMetaObject::invokeMethod(this, [this] {
            // The flag stops a load that has not started; the token ends one under way, whose
            // callback then calls finish().
            m_cancelled = true;
            if (m_token)
                m_token->cancel();
        }, Qt::QueuedConnection);
    }

private:
    void finish(const QImage &image, const QString &error)
    {
        if (m_done)
            return;
        m_done = true;
        {
            // The lock is released before finished() is emitted: a slot called directly that asks
            // for the texture or the error would otherwise deadlock on this non-recursive mutex.
            QMutexLocker lock(&m_mutex);
            m_image = image;
            m_error = error;
        }
        emit finished();
    }

    QPointer<MyImageLoader> m_loader;
    MyImagePlan_c m_plan;
    QSize m_requested;
    QColor m_dim;
    MyImageClip_c m_clip;
    std::shared_ptr<MyCancelToken_c> m_token;
    bool m_cancelled = false;
    bool m_done = false;
    mutable QMutex m_mutex;
    QImage m_image;
    QString m_error;
};

} // namespace

MyImageProvider::MyImageProvider(MyImageLoader *loader)
    : m_loader(loader)
{
}

QQuickImageResponse *MyImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    MyImageLoader *loader = m_loader ? m_loader : MyImageLoader::instance();
    QString text;
    MySrcType_e autoKind = MySrcType_e::Undefined;
    QColor dim;
    MyImageClip_c clip;
    MyImagePlan_c plan;
    // An id that does not parse still gets a response, with the default plan of route None.
    if (parseId(id, &text, &autoKind, &dim, &clip))
        plan = myImagePlan(MySrcImage_c::fromMySrc(MySrc_c<MySrcInfo_c>::fromString(text)), autoKind);
    auto *response = new MyImageResponse(loader, std::move(plan), requestedSize, dim, clip);
    // The move must come before the queued call and be made from the thread that created the
    // object; start() is then delivered on the loader's thread.
    response->moveToThread(loader->thread());
    QMetaObject::invokeMethod(response, &MyImageResponse::start, Qt::QueuedConnection);
    return response;
}

QString MyImageProvider::idFor(const QString &srcText, MySrcType_e autoKind, const QColor &dim, const MyImageClip_c &clip)
{
    // Four parts joined by "/": kind, dimming as hex ARGB or "-", clip, and the reference in
    // URL-safe base64, whose alphabet has no "/" to upset the split. For "a.jpg" with
    // half-transparent black and no clip, the last three parts are "80000000/-/YS5qcGc".
    return QString::number(int(autoKind)) + u'/' + (dim.isValid() ? QString::number(dim.rgba(), 16) : QStringLiteral("-"))
           + u'/' + clip.toText() + u'/'
           + QString::fromLatin1(srcText.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool MyImageProvider::parseId(const QString &id, QString *srcText, MySrcType_e *autoKind, QColor *dim, MyImageClip_c *clip)
{
    const QStringList parts = id.split(u'/');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int kind = parts[0].toInt(&ok);
    // Relies on Bili being the lowest and Undefined the highest value of the enum; a kind added
    // outside that range would be refused here.
    if (!ok || kind < int(MySrcType_e::Bili) || kind > int(MySrcType_e::Undefined))
        return false;
    QColor colour;
    if (parts[1] != QLatin1String("-")) {
        const uint argb = parts[1].toUInt(&ok, 16);
        if (!ok)
            return false;
        colour = QColor::fromRgba(argb);
    }
    // Stray characters make the decoding fail instead of being skipped. The outputs are written
    // only after this last check, so a refused id leaves the caller's defaults untouched.
    const auto decoded = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *srcText = QString::fromUtf8(*decoded);
    *autoKind = MySrcType_e(kind);
    *dim = colour;
    *clip = MyImageClip_c::fromText(parts[2]);
    return true;
}
