#include "MyImageLoader.h"

#include "MyWebdavClient_c.h"

#include "MyFileSafety.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyNetHeaders_c.h"
#include "MyNetLogMask.h"
#include "MyNetTransfer.h"
#include "MyTask.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyImageLoader"));
    return logger;
}

MyImageLoader *g_instance = nullptr;

// Reads a whole file on a worker; "" error on success.
std::pair<QByteArray, QString> readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read the file: ") + f.errorString()};
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("cannot read the file: ") + f.errorString()};
    return {bytes, {}};
}

struct Decoded {
    QImage image;
    QString error;
};

Decoded decode(const QByteArray &bytes, QSize requested)
{
    if (bytes.isEmpty())
        return {{}, QStringLiteral("an empty file")};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && requested.isValid() && !requested.isEmpty()) {
        QSize target = full.scaled(requested, Qt::KeepAspectRatioByExpanding);
        if (target.width() < full.width() && target.height() < full.height())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("not a picture: ") + reader.errorString()};
    return {MyImageLoader::scaledToCover(image, requested), {}};
}

QString hexArgb(const QColor &c) { return c.isValid() ? QString::number(c.rgba(), 16) : QString(); }

QString requestTarget(const QUrl &url)
{
    return QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
}

QString headerOf(const QList<std::pair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    return {};
}

// After requests that held this much together the heap is given back to the system once they
// have all ended (see releaseHeap).
constexpr qint64 kTrimAfterBytes = 8 * 1024 * 1024;

// Gives the heap's free pages back to the system. glibc keeps memory freed after a large
// transient: once a block of many MB (an answer's pieces, a reply's buffer) is freed, its mmap
// threshold rises to that size, later blocks of that size come from the heap, and the heap is
// trimmed only past a threshold risen with it; freed, they stay resident. After five covers of a
// host that answers without end, 5 to 50 MB stayed so, free in the heap (the same in use as after
// normal covers).
void releaseHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

QString requestKey(const QString &connection, const QString &address, const MyHeaderMap &headers)
{
    QString key = connection + u'\n' + address;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        key += u'\n' + it.key() + u':' + it.value();
    return key;
}

} // namespace

// The loads waiting for a request hold a share of it; so does the request's own coroutine until
// the answer is in.
struct MyImageLoader::Request {
    std::shared_ptr<MyCancelToken_c> cancel = std::make_shared<MyCancelToken_c>();
    MyCancelToken_c ended;   // "cancelled" once `result` is set
    std::optional<Fetched> result;
    int waiters = 0;
    qint64 held = 0;         // bytes of the answer arrived so far
    bool refused = false;    // dropped for the shared limit
};

// ---- MyImageWebdavClient_c

MyImageWebdavClient_c MyImageWebdavClient_c::of(QString baseUrl, MyWebdavAuthPtr auth, QString trustedCertPem)
{
    MyImageWebdavClient_c c;
    c.baseUrl = std::move(baseUrl);
    c.trustedCertPem = std::move(trustedCertPem);
    if (!auth)
        return c;
    c.authorization = [auth](const QString &method, const QString &target) {
        return auth->isSettled() ? auth->forTarget(method.toLatin1(), target) : QString();
    };
    c.challenge = [auth](const QUrl &from, const QString &challenge) { return auth->answerChallenge(from, {challenge.toLatin1()}); };
    return c;
}

MyImageWebdavClient_c MyImageWebdavClient_c::basic(QString baseUrl, const QString &user, const QString &password)
{
    MyImageWebdavClient_c c;
    c.baseUrl = std::move(baseUrl);
    const QString value = MyNetHeaders_c::basicAuthorization(user, password);
    c.authorization = [value](const QString &, const QString &) { return value; };
    c.challenge = [](const QUrl &, const QString &) { return false; };
    return c;
}

MyImageWebdavClient_c MyImageWebdavClient_c::digest(QString baseUrl, QString user, QString password)
{
    MyImageWebdavClient_c c;
    c.baseUrl = std::move(baseUrl);
    auto auth = std::make_shared<MyDigestAuth_c>(std::move(user), std::move(password));
    c.authorization = [auth](const QString &method, const QString &target) {
        return auth->hasChallenge() ? auth->authorization(method, target) : QString();
    };
    const QUrl origin(c.baseUrl);
    c.challenge = [auth, origin](const QUrl &from, const QString &challenge) {
        return mySameOrigin(origin, from) && auth->setChallenge(challenge);
    };
    return c;
}

// ---- MyImageLoader

MyImageLoader::MyImageLoader(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_trim(new QTimer(this))
{
    m_memory.setMaxCost(defaultMemoryBytes);
    // A second after the last request ended: the replies and the network thread's buffers have
    // been let go by then.
    m_trim->setSingleShot(true);
    m_trim->setInterval(1000);
    connect(m_trim, &QTimer::timeout, this, [this] {
        if (m_requests.isEmpty())
            releaseHeap();
        else
            m_mostSinceIdle = std::max(m_mostSinceIdle, kTrimAfterBytes);   // once these have ended
    });
}

MyImageLoader::~MyImageLoader()
{
    if (g_instance == this)
        g_instance = nullptr;
}

MyImageLoader *MyImageLoader::instance()
{
    if (!g_instance) {
        g_instance = new MyImageLoader(QCoreApplication::instance());
        myDeleteBeforeAppEnds(g_instance);
    }
    return g_instance;
}

QImage MyImageLoader::scaledToCover(const QImage &image, QSize requested)
{
    if (!requested.isValid() || requested.isEmpty() || image.isNull())
        return image;
    const QSize target = image.size().scaled(requested, Qt::KeepAspectRatioByExpanding);
    if (target.width() >= image.width() || target.height() >= image.height())
        return image;
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A picture a painter drew on keeps that painter's raster engine (with its clip) for as long as
// it lives, about as much again as a small cover: what goes to the memory cache is a copy
// without it.
namespace {
QImage droppingPainter(const QImage &painted)
{
    return painted.copy();
}
} // namespace

QImage MyImageLoader::dimmed(QImage image, const QColor &dim)
{
    if (!dim.isValid() || image.isNull())
        return image;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(image.rect(), dim);
    p.end();
    return droppingPainter(image);
}

QString MyImageLoader::diskFileOf(const QString &address) const
{
    const QString folder = m_env.diskCacheFolder ? m_env.diskCacheFolder() : QString();
    if (folder.isEmpty())
        return {};
    return folder + u'/'
           + QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString MyImageLoader::memoryKey(const MyImagePlan_c &plan, const QString &fileState, QSize requested, const QColor &dim,
                                 const MyImageClip_c &clip) const
{
    return plan.address + u'\n' + fileState + u'\n' + QString::number(requested.width()) + u'x'
           + QString::number(requested.height()) + u'\n' + hexArgb(dim) + u'\n' + clip.toText();
}

QString MyImageClip_c::toText() const
{
    if (isNone())
        return QStringLiteral("-");
    const QString size = QString::number(box.width()) + u'x' + QString::number(box.height());
    return circle ? u'c' + size : u'r' + QString::number(radius) + u':' + size;
}

MyImageClip_c MyImageClip_c::fromText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(?:c|r([0-9.]+):)([0-9.]+)x([0-9.]+)$"));
    const QRegularExpressionMatch m = form.match(text);
    MyImageClip_c clip;
    if (!m.hasMatch())
        return clip;
    clip.circle = text.startsWith(u'c');
    clip.radius = m.captured(1).toDouble();
    clip.box = QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble());
    return clip;
}

QImage MyImageLoader::clipped(QImage image, const MyImageClip_c &clip)
{
    if (clip.isNone() || image.isNull())
        return image;
    // Crop the middle to the box's aspect.
    const double boxAspect = clip.box.width() / clip.box.height();
    QRect keep = image.rect();
    if (double(image.width()) / image.height() > boxAspect)
        keep.setWidth(qMax(1, qRound(image.height() * boxAspect)));
    else
        keep.setHeight(qMax(1, qRound(image.width() / boxAspect)));
    keep.moveCenter(image.rect().center());
    QImage out(keep.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (clip.circle) {
        const double d = qMin(out.width(), out.height());
        shape.addEllipse(QRectF((out.width() - d) / 2, (out.height() - d) / 2, d, d));
    } else {
        const double r = clip.radius * out.width() / clip.box.width();
        shape.addRoundedRect(QRectF(out.rect()), r, r);
    }
    p.setClipPath(shape);
    p.drawImage(QPoint(0, 0), image, keep);
    p.end();
    return droppingPainter(out);
}

void MyImageLoader::evict(const QString &addressIn)
{
    const QString address = m_webdavAddresses.value(addressIn, addressIn);
    const QString prefix = address + u'\n';
    const QList<QString> keys = m_memory.keys();
    for (const QString &key : keys)
        if (key.startsWith(prefix))
            m_memory.remove(key);
}

QCoro::Task<> MyImageLoader::clearDisk()
{
    m_memory.clear();
    const QString folder = m_env.diskCacheFolder ? m_env.diskCacheFolder() : QString();
    if (folder.isEmpty())
        co_return;
    const QString parent = QFileInfo(folder).absolutePath();
    QFuture<QString> deleting = QtConcurrent::run([parent, folder] { return myDeleteInside(parent, folder); });
    const QString error = co_await deleting;
    if (!error.isEmpty())
        mylog().warning(MyLogItem(QStringLiteral("网络图片缓存清理失败"), QStringList{error}));
}

void MyImageLoader::writeDisk(const QString &address, const QByteArray &bytes)
{
    const QString file = diskFileOf(address);
    if (file.isEmpty())
        return;
    // Not waited for: the picture shows at once; the file appears whole or not at all.
    (void)QtConcurrent::run([file, bytes] {
        try {
            MyFileReplace_c replace(file);
            replace.write(bytes);
            replace.commit(bytes.size());
        } catch (const std::exception &e) {
            mylog().warning(MyLogItem(QStringLiteral("网络图片缓存写入失败"), QStringList{QString::fromUtf8(e.what())}));
        }
    });
}

void MyImageLoader::logFailure(const QString &address, const QString &error) const
{
    const QUrl url(address);
    const QString shown = url.scheme().startsWith(QLatin1String("http")) ? MyNetLogMask::url(url) : address;
    mylog().warning(MyLogItem(QStringLiteral("图片加载失败"), QStringList{shown, error}));
}

QCoro::Task<MyImageLoader::Fetched> MyImageLoader::fetchNetwork(Prepared prepared, std::shared_ptr<MyCancelToken_c> cancel,
                                                                 bool skipDisk)
{
    Fetched out;
    const QString address = QUrl(prepared.plan.address).toString(QUrl::FullyEncoded);

    // The disk cache first; its file is read by the decoding worker.
    const QString diskFile = diskFileOf(address);
    if (!skipDisk && !diskFile.isEmpty() && QFileInfo::exists(diskFile)) {
        out.path = diskFile;
        out.fromDisk = true;
        co_return out;
    }

    // The request under way for this picture, or a new one.
    const QString key = requestKey(prepared.connection, address, prepared.plan.headers);
    std::shared_ptr<Request> request = m_requests.value(key);
    if (!request) {
        request = std::make_shared<Request>();
        m_requests.insert(key, request);
        myDetach(runRequest(key, request, std::move(prepared)), QStringLiteral("load a picture"), mylog());
    }
    ++request->waiters;
    if (!request->result && !(cancel && cancel->isCancelled())) {
        MyCancelToken_c wake;
        QObject::connect(&request->ended, &MyCancelToken_c::cancelled, &wake, &MyCancelToken_c::cancel);
        if (cancel)
            QObject::connect(cancel.get(), &MyCancelToken_c::cancelled, &wake, &MyCancelToken_c::cancel);
        co_await qCoro(&wake, &MyCancelToken_c::cancelled);
    }
    --request->waiters;
    if (request->result) {
        out = *request->result;   // a copy: co_return moves from what it is given
        co_return out;
    }
    // This load was cancelled first. The last one to go lets the request go, unless a load takes
    // it over meanwhile.
    if (request->waiters == 0) {
        const std::weak_ptr<Request> orphan = request;
        QTimer::singleShot(orphanGrace, request->cancel.get(), [orphan] {
            if (const std::shared_ptr<Request> r = orphan.lock(); r && r->waiters == 0 && !r->result)
                r->cancel->cancel();
        });
    }
    out.empty = true;
    co_return out;
}

QCoro::Task<> MyImageLoader::runRequest(QString key, std::shared_ptr<Request> request, Prepared prepared)
{
    Fetched out;
    const QUrl url(prepared.plan.address);
    const std::optional<MyImageWebdavClient_c> &client = prepared.client;

    // One time limit for the whole request, redirects and a second attempt included.
    auto limit = std::make_shared<MyCancelToken_c>();
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, limit.get(), [&timedOut, limit] {
        timedOut = true;
        limit->cancel();
    });
    QObject::connect(request->cancel.get(), &MyCancelToken_c::cancelled, limit.get(), &MyCancelToken_c::cancel);
    timer.start(m_timeout);

    const bool credentialed = client && mySameOrigin(QUrl(client->baseUrl), url);
    QPointer<MyImageLoader> self(this);
    for (int attempt = 0; attempt < 2; ++attempt) {
        MyNetRequest_c rq;
        rq.url = url;
        rq.headers = prepared.plan.headers;
        rq.responseType = MyRespType_e::Bytes;
        rq.bodyLimit = pictureLimit;
        rq.istip = false;
        rq.cancelToken = limit;
        rq.options.connectTimeout = rq.options.sendTimeout = rq.options.receiveTimeout = m_timeout;
        rq.onHeld = [self, request](qint64 held) {
            if (self)
                self->holdBytes(*request, held);
        };
        if (credentialed)
            rq.trustedCertPem = client->trustedCertPem;
        if (credentialed && client->authorization) {
            // Each hop asks anew: a redirect within the server gets its own answer, one to
            // another origin none.
            const QUrl origin(client->baseUrl);
            rq.authorize = [origin, authorization = client->authorization](const QByteArray &method, const QUrl &hop) {
                return mySameOrigin(origin, hop) ? authorization(QString::fromLatin1(method), requestTarget(hop)) : QString();
            };
        }
        // A connection with a trusted certificate of its own uses that certificate's manager: its
        // accepted TLS connections are never shared with requests that do not trust it.
        QNetworkAccessManager *nam = credentialed && !client->trustedCertPem.trimmed().isEmpty()
                                         ? MyWebdavClient_c::networkManager(client->trustedCertPem)
                                         : m_nam;
        MyNetOutcome_c outcome = co_await myNetTransfer(nam, std::move(rq));
        if (!self)
            break;
        if (outcome.resp) {
            out.bytes = std::move(outcome.resp->body);
            out.unsaved = std::make_shared<bool>(true);
            break;
        }
        const MyNetError_c &error = *outcome.error;
        if (error.status() == 401 && attempt == 0 && credentialed && client->challenge) {
            const QString challenge = headerOf(outcome.errorHeaders, "WWW-Authenticate");
            if (!challenge.isEmpty() && client->challenge(outcome.errorUrl, challenge))
                continue;
        }
        if (timedOut)
            out.error = QStringLiteral("time-out after %1 ms").arg(m_timeout.count());
        else if (request->refused && error.kind() == MyNetErrorKind_e::Cancelled)
            out.error = QStringLiteral("the pictures loading together are larger than %1 MiB, the most read into memory for "
                                       "pictures at once")
                            .arg(sharedLimit / (1024 * 1024));
        else if (error.kind() == MyNetErrorKind_e::Cancelled || error.kind() == MyNetErrorKind_e::NoService)
            out.empty = true;   // nothing went wrong: nothing to show, nothing to log
        else
            out.error = QString::fromUtf8(error.what());
        break;
    }
    if (self) {
        if (m_requests.value(key) == request)
            m_requests.remove(key);
        requestEnded(*request);
    }
    request->result = std::move(out);
    request->ended.cancel();
}

void MyImageLoader::holdBytes(Request &request, qint64 held)
{
    if (request.refused || request.result)
        return;
    m_requestBytes += held - request.held;
    request.held = held;
    // Past the shared limit the request holding the most is dropped, and what it held counts no
    // more. Cancelled from the event loop: this may be a handler of that very answer.
    while (m_requestBytes > sharedLimit) {
        Request *largest = nullptr;
        for (const std::shared_ptr<Request> &r : std::as_const(m_requests))
            if (!r->refused && r->held > 0 && (!largest || r->held > largest->held))
                largest = r.get();
        if (!largest)
            break;
        largest->refused = true;
        m_requestBytes -= largest->held;
        largest->held = 0;
        QMetaObject::invokeMethod(largest->cancel.get(), &MyCancelToken_c::cancel, Qt::QueuedConnection);
    }
    m_mostRequestBytes = std::max(m_mostRequestBytes, m_requestBytes);
    m_mostSinceIdle = std::max(m_mostSinceIdle, m_requestBytes);
}

void MyImageLoader::requestEnded(Request &request)
{
    m_requestBytes -= request.held;
    request.held = 0;
    if (!m_requests.isEmpty() || m_mostSinceIdle < kTrimAfterBytes)
        return;
    m_mostSinceIdle = 0;
    m_trim->start();
}

QCoro::Task<MyImageLoader::Prepared> MyImageLoader::prepare(MyImagePlan_c plan)
{
    Prepared out;
    if (plan.route != MyImageRoute_e::Webdav) {
        out.plan = std::move(plan);
        co_return out;
    }
    // A WebDAV reference becomes a network address through its connection; none, nothing.
    if (!m_env.webdavClient)
        co_return out;
    const WebdavSrc_c inner = WebdavSrc_c::fromString(plan.address);
    std::optional<MyImageWebdavClient_c> client = co_await m_env.webdavClient(inner);
    if (!client)
        co_return out;
    const QUrl url(myWebdavImageAddress(client->baseUrl, inner.info.path));
    if (!url.isValid() || !url.scheme().startsWith(QLatin1String("http")))
        co_return out;
    out.plan = {MyImageRoute_e::Network, url.toString(QUrl::FullyEncoded), {}};
    out.client = std::move(client);
    out.connection = inner.src;
    m_webdavAddresses.insert(plan.address, out.plan.address);
    co_return out;
}

QCoro::Task<MyImageLoader::Fetched> MyImageLoader::fetch(Prepared prepared, std::shared_ptr<MyCancelToken_c> cancel,
                                                          bool skipDisk)
{
    Fetched out;
    switch (prepared.plan.route) {
    case MyImageRoute_e::Network: {
        Fetched fetched = co_await fetchNetwork(std::move(prepared), cancel, skipDisk);
        co_return fetched;
    }
    case MyImageRoute_e::File:
    case MyImageRoute_e::Asset:
        out.path = prepared.plan.address;
        co_return out;
    case MyImageRoute_e::None:
    case MyImageRoute_e::Webdav:
        break;
    }
    out.empty = true;
    co_return out;
}

QCoro::Task<MyImageResult_c> MyImageLoader::load(MyImagePlan_c planIn, QSize requested, QColor dim,
                                                 std::shared_ptr<MyCancelToken_c> cancel, MyImageClip_c clip)
{
    MyImageResult_c result;
    QPointer<MyImageLoader> self(this);
    ++m_pending;
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_pending;
    });
    const Prepared prepared = co_await prepare(std::move(planIn));
    const MyImagePlan_c &plan = prepared.plan;
    if (!self || plan.route == MyImageRoute_e::None) {
        result.empty = true;
        co_return result;
    }

    QString fileState;
    if (plan.route == MyImageRoute_e::File) {
        const QFileInfo info(plan.address);
        if (!info.isFile()) {
            result.error = QStringLiteral("no such file");
            logFailure(plan.address, result.error);
            co_return result;
        }
        fileState = QString::number(info.size()) + u'@' + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    const QString key = memoryKey(plan, fileState, requested, dim, clip);
    if (const QImage *hit = m_memory.object(key)) {
        result.image = *hit;
        co_return result;
    }

    Fetched fetched;
    Decoded decoded;
    // A disk cache file that does not decode is dropped and the picture fetched again.
    for (bool skipDisk : {false, true}) {
        fetched = co_await fetch(prepared, cancel, skipDisk);
        if (!self || fetched.empty || (cancel && cancel->isCancelled())) {
            result.empty = true;
            co_return result;
        }
        if (!fetched.error.isEmpty()) {
            result.error = fetched.error;
            logFailure(plan.address, result.error);
            co_return result;
        }
        // One worker reads (when it is a file) and decodes. Named futures: a temporary in a
        // co_await expression is destroyed twice by GCC 12.
        QFuture<Decoded> decoding = QtConcurrent::run([bytes = fetched.bytes, path = fetched.path, requested, dim, clip] {
            Decoded d;
            if (!path.isEmpty()) {
                const auto [read, error] = readWhole(path);
                if (!error.isEmpty())
                    return Decoded{{}, error};
                d = decode(read, requested);
            } else {
                d = decode(bytes, requested);
            }
            d.image = dimmed(clipped(std::move(d.image), clip), dim);
            return d;
        });
        decoded = co_await decoding;
        if (!self) {
            result.empty = true;
            co_return result;
        }
        if (decoded.error.isEmpty() || !fetched.fromDisk)
            break;
        mylog().warning(MyLogItem(QStringLiteral("网络图片缓存文件损坏"), QStringList{fetched.path, decoded.error}));
        QFile::remove(fetched.path);
    }
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        logFailure(plan.address, result.error);
        co_return result;
    }
    if (fetched.unsaved && std::exchange(*fetched.unsaved, false))
        writeDisk(plan.address, fetched.bytes);
    m_memory.insert(key, new QImage(decoded.image), qMax<qsizetype>(1, decoded.image.sizeInBytes()));
    result.image = std::move(decoded.image);
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> MyImageLoader::loadBytes(MyImagePlan_c plan, std::shared_ptr<MyCancelToken_c> cancel)
{
    QPointer<MyImageLoader> self(this);
    const Prepared prepared = co_await prepare(std::move(plan));
    if (!self)
        co_return std::nullopt;
    const Fetched fetched = co_await fetch(prepared, cancel);
    if (!self || fetched.empty)
        co_return std::nullopt;
    QString error = fetched.error;
    QByteArray bytes = fetched.bytes;
    if (error.isEmpty() && !fetched.path.isEmpty()) {
        QFuture<std::pair<QByteArray, QString>> reading = QtConcurrent::run(readWhole, fetched.path);
        std::tie(bytes, error) = co_await reading;
    }
    if (!error.isEmpty()) {
        logFailure(prepared.plan.address, error);
        co_return std::nullopt;
    }
    co_return bytes;
}
