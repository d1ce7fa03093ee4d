#include "MyNetTransfer.h"

#include "MyNetFileSink.h"
#include "MyNetLogMask.h"
#include "MyNetReadLimit.h"
#include "MyUrl_e.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace {

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

// The phases of one exchange; each has its own quiet-time limit.
enum class Phase { Connect, Send, Receive };

struct HopPlan {
    QByteArray method;
    QUrl url;
    MyHeaderMap headers;
    QByteArray body;
    std::shared_ptr<QIODevice> device;
    QString contentType;
    MyNetOptions_c options;
    std::shared_ptr<MyCancelToken_c> token;
    MyProgressFn onSend;
    MyProgressFn onReceive;
    std::shared_ptr<MyNetFileSink> sink;   // bodies of 2xx answers go here instead of into memory
    std::function<QString(const QByteArray &, const QUrl &)> authorize;
    QString trustedCertPem;
    qint64 bodyLimit = 0;                  // the most bytes of an answer kept in memory
    MyRespType_e responseType = MyRespType_e::Json;
    std::function<void(qint64)> onHeld;
};

// What the reply of a download holds at most before it stops reading the connection, while the
// disk is behind. (An answer kept in memory has myNetMemoryBacklog.)
constexpr qint64 kReplyBacklog = 4 * 1024 * 1024;
constexpr qint64 kReadPiece = 1024 * 1024;

// Shared by the reply's signal handlers; they may run after the coroutine has moved on.
struct HopState {
    Phase phase = Phase::Connect;
    bool startedConnecting = false;
    bool status2xx = false;
    bool cancelled = false;
    std::optional<MyNetErrorKind_e> timedOut;
    QString sinkError;
    qint64 written = 0;   // body bytes in the sink
    // An answer kept in memory, taken out of the reply as it arrives: in the pieces the reply
    // holds, joined once the answer is whole. (Appended to one array, it was copied at each
    // doubling of its room, and the space the copies left stayed taken: some 2.5 times the answer
    // at its peak.)
    QList<QByteArray> pieces;
    qint64 taken = 0;
    qint64 tooLarge = -1;   // >= 0: the answer is past the memory limit (its announced or read size)
};

QString typeName(MyRespType_e type)
{
    switch (type) {
    case MyRespType_e::Json: return QStringLiteral("JSON");
    case MyRespType_e::Plain: return QStringLiteral("text");
    case MyRespType_e::Bytes: return QStringLiteral("bytes");
    }
    return QString();
}

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                                               : QStringLiteral("%1 bytes").arg(bytes);
}

// Hands what the reply holds to the sink, unless the disk is behind (it asks again when it has
// caught up); false when the sink has failed.
bool drainToSink(HopState &st, QNetworkReply *raw, MyNetFileSink &sink, bool evenWhenBehind = false)
{
    if (sink.failed()) {
        st.sinkError = sink.error();
        return false;
    }
    if (!evenWhenBehind && sink.pending() > kReplyBacklog)
        return true;
    QByteArray chunk = raw->readAll();
    st.written += chunk.size();
    sink.write(std::move(chunk));
    return true;
}

// The pieces of an answer as one array (the piece itself when there is one).
QByteArray joined(QList<QByteArray> pieces, qint64 size)
{
    if (pieces.size() == 1)
        return std::move(pieces.first());
    QByteArray whole;
    whole.reserve(size);
    for (const QByteArray &piece : std::as_const(pieces))
        whole.append(piece);
    return whole;
}

struct HopResult {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString location;   // not empty: a redirect to follow
    std::optional<MyNetError_c> error;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is2xx(int status) { return status >= 200 && status <= 299; }

MyNetErrorKind_e kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return MyNetErrorKind_e::Certificate;
    case QNetworkReply::OperationCanceledError:
        return MyNetErrorKind_e::Cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return MyNetErrorKind_e::Connection;
    default:
        return MyNetErrorKind_e::Other;
    }
}

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && effectivePort(a) == effectivePort(b);
}

QCoro::Task<HopResult> oneHop(QNetworkAccessManager *nam, HopPlan plan)
{
    HopResult out;
    QNetworkRequest request(plan.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cookies are the callers' business: nothing is stored or added behind their back.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (auto it = plan.headers.cbegin(); it != plan.headers.cend(); ++it) {
        QByteArray value = it.value().toUtf8();
        if (value.isNull())
            value = QByteArray("");   // a null value would drop the header; "JwtUser" goes out even when empty
        request.setRawHeader(it.key().toLatin1(), value);
    }
    if (!plan.contentType.isEmpty())
        request.setRawHeader("Content-Type", plan.contentType.toUtf8());
    if (plan.authorize) {
        const QString authorization = plan.authorize(plan.method, plan.url);
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization.toUtf8());
    }

    const qint64 bodySize = plan.device ? (plan.device->isSequential() ? -1 : plan.device->size()) : plan.body.size();
    const bool hasBody = bodySize != 0;
    // What is not streamed to a file is taken out of the reply as it arrives, up to one byte past
    // the limit; an answer announced or read past it is dropped with its connection. The reply
    // holds at most myNetMemoryBacklog meanwhile (it stops reading the connection when full), so an
    // endless answer never fills memory. (Left in the reply up to the limit, a body was not
    // always seen past it: Qt's throttled reading can stall a little short of a full buffer.)
    const bool inMemory = !plan.sink;
    QNetworkReply *raw = myNetRequestWithReadLimit(nam, inMemory ? myNetMemoryBacklog : kReplyBacklog, [&]() -> QNetworkReply * {
        if (plan.device)
            return nam->sendCustomRequest(request, plan.method, plan.device.get());
        if (plan.method == "GET" && plan.body.isEmpty())
            return nam->get(request);
        return nam->sendCustomRequest(request, plan.method, plan.body);
    });
    // Deleted later, never inside one of its own signals (the coroutine resumes in finished()).
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    // The body's device lives as long as the reply that reads it (a child of the reply holds a
    // share): an aborted upload's reply goes later than the request's owner.
    if (plan.device) {
        struct DeviceShare : QObject {
            std::shared_ptr<QIODevice> device;
        };
        (new DeviceShare)->setParent(raw);
        static_cast<DeviceShare *>(raw->children().constLast())->device = plan.device;
    }
    myNetTrustCertificate(raw, plan.trustedCertPem);

    auto st = std::make_shared<HopState>();
    // The receiver of every handler below: gone once the exchange is over, which ends them all.
    // Never disconnect the reply's signals wholesale: Qt's own links to the connection's thread
    // hang on them too, and an abort (emitted after finished(), where the coroutine resumes)
    // would then never reach the connection, which stayed open and went on reading.
    auto handlers = std::make_unique<QObject>();
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    const MyNetOptions_c opt = plan.options;
    auto enter = [st, timer, opt](Phase p) {
        st->phase = p;
        timer->start(p == Phase::Connect ? opt.connectTimeout : p == Phase::Send ? opt.sendTimeout : opt.receiveTimeout);
    };
    auto connected = [st, enter, hasBody] {
        if (st->phase == Phase::Connect)
            enter(hasBody ? Phase::Send : Phase::Receive);
    };
    QObject::connect(timer, &QTimer::timeout, handlers.get(), [st, raw, connected] {
        if (st->phase == Phase::Connect && !st->startedConnecting) {
            // No new connection was opened: the request went out on one already open.
            connected();
            return;
        }
        st->timedOut = st->phase == Phase::Connect ? MyNetErrorKind_e::ConnectTimeout
                       : st->phase == Phase::Send  ? MyNetErrorKind_e::SendTimeout
                                                   : MyNetErrorKind_e::ReceiveTimeout;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::socketStartedConnecting, handlers.get(), [st, enter] {
        st->startedConnecting = true;
        if (st->phase == Phase::Connect)
            enter(Phase::Connect);
    });
    QObject::connect(raw, &QNetworkReply::requestSent, handlers.get(), connected);
    QObject::connect(raw, &QNetworkReply::encrypted, handlers.get(), connected);
    QObject::connect(raw, &QNetworkReply::uploadProgress, handlers.get(), [st, enter, onSend = plan.onSend](qint64 sent, qint64 total) {
        if (onSend && (sent > 0 || total > 0))
            onSend(sent, total);
        if (st->phase == Phase::Receive)
            return;
        if (total > 0 && sent >= total)
            enter(Phase::Receive);
        else if (sent > 0)
            enter(Phase::Send);   // each fragment sent restarts the send limit
    });
    const bool hasAnswerBody = plan.method != "HEAD";   // a HEAD's length is that of the resource
    const qint64 limit = plan.bodyLimit;
    // Takes in what arrived of an answer kept in memory; true once it is past the limit (the
    // reply is then aborted and what was taken let go).
    const auto takeBody = [st, raw, inMemory, hasAnswerBody, limit, onHeld = plan.onHeld] {
        if (!inMemory || st->tooLarge >= 0 || !raw->isOpen())
            return st->tooLarge >= 0;
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (hasAnswerBody && length.isValid() && length.toLongLong() > limit) {
            st->tooLarge = length.toLongLong();
        } else {
            // Each read asks for no more than the reply holds: a read makes room for all it may
            // take at once.
            while (st->taken <= limit) {
                const qint64 ready = std::min({raw->bytesAvailable(), kReadPiece, limit + 1 - st->taken});
                QByteArray piece = ready > 0 ? raw->read(ready) : QByteArray();
                if (piece.isEmpty())
                    break;
                st->taken += piece.size();
                st->pieces.append(std::move(piece));
            }
            if (st->taken > limit)
                st->tooLarge = st->taken;
        }
        if (st->tooLarge < 0) {
            if (onHeld)
                onHeld(st->taken + raw->bytesAvailable());
            return false;
        }
        st->pieces.clear();
        raw->abort();
        return true;
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, handlers.get(), [st, raw, enter, takeBody, sink = plan.sink] {
        enter(Phase::Receive);
        st->status2xx = is2xx(raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        if (takeBody() || !sink)
            return;
        if (st->status2xx)
            sink->open();
        else
            // The head of any other answer to a download says all the exchange ends with (an
            // error's status and headers, a redirect's address). Its body, never taken, would fill
            // the reply, stop the connection and wait out the receive limit.
            raw->abort();
    });
    // The sink lives in the plan until this exchange ends; the handlers hold no share of it (the
    // sink holds the drained handler, which would hold the sink).
    const auto receive = [st, raw, enter, takeBody, sink = plan.sink.get()] {
        enter(Phase::Receive);   // each fragment received restarts the receive limit
        if (takeBody() || !sink || !st->status2xx)
            return;
        if (!drainToSink(*st, raw, *sink))
            raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::readyRead, handlers.get(), receive);
    if (plan.sink) {
        // While the disk is behind the reply fills up and stops reading the connection; the sink
        // calls back once it has caught up.
        plan.sink->setOnDrained(raw, kReplyBacklog / 2, [raw, receive] {
            if (raw->isRunning() && raw->bytesAvailable() > 0)
                receive();
        });
    }
    QObject::connect(raw, &QNetworkReply::downloadProgress, handlers.get(), [st, onReceive = plan.onReceive](qint64 received, qint64 total) {
        if (onReceive && st->status2xx)
            onReceive(received, total);
    });
    if (plan.token)
        QObject::connect(plan.token.get(), &MyCancelToken_c::cancelled, handlers.get(), [st, raw] {
            st->cancelled = true;
            raw->abort();
        });
    enter(Phase::Connect);

    if (!raw->isFinished())
        co_await raw;
    timer->stop();
    handlers.reset();
    // The reply may still read its body device until it is deleted (an aborted upload has
    // queued calls that do): the device lives as long as the reply.
    if (plan.device)
        QObject::connect(raw, &QObject::destroyed, [keep = plan.device] { Q_UNUSED(keep); });

    // Bytes that arrived with the end of the answer, after the last readyRead.
    takeBody();
    if (plan.sink) {
        plan.sink->setOnDrained(nullptr, 0, {});
        if (st->status2xx && st->sinkError.isEmpty())
            drainToSink(*st, raw, *plan.sink, true);
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.status = status.isValid() ? status.toInt() : 0;
    for (const auto &pair : raw->rawHeaderPairs())
        out.headers.append({pair.first, pair.second});
    if (st->timedOut) {
        const char *what = *st->timedOut == MyNetErrorKind_e::ConnectTimeout ? "connecting"
                           : *st->timedOut == MyNetErrorKind_e::SendTimeout  ? "sending"
                                                                            : "receiving";
        out.error = MyNetError_c(*st->timedOut, QStringLiteral("time-out while %1").arg(QLatin1String(what)));
    } else if (st->cancelled) {
        out.error = MyNetError_c(MyNetErrorKind_e::Cancelled, QStringLiteral("the request was cancelled"));
    } else if (st->tooLarge >= 0) {
        out.error = MyNetError_c(MyNetErrorKind_e::TooLarge,
                                 QStringLiteral("the answer is larger than %1, the most read into memory for %2")
                                     .arg(sizeText(plan.bodyLimit), typeName(plan.responseType)));
    } else if (!st->sinkError.isEmpty()) {
        out.error = MyNetError_c(MyNetErrorKind_e::Other, st->sinkError);
    } else if (isRedirect(out.status)) {
        out.location = QString::fromUtf8(raw->rawHeader("Location"));
        if (out.location.isEmpty())
            out.error = MyNetError_c(MyNetErrorKind_e::BadResponse, QStringLiteral("redirect without a location"), out.status);
    } else if (out.status != 0 && !is2xx(out.status)) {
        out.error = MyNetError_c(MyNetErrorKind_e::BadResponse, QStringLiteral("HTTP status %1").arg(out.status), out.status);
    } else if (raw->error() != QNetworkReply::NoError) {
        // Qt's text may quote the whole address, signed query included.
        QString text = raw->errorString();
        const QString masked = MyNetLogMask::url(plan.url);
        for (const QString &form : {plan.url.toString(), plan.url.toDisplayString(), QString::fromLatin1(plan.url.toEncoded())})
            text.replace(form, masked);
        out.error = MyNetError_c(kindOf(raw->error()), text);
    } else if (out.status == 0) {
        out.error = MyNetError_c(MyNetErrorKind_e::BadResponse, QStringLiteral("an answer without a status"));
    } else if (!plan.sink) {
        out.body = joined(std::move(st->pieces), st->taken);
    } else if (const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
               length.isValid() && raw->rawHeader("Content-Encoding").isEmpty() && length.toLongLong() != st->written) {
        // The connection closed before the announced length arrived; Qt does not always say so.
        out.error = MyNetError_c(MyNetErrorKind_e::BadResponse,
                                 QStringLiteral("the answer ended after %1 of %2 bytes").arg(st->written).arg(length.toLongLong()),
                                 out.status);
    }
    co_return out;
}

// The most bytes of an answer of this type kept in memory, unless the request sets its own: a few
// MB for JSON and text (the largest service or Bilibili answer is far below), more for bytes
// (WebDAV listings, media read whole). A larger answer is refused as soon as it is seen (its
// announced length, or the bytes read) and the request fails; a download to a file is streamed
// and has no such limit.
qint64 typeLimit(MyRespType_e type)
{
    switch (type) {
    case MyRespType_e::Json:
    case MyRespType_e::Plain:
        return 16 * 1024 * 1024;
    case MyRespType_e::Bytes:
        return 64 * 1024 * 1024;
    }
    return 16 * 1024 * 1024;
}

} // namespace

bool myNetIsTrustedCertificate(const QSslCertificate &presented, const QString &pem)
{
    const QByteArray trusted = pem.trimmed().toUtf8();
    return !trusted.isEmpty() && !presented.isNull() && presented.toPem().trimmed() == trusted;
}

void myNetTrustCertificate(QNetworkReply *reply, const QString &pem)
{
    if (!reply)
        return;
    // Without a trusted text every failing certificate is refused (Qt's default).
    if (pem.trimmed().isEmpty())
        return;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, pem](const QList<QSslError> &) {
        if (myNetIsTrustedCertificate(reply->sslConfiguration().peerCertificate(), pem))
            reply->ignoreSslErrors();
    });
}

QCoro::Task<MyNetOutcome_c> myNetTransfer(QNetworkAccessManager *nam, MyNetRequest_c rq)
{
    auto fail = [](MyNetErrorKind_e kind, const QString &detail) {
        return MyNetOutcome_c{nullptr, MyNetError_c(kind, detail)};
    };
    auto isHttp = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    };
    if (!isHttp(rq.url))
        co_return fail(MyNetErrorKind_e::Other, QStringLiteral("not an http(s) address"));
    if (MyUrl_e::isPlaceholderAddress(rq.url))
        co_return fail(MyNetErrorKind_e::NoService, QStringLiteral("no service address is set"));
    if (rq.cancelToken && rq.cancelToken->isCancelled())
        co_return fail(MyNetErrorKind_e::Cancelled, QStringLiteral("the request was cancelled"));

    HopPlan plan{rq.method, rq.url, rq.headers, rq.body, rq.bodyDevice, rq.contentType, rq.options,
                 rq.cancelToken, rq.onSendProgress, rq.onReceiveProgress, nullptr, rq.authorize, rq.trustedCertPem,
                 rq.bodyLimit.value_or(typeLimit(rq.responseType)), rq.responseType, rq.onHeld};
    if (plan.authorize)
        myHeaderRemove(plan.headers, QStringLiteral("Authorization"));
    if (!rq.downloadPath.isEmpty()) {
        const QString folder = QFileInfo(rq.downloadPath).absolutePath();
        if (!QDir().mkpath(folder))
            co_return fail(MyNetErrorKind_e::Other, QStringLiteral("cannot create the folder %1").arg(folder));
        plan.sink = std::make_shared<MyNetFileSink>(rq.downloadPath);
    }
    auto abandon = [&plan] {
        if (plan.sink)
            plan.sink->cancel();
    };

    for (int redirects = 0;;) {
        HopResult hop = co_await oneHop(nam, plan);
        if (hop.error) {
            abandon();
            if (!hop.status)
                co_return MyNetOutcome_c{nullptr, std::move(hop.error)};
            co_return MyNetOutcome_c{nullptr, std::move(hop.error), std::move(hop.headers), plan.url};
        }
        if (!hop.location.isEmpty()) {
            if (++redirects > rq.options.maxRedirects) {
                abandon();
                co_return fail(MyNetErrorKind_e::TooManyRedirects,
                               QStringLiteral("more than %1 redirects").arg(rq.options.maxRedirects));
            }
            const QUrl next = plan.url.resolved(QUrl(hop.location));
            if (!isHttp(next) || (plan.url.scheme().toLower() == QLatin1String("https") && next.scheme().toLower() != QLatin1String("https"))) {
                abandon();
                co_return fail(MyNetErrorKind_e::Other, QStringLiteral("redirect to an address that is not allowed"));
            }
            if (MyUrl_e::isPlaceholderAddress(next)) {
                abandon();
                co_return fail(MyNetErrorKind_e::NoService, QStringLiteral("no service address is set"));
            }
            // As browsers do: a 303 continues as GET, and so does a POST after 301 or 302. Other
            // methods keep theirs (a PUT answered with a GET would count as stored without being so).
            if ((hop.status == 303 && plan.method != "GET" && plan.method != "HEAD")
                || ((hop.status == 301 || hop.status == 302) && plan.method == "POST")) {
                plan.method = "GET";
                plan.body.clear();
                plan.device.reset();
                plan.contentType.clear();
            } else if (plan.device && (plan.device->isSequential() || !plan.device->reset())) {
                abandon();
                co_return fail(MyNetErrorKind_e::Other, QStringLiteral("the body cannot be sent again after a redirect"));
            }
            if (!sameOrigin(plan.url, next)) {
                for (const char *name : {"JwtUser", "Cookie", "Authorization", "Proxy-Authorization", "Host"})
                    myHeaderRemove(plan.headers, QLatin1String(name));
            }
            plan.url = next;
            continue;
        }
        if (plan.sink) {
            const QString error = co_await plan.sink->commit();
            if (!error.isEmpty())
                co_return fail(MyNetErrorKind_e::Other, error);
        }
        auto resp = std::make_shared<MyNetResponse_c>();
        resp->statusCode = hop.status;
        resp->uri = plan.url;
        resp->headers = std::move(hop.headers);
        resp->body = std::move(hop.body);
        resp->responseType = rq.responseType;
        co_return MyNetOutcome_c{resp, std::nullopt};
    }
}
