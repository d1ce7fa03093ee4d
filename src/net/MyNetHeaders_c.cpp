/*
 * Builds the request headers that particular sites are sent, and the authorization values for
 * Basic and Digest logins. The site functions differ only in what they pass to one shared builder.
 * The Digest part keeps state: setChallenge has to accept a server's challenge first, then each
 * authorization call computes a new answer from it and advances the request counter.
 */
#include "MyNetHeaders_c.h"

#include "MyBiliUrl_e.h"
#include "MyGlobalUtil_c.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

MyHeaderMap siteHeaders(const QString &url, const QString &fallbackHost, const QString &referer,
                        const QString &origin, const QString &userAgent)
{
    // The URL's own host wins; the fallback serves a URL from which no host can be read.
    const std::optional<QString> host = getUrlHost(url);
    return MyHeaderMap{
        {QStringLiteral("Host"), host && !host->isEmpty() ? *host : fallbackHost},
        {QStringLiteral("Referer"), referer},
        {QStringLiteral("Origin"), origin},
        {QStringLiteral("User-Agent"), userAgent},
    };
}

} // namespace

MyHeaderMap MyNetHeaders_c::getMyCosHeaders(const QString &url)
{
    return siteHeaders(url, MyUrl_e::myUrl_host, cosSite, cosSite, MyNet_c::getUserAgentStr());
}

MyHeaderMap MyNetHeaders_c::getMySrcHeaders(const QString &url)
{
    return siteHeaders(url, MyUrl_e::myUrl_host, srcReferer, srcOrigin, MyNet_c::getUserAgentStr());
}

MyHeaderMap MyNetHeaders_c::getBiliSrcHeaders(const QString &url)
{
    const QString &site = MyBiliUrl_e::www();
    // The Referer takes a trailing slash and the Origin takes none, as an origin has no path.
    return siteHeaders(url, MyBiliUrl_e::hostOf(site), site + u'/', site, browserUserAgent);
}

MyHeaderMap MyNetHeaders_c::getBiliSpaceHeaders(const QString &url)
{
    const QString &site = MyBiliUrl_e::space();
    return siteHeaders(url, MyBiliUrl_e::hostOf(site), site + u'/', site, browserUserAgent);
}

MyHeaderMap MyNetHeaders_c::biliHeaders(MyBiliHeaders_e type, const QString &url)
{
    switch (type) {
    case MyBiliHeaders_e::WWW: return getBiliSrcHeaders(url);
    case MyBiliHeaders_e::Space: return getBiliSpaceHeaders(url);
    case MyBiliHeaders_e::None: break;
    }
    // None gets an empty map, so no site headers are added.
    return {};
}

QString MyNetHeaders_c::basicAuthorization(const QString &user, const QString &password)
{
    // The pair is encoded as UTF-8 before Base64: user "a" with password "b" gives "Basic YTpi".
    return QStringLiteral("Basic ") + QString::fromLatin1((user + u':' + password).toUtf8().toBase64());
}

// ---- MyDigestAuth_c

MyDigestAuth_c::MyDigestAuth_c(QString user, QString password)
    : m_user(std::move(user))
    , m_password(std::move(password))
{
}

// Checks the whole challenge before storing any of it, so a rejected one returns false and leaves
// the previous realm, nonce and counter in use.
bool MyDigestAuth_c::setChallenge(const QString &wwwAuthenticate)
{
    const QString text = wwwAuthenticate.trimmed();
    if (!text.startsWith(QLatin1String("Digest "), Qt::CaseInsensitive))
        return false;
    // Group 2 holds a quoted value, in which commas and escaped quotes may stand; group 3 holds a
    // bare token, which ends at a space or comma.
    static const QRegularExpression param(QStringLiteral(R"re(([A-Za-z-]+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s,]+)))re"));
    QHash<QString, QString> params;
    for (auto it = param.globalMatch(text.mid(7)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        // Removes the escaping backslashes, so a\"b becomes a"b. The hashes need the plain value,
        // and authorization escapes it again for the header.
        value.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
        params.insert(m.captured(1).toLower(), value);
    }
    // A challenge that names no algorithm means MD5.
    const QString algorithm = params.value(QStringLiteral("algorithm"), QStringLiteral("MD5"));
    const QString upper = algorithm.toUpper();
    if (upper != QLatin1String("MD5") && upper != QLatin1String("MD5-SESS") && upper != QLatin1String("SHA-256")
        && upper != QLatin1String("SHA-256-SESS"))
        return false;
    const QString qop = params.value(QStringLiteral("qop"));
    // The server may offer a list: "auth,auth-int" is accepted because one entry is auth. With no
    // qop at all, the older response form without counter and cnonce is used.
    const QStringList qops = qop.split(u',', Qt::SkipEmptyParts);
    bool auth = false;
    for (const QString &q : qops)
        auth = auth || q.trimmed() == QLatin1String("auth");
    if (!qop.isEmpty() && !auth)
        return false;   // only auth-int offered
    if (params.value(QStringLiteral("nonce")).isEmpty())
        return false;
    m_realm = params.value(QStringLiteral("realm"));
    m_nonce = params.value(QStringLiteral("nonce"));
    m_opaque = params.value(QStringLiteral("opaque"));
    m_algorithm = algorithm;
    m_qopAuth = auth;
    // The counter belongs to the nonce, so the next answer starts at 00000001.
    m_nc = 0;
    return true;
}

// Each call uses up one counter value, so an answer is meant for one request. The method and uri
// must be those of the request itself, since both enter the hash.
QString MyDigestAuth_c::authorization(const QString &method, const QString &uri, const QString &cnonce)
{
    const QString upper = m_algorithm.toUpper();
    const auto hashAlgo = upper.startsWith(QLatin1String("SHA-256")) ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
    auto h = [hashAlgo](const QString &s) {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), hashAlgo).toHex());
    };
    // Eight hex digits, padded with zeros: the tenth answer to a nonce carries 0000000a. The same
    // text goes into the hash and the header.
    const QString nc = QStringLiteral("%1").arg(++m_nc, 8, 16, QLatin1Char('0'));
    QString cn = cnonce;
    if (cn.isEmpty())
        cn = QString::number(MyGlobalUtil_c::random().generate64(), 16);
    QString ha1 = h(m_user + u':' + m_realm + u':' + m_password);
    // The session variants hash the nonce and cnonce into the first part as well.
    if (upper.endsWith(QLatin1String("-SESS")))
        ha1 = h(ha1 + u':' + m_nonce + u':' + cn);
    const QString ha2 = h(method + u':' + uri);
    const QString response = m_qopAuth ? h(ha1 + u':' + m_nonce + u':' + nc + u':' + cn + QStringLiteral(":auth:") + ha2)
                                       : h(ha1 + u':' + m_nonce + u':' + ha2);
    // Backslashes are doubled before quotes are escaped; in the other order the backslashes added
    // for the quotes would be doubled too.
    auto quoted = [](QString s) { return u'"' + s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"'; };
    QStringList parts{
        QStringLiteral("username=") + quoted(m_user),
        QStringLiteral("realm=") + quoted(m_realm),
        QStringLiteral("nonce=") + quoted(m_nonce),
        QStringLiteral("uri=") + quoted(uri),
        QStringLiteral("algorithm=") + m_algorithm,
        QStringLiteral("response=") + quoted(response),
    };
    if (!m_opaque.isEmpty())
        parts << QStringLiteral("opaque=") + quoted(m_opaque);
    // qop and nc go out unquoted, as the Digest syntax asks of a client. The server needs nc and
    // cnonce to compute the same response.
    if (m_qopAuth)
        parts << QStringLiteral("qop=auth") << QStringLiteral("nc=") + nc << QStringLiteral("cnonce=") + quoted(cn);
    return QStringLiteral("Digest ") + parts.join(QStringLiteral(", "));
}
