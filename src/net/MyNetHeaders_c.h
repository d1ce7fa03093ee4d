#pragma once

#include "MyNetTypes.h"

// The preset Bilibili header sets of MyNet_c::bili_get.
enum class MyBiliHeaders_e { None, WWW, Space };

// Header sets for requests to hosts other than the maker's service: its object storage and
// source sites, the two Bilibili sites, and the "authorization" of WebDAV servers. Each builder
// returns a new map; "Host" is the URL's own host when it has one.
class MyNetHeaders_c {
public:
    static inline const QString cosSite = QStringLiteral("https://cos.tesselo.example/");
    static inline const QString srcReferer = QStringLiteral("https://src.tesselo.example/");
    static inline const QString srcOrigin = QStringLiteral("https://src.tesselo.example");
    static inline const QString browserUserAgent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/95.0.4638.69 Safari/537.36");

    // The maker's hosts receive the client description (MyNet_c::getUserAgentStr) as "User-Agent".
    // The Bilibili sets name the main site or the space site of MyBiliUrl_e as "Referer" (with a
    // trailing "/") and "Origin", with a desktop browser's "User-Agent".
    static MyHeaderMap getMyCosHeaders(const QString &url);
    static MyHeaderMap getMySrcHeaders(const QString &url);
    static MyHeaderMap getBiliSrcHeaders(const QString &url);
    static MyHeaderMap getBiliSpaceHeaders(const QString &url);
    // The set of a preset; None gives an empty map.
    static MyHeaderMap biliHeaders(MyBiliHeaders_e type, const QString &url);

    // "Basic " and the Base64 of the UTF-8 of "user:password".
    static QString basicAuthorization(const QString &user, const QString &password);
};

// HTTP Digest authorisation (RFC 7616, and RFC 2617 servers): built from a server's
// "WWW-Authenticate: Digest …" challenge, it gives the "authorization" value of each request.
// Algorithms MD5, MD5-sess, SHA-256 and SHA-256-sess; qop "auth" or none.
class MyDigestAuth_c {
public:
    MyDigestAuth_c(QString user, QString password);

    // Reads a challenge; false when it is not a Digest challenge this class can answer.
    bool setChallenge(const QString &wwwAuthenticate);
    bool hasChallenge() const { return !m_nonce.isEmpty(); }
    // The value for method and uri (the request target as sent, e.g. "/dav/a%20b.mp3"). Each
    // call counts one use of the nonce. cnonce: fixed client nonce (tests); empty: a random one.
    QString authorization(const QString &method, const QString &uri, const QString &cnonce = {});

private:
    QString m_user, m_password;
    QString m_realm, m_nonce, m_opaque, m_algorithm;
    bool m_qopAuth = false;
    quint32 m_nc = 0;
};
