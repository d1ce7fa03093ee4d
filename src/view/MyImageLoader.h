#pragma once

#include "MyImagePlan.h"
#include "MyWebdavAuth_c.h"

#include <QCache>
#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;
class MyCancelToken_c;

// A WebDAV connection as the image loader uses it: its base address and its credentials. The
// WebDAV store gives one per connection (Basic, or Digest answered through MyDigestAuth_c).
struct MyImageWebdavClient_c {
    QString baseUrl;
    // The "authorization" value of a request (method and request target as sent, e.g.
    // "/dav/a%20b.jpg"); "" sends none.
    std::function<QString(const QString &method, const QString &target)> authorization;
    // The "WWW-Authenticate" challenge of a 401 from the address `from`; true when a new
    // attempt can succeed (Digest).
    std::function<bool(const QUrl &from, const QString &challenge)> challenge;

    // The PEM text of a certificate the connection trusts (MyNetRequest_c::trustedCertPem),
    // applied to requests to its own server.
    QString trustedCertPem;

    // A connection's client: its credentials and settled scheme (MyWebdavAuth_c), shared with
    // its other requests; the "authorization" goes only to the connection's origin.
    static MyImageWebdavClient_c of(QString baseUrl, MyWebdavAuthPtr auth, QString trustedCertPem);
    // Basic credentials, sent with every request to the connection's own server.
    static MyImageWebdavClient_c basic(QString baseUrl, const QString &user, const QString &password);
    // Digest credentials: the first request goes out without them and the server's challenge
    // is answered.
    static MyImageWebdavClient_c digest(QString baseUrl, QString user, QString password);
};

// The shape a picture is cut to for its box, so that a rounded or circular frame needs no clipping
// layer: the picture is cropped to the box's aspect (centred, as a covering fit shows it) and
// everything outside the rounded rectangle or the inscribed circle becomes transparent. Lengths
// are the box's, in logical pixels.
struct MyImageClip_c {
    bool circle = false;
    double radius = 0;
    QSizeF box;

    bool isNone() const { return (!circle && radius <= 0) || box.isEmpty(); }
    // "-", "c<w>x<h>" or "r<radius>:<w>x<h>".
    QString toText() const;
    static MyImageClip_c fromText(const QString &text);
    bool operator==(const MyImageClip_c &) const = default;
};

// What a load gives: the picture, or an empty box (a WebDAV reference without a connection, a
// cancelled load), or the error that stopped it.
struct MyImageResult_c {
    QImage image;
    QString error;       // not empty: the view shows its error view
    bool empty = false;  // nothing to show and nothing went wrong

    bool ok() const { return error.isEmpty() && !empty; }
};

// The image view's loader: one QNetworkAccessManager for every picture, a memory cache of
// decoded pictures and a disk cache of the fetched bytes of network pictures.
//
// A load of a plan, in order: the memory cache (by address, file state, size and dimming); for
// network pictures the disk cache (by address); then the source itself — the file, the built-in
// resource, or the network with the plan's headers and a time limit for the whole request (17 s
// unless set otherwise). Pictures are decoded on a worker, scaled down to cover the size asked
// for, and kept in the memory cache; fetched bytes that decode are written to the disk cache
// (whole files only, never half-written).
//
// A network picture is fetched once however many loads wait for it (the views of a list, a view
// asking again while its box settles, each at its own size): the loads of one address, headers
// and connection share one request and each decodes the bytes at its own size. A load that is
// cancelled leaves the request to the others; once every load has gone the request goes on for
// orphanGrace (a view asking again at its settled size takes it over) and is then dropped. The
// pictures being fetched share one bound, sharedLimit, besides their own pictureLimit.
//
// A WebDAV picture asks the WebDAV hook for its connection: no connection, an empty box; the
// credentials go only to the connection's own scheme, host and port, so a path naming another
// server is fetched without them. Failures are logged with the address masked and give an error
// text; nothing is thrown.
class MyImageLoader : public QObject {
    Q_OBJECT

public:
    struct Env {
        // The folder of the disk cache of network pictures; unset or "": no disk cache.
        std::function<QString()> diskCacheFolder;
        // The connection of a WebDAV reference, without a reachability check; nothing when there
        // is no such connection. Unset: every WebDAV picture is an empty box.
        std::function<QCoro::Task<std::optional<MyImageWebdavClient_c>>(WebdavSrc_c)> webdavClient;
    };

    static constexpr std::chrono::milliseconds defaultTimeout{17000};
    // The most bytes of one picture read from the network; past it the load fails and its
    // connection is dropped. A cover is a few hundred KB as the service and Bilibili serve it,
    // and the largest art kept in audio files (lossless scans some 3000 pixels a side) stays
    // under 16 MiB. Pictures load side by side (six connections to a host), each holding at most
    // this and the reply's own buffer: hosts that answer without end cannot fill memory.
    static constexpr qint64 pictureLimit = 16LL * 1024 * 1024;
    // The most bytes the network pictures being fetched hold together (their answers as far as
    // they arrived). Past it the one holding the most is dropped, its loads failing as one past
    // pictureLimit does: an answer without end always holds the most. Three pictures at their
    // limit fit, and so do a host's six connections each bringing an 8 MiB scan; covers as the
    // service, Bilibili and WebDAV folders serve them (a few hundred KB to a few MB) stay far
    // below it.
    static constexpr qint64 sharedLimit = 48LL * 1024 * 1024;
    // How long a request goes on once its last load has gone.
    static constexpr std::chrono::milliseconds orphanGrace{250};
    // The disk cache below the cache base.
    static inline const QString diskCacheDirName = QStringLiteral("/lorimel/netImage");
    static constexpr qint64 defaultMemoryBytes = 128LL * 1024 * 1024;

    explicit MyImageLoader(QObject *parent = nullptr);
    ~MyImageLoader() override;

    // The program's loader (created on first use, on the GUI thread).
    static MyImageLoader *instance();

    void setEnv(Env env) { m_env = std::move(env); }
    Env &env() { return m_env; }
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }
    void setMemoryLimit(qint64 bytes) { m_memory.setMaxCost(bytes); }

    // Loads the plan's picture. requested: the size to cover (invalid: the picture's own);
    // dim: laid over the painted pixels (source-atop) when valid. Cancelling ends the load with
    // an empty result.
    // clip: the frame's shape (applied before the dimming).
    QCoro::Task<MyImageResult_c> load(MyImagePlan_c plan, QSize requested = {}, QColor dim = {},
                                      std::shared_ptr<MyCancelToken_c> cancel = nullptr, MyImageClip_c clip = {});
    // The undecoded bytes (the image editor needs them), through the same caches and sources.
    QCoro::Task<std::optional<QByteArray>> loadBytes(MyImagePlan_c plan, std::shared_ptr<MyCancelToken_c> cancel = nullptr);

    // Drops the decoded pictures of one address (every size and dimming) from memory.
    void evict(const QString &address);
    // Empties the memory cache.
    void clearMemory() { m_memory.clear(); }
    // Deletes the disk cache folder's files. Done when deleted.
    QCoro::Task<> clearDisk();
    int memoryCount() const { return int(m_memory.count()); }
    // Bytes of the decoded pictures held in memory.
    qint64 memoryBytes() const { return m_memory.totalCost(); }
    // Loads started and not yet ended.
    int pendingCount() const { return m_pending; }
    // Network requests under way (one per address however many loads wait for it).
    int requestCount() const { return int(m_requests.size()); }
    // Bytes the requests under way hold together, and the most they have held since the loader
    // was made (never past sharedLimit).
    qint64 requestBytes() const { return m_requestBytes; }
    qint64 mostRequestBytes() const { return m_mostRequestBytes; }

    // The disk cache file of a network address ("" without a disk cache).
    QString diskFileOf(const QString &address) const;

    // The picture scaled down (never up) to cover the size, aspect kept.
    static QImage scaledToCover(const QImage &image, QSize requested);
    // The colour laid over the painted pixels only (source-atop).
    static QImage dimmed(QImage image, const QColor &dim);
    // The picture cut to the clip's shape.
    static QImage clipped(QImage image, const MyImageClip_c &clip);

private:
    // What a source gave: bytes fetched from the network, or a file (of the disk cache, the
    // machine or the resources) that the decoding worker reads itself.
    struct Fetched {
        QByteArray bytes;
        QString path;
        QString error;
        bool empty = false;
        bool fromDisk = false;
        // Fetched from the network and not yet written to the disk cache: shared by the loads of
        // one request, so that the first that decodes the bytes writes them.
        std::shared_ptr<bool> unsaved;
    };
    // A plan ready to fetch: a WebDAV plan turned into a network plan with its connection (None
    // without one).
    struct Prepared {
        MyImagePlan_c plan;
        std::optional<MyImageWebdavClient_c> client;
        QString connection;   // the WebDAV connection's id ("" for other plans)
    };
    // One network request and the loads that wait for it.
    struct Request;
    QCoro::Task<Prepared> prepare(MyImagePlan_c plan);
    QCoro::Task<Fetched> fetch(Prepared prepared, std::shared_ptr<MyCancelToken_c> cancel, bool skipDisk = false);
    QCoro::Task<Fetched> fetchNetwork(Prepared prepared, std::shared_ptr<MyCancelToken_c> cancel, bool skipDisk);
    QCoro::Task<> runRequest(QString key, std::shared_ptr<Request> request, Prepared prepared);
    void holdBytes(Request &request, qint64 held);
    void requestEnded(Request &request);
    QString memoryKey(const MyImagePlan_c &plan, const QString &fileState, QSize requested, const QColor &dim,
                      const MyImageClip_c &clip) const;
    void writeDisk(const QString &address, const QByteArray &bytes);
    void logFailure(const QString &address, const QString &error) const;

    Env m_env;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    QNetworkAccessManager *m_nam;
    QCache<QString, QImage> m_memory;
    QHash<QString, QString> m_webdavAddresses;   // WebDAV reference text -> address it resolved to
    int m_pending = 0;
    QHash<QString, std::shared_ptr<Request>> m_requests;   // connection, address and headers -> request
    qint64 m_requestBytes = 0;
    qint64 m_mostRequestBytes = 0;
    qint64 m_mostSinceIdle = 0;   // the most held together since requests were last all ended
    QTimer *m_trim;
};
