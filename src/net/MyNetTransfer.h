#pragma once

#include "MyErrTipStr_c.h"
#include "MyNetTypes.h"

#include <QCoroTask>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;

// One request as the client sends it, with the values its interceptors read ("the extra map").
struct MyNetRequest_c {
    QByteArray method = "GET";
    QUrl url;
    MyHeaderMap headers;
    QByteArray body;
    std::shared_ptr<QIODevice> bodyDevice;   // a body streamed from a device (PUT of a file)
    QString contentType;                     // empty: no Content-Type
    MyRespType_e responseType = MyRespType_e::Json;
    MyNetOptions_c options;
    std::shared_ptr<MyCancelToken_c> cancelToken;
    MyProgressFn onSendProgress;
    MyProgressFn onReceiveProgress;
    QString downloadPath;   // not empty: the body is streamed into this file
    // The most bytes of an answer kept in memory; past it the request fails (TooLarge) and the
    // connection is dropped. Unset: the limit of the response type (16 MiB of JSON or text,
    // 64 MiB of bytes). A body streamed into a file has none.
    std::optional<qint64> bodyLimit;
    // An answer kept in memory: called with the bytes it holds (what was taken of it and what the
    // reply buffers) each time more arrived, unthrottled (unlike onReceiveProgress), so that a
    // caller can keep several answers within a bound of its own (cancelling through cancelToken,
    // from the event loop).
    std::function<void(qint64 held)> onHeld;
    // Called before every hop (the first request and each redirect) with its method and
    // address; a non-empty answer goes out as "Authorization", replacing the headers' own. The
    // callee decides which addresses get credentials (a WebDAV connection: its origin only).
    std::function<QString(const QByteArray &method, const QUrl &url)> authorize;
    // The PEM text of a server certificate the caller trusts: a TLS certificate that fails
    // verification is accepted when its PEM equals this text (surrounding white space aside).
    // Empty: only certificates that pass verification.
    QString trustedCertPem;
    // the extra map
    bool istip = true;                        // "istip": toast on failure
    // A cancel through cancelToken counts as a failure (toast, SEVERE entry); false where the
    // caller's cancel is a pause or a stop of its own, logged as such and shown nowhere.
    bool cancelIsFailure = true;
    bool flushJwt = false;                    // "flushJwt": refresh the sign-in on 4000, repeat once
    std::optional<MyErrTipStr_c> errTipObj;   // "myErrTipObj": this request's messages
};

// A response, or the failure that stopped the request.
struct MyNetOutcome_c {
    MyNetResp resp;
    std::optional<MyNetError_c> error;
    // The headers of an answer refused by its status (a 401's "WWW-Authenticate" challenge),
    // and the address that gave it (the last hop, after redirects).
    QList<std::pair<QByteArray, QByteArray>> errorHeaders;
    QUrl errorUrl;
};

// What the reply of an answer kept in memory holds at most beyond what the transfer has taken from
// it. The answer is taken out at each arrival, so the reply needs little room; what it holds is not
// in what onHeld reports (with 4 MiB, five answers without end held some 40 MB besides their
// bodies). Past it Qt's connection thread stops reading the socket, whatever the pace of the thread
// the transfer runs on; it has by then taken in at most what the socket held at once. So an answer
// refused for its size has been read at most this far past the limit, plus one socket receive
// buffer.
inline constexpr qint64 myNetMemoryBacklog = 512 * 1024;

// Sends the request on nam and follows up to options.maxRedirects redirects itself, so that a
// hop to another origin leaves the secret headers ("JwtUser", "Cookie", "Authorization") and
// "Host" behind. Each phase has its quiet-time limit: connecting (7001), sending the body
// (7002), waiting for and receiving the answer (7003). A download is written to a temporary
// file beside downloadPath and renamed into place only when the whole body arrived with a
// 2xx status (another answer to a download ends with its head: its body is not read); the target
// is never left half-written. An address on the placeholder host of the
// service (MyUrl_e::isPlaceholderAddress), as the request's or a redirect's, fails as NoService
// before anything is sent. Never throws.
QCoro::Task<MyNetOutcome_c> myNetTransfer(QNetworkAccessManager *nam, MyNetRequest_c rq);

// The certificate rule of trustedCertPem, for a reply of another transfer (the media relay's):
// when the reply's certificate fails verification, it is accepted if its PEM equals `pem`.
void myNetTrustCertificate(QNetworkReply *reply, const QString &pem);
// Whether a certificate that failed verification is the trusted one: its PEM equals `pem` (both
// without surrounding white space). Never with an empty `pem`.
bool myNetIsTrustedCertificate(const QSslCertificate &presented, const QString &pem);
