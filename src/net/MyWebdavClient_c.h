#pragma once

#include "MyNetTypes.h"
#include "MyWebdavAuth_c.h"
#include "MyWebdavMultistatus.h"

#include <QCoroTask>
#include <QIODevice>

#include <memory>
#include <variant>

class QNetworkAccessManager;

// A failed WebDAV operation: what was asked, and the HTTP status when the server answered.
class MyWebdavError_c : public MyException {
public:
    MyWebdavError_c(const QString &what, std::optional<int> status = std::nullopt,
                    MyNetErrorKind_e kind = MyNetErrorKind_e::BadResponse);
    std::optional<int> status() const { return m_status; }
    MyNetErrorKind_e kind() const { return m_kind; }

private:
    std::optional<int> m_status;
    MyNetErrorKind_e m_kind;
};

// What a PUT sends: bytes, or a file streamed from its device (never read whole into memory).
using MyWebdavBody = std::variant<QByteArray, std::shared_ptr<QIODevice>>;

// The WebDAV client of one connection (RFC 4918), on the program's one WebDAV network manager.
// Paths are decoded text beginning with "/" (MyWebdavPath::url encodes them per segment), or
// whole http(s) addresses.
//
//   operation   request                                                    success
//   ping        OPTIONS on the base address                                200
//   read        OPTIONS on the path (200), then GET, the body in memory    200
//   readToFile  OPTIONS on the path (200), then GET streamed into a file   200
//   readDir     PROPFIND depth 1; the folder's members (MyWebdavEntry_c)   207
//   readProps   PROPFIND depth 0 on one entry                              207
//   write       OPTIONS on the path (200), the missing parent folders one
//               level at a time (MKCOL), then PUT with progress and cancel 200, 201, 204
//   mkdir       MKCOL                                                      201, 405 (exists)
//   rename      MOVE with "Destination" and "Overwrite: F"; on 409 the
//               missing parents of the target are made and it is sent again 201, 204, 207
//   remove      DELETE (a folder with its contents)                        200, 204, 404
// Every other answer throws MyWebdavError_c; so do transport failures, time-outs (the plain
// client's: connect 8 s, send 16 s, receive 60 s) and cancellation. Redirects are followed, at
// most 5. A PUT of a file goes over a connection of its own, written on a worker thread
// (myNetStreamPut); answered with a redirect, it is sent again the general way.
//
// Authorisation: the first challenge settles Basic or Digest (MyWebdavAuth_c), which stays; a
// request answered 401 by the connection's own origin is sent once more when the challenge lets a
// new attempt succeed (the scheme just settled, or a stale Digest nonce). A 401 of a host that a
// redirect led to is the answer. Credentials go to the connection's origin only, on every hop. TLS: certificates are verified; one that fails is accepted only when its PEM equals the
// connection's trusted PEM text.
//
// Multistatus bodies are parsed on a worker thread. A client is used on the GUI thread.
class MyWebdavClient_c : public std::enable_shared_from_this<MyWebdavClient_c> {
public:
    struct Config {
        QString link;             // the base address; "/" is appended when missing
        QString user, password;   // either may be empty
        QString trustedCertPem;   // "" trusts no certificate that fails verification
        MyNetOptions_c options{std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(60), 5};
    };

    // nam: none takes the program's WebDAV network manager for the config's trusted PEM.
    explicit MyWebdavClient_c(Config config, QNetworkAccessManager *nam = nullptr);

    // The program's WebDAV network manager (created on first use, on the GUI thread). Clients
    // that trust a certificate of their own get a manager per trusted text: a TLS connection
    // (or session) accepted for one trusted certificate is never reused for a request that does
    // not trust it.
    static QNetworkAccessManager *networkManager(const QString &trustedCertPem = {});

    const QString &baseUrl() const { return m_baseUrl; }
    const Config &config() const { return m_config; }
    const MyWebdavAuthPtr &auth() const { return m_auth; }
    // The address of a path (MyWebdavPath::url on the base address).
    QUrl urlOf(const QString &path) const;

    QCoro::Task<> ping();
    QCoro::Task<QByteArray> read(QString path);
    QCoro::Task<> readToFile(QString path, QString localPath, MyProgressFn progress = {},
                             std::shared_ptr<MyCancelToken_c> cancel = nullptr);
    QCoro::Task<QList<MyWebdavEntry_c>> readDir(QString folder);
    QCoro::Task<MyWebdavEntry_c> readProps(QString path);
    QCoro::Task<> write(QString path, MyWebdavBody body, QString contentType = {}, MyProgressFn progress = {},
                        std::shared_ptr<MyCancelToken_c> cancel = nullptr);
    QCoro::Task<> mkdir(QString path);
    QCoro::Task<> rename(QString from, QString to);
    QCoro::Task<> remove(QString path);

private:
    struct Call {
        QByteArray method;
        QUrl url;
        MyHeaderMap headers;
        QByteArray body;
        std::shared_ptr<QIODevice> device;
        QString contentType;
        QString downloadPath;
        MyProgressFn onSend, onReceive;
        std::shared_ptr<MyCancelToken_c> cancel;
        QList<int> accept;   // the statuses that count as success
    };
    static Call makeCall(const char *method, QUrl url, QList<int> accept);
    // Sends a call, answering a 401 challenge as the class comment says. Gives the final
    // status; throws MyWebdavError_c for any status outside `accept`.
    QCoro::Task<MyNetResp> send(Call call);
    QCoro::Task<> checkOptions(QUrl url);
    // Makes every missing folder of `folder` (a path ending in "/"), from the top down.
    QCoro::Task<> makeParents(QString folder);
    QCoro::Task<QList<MyWebdavEntry_c>> propfind(QString path, bool members);

    QNetworkAccessManager *m_nam;
    Config m_config;
    QString m_baseUrl;
    QUrl m_base;
    MyWebdavAuthPtr m_auth;
};
using MyWebdavClientPtr = std::shared_ptr<MyWebdavClient_c>;
