#pragma once

#include "MyNetHeaders_c.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

// The credentials of one WebDAV connection and the scheme its server asked for. Shared by every
// request of the connection, on any thread (the media relay answers the engine's requests on a
// thread of its own), so every member locks.
//
// States:
//   Unsettled  requests go without "authorization"; the first 401 settles the scheme
//   Basic      every request carries "Basic " + Base64("user:password")
//   Digest     every request carries its own Digest answer (a new count of the server's nonce);
//              a 401 whose challenge says stale=true, or brings a new nonce, is answered once
// A settled scheme is kept: a later challenge of the other scheme is not answered (a Digest
// connection never starts sending its password in the clear). A 401 of a Basic server, or a
// Digest challenge with the nonce already in use and not stale, means the credentials are wrong:
// no new attempt can succeed.
//
// The credentials go only to the connection's own origin (scheme, host and port): `forUrl`
// gives "" for any other address, whatever a redirect or a path names, and only a challenge of
// that origin is answered (another host a redirect leads to has no say in the scheme).
class MyWebdavAuth_c {
public:
    enum class Scheme { Unsettled, Basic, Digest };

    MyWebdavAuth_c(QUrl origin, QString user, QString password);

    const QUrl &origin() const { return m_origin; }
    bool hasCredentials() const { return !m_user.isEmpty() || !m_password.isEmpty(); }
    Scheme scheme() const;
    bool isSettled() const { return scheme() != Scheme::Unsettled; }

    // The "authorization" value of a request to url (the target is url's encoded path and query,
    // as sent); "" while unsettled and for any address outside the origin.
    QString forUrl(const QByteArray &method, const QUrl &url);
    // The same for a request target of the origin (e.g. "/dav/a%20b.mp3").
    QString forTarget(const QByteArray &method, const QString &target);
    // The "Basic" value, whatever the scheme ("" without credentials).
    QString basicValue() const;

    // Takes the "WWW-Authenticate" values of a 401 answer from the address `from` (one header
    // may carry several challenges). True when a new attempt with the settled scheme can
    // succeed; always false for an answer from outside the origin.
    bool answerChallenge(const QUrl &from, const QList<QByteArray> &wwwAuthenticate);

    // The "WWW-Authenticate" values among a response's headers.
    static QList<QByteArray> challengesOf(const QList<std::pair<QByteArray, QByteArray>> &headers);
    // The request target of an address: its encoded path (at least "/") and query.
    static QString targetOf(const QUrl &url);
    static bool sameOrigin(const QUrl &a, const QUrl &b);

private:
    QUrl m_origin;
    QString m_user, m_password;
    mutable std::mutex m_mutex;
    Scheme m_scheme = Scheme::Unsettled;
    MyDigestAuth_c m_digest;
    QString m_nonce;
};
using MyWebdavAuthPtr = std::shared_ptr<MyWebdavAuth_c>;
