/*
 * Settles how a WebDAV connection answers a 401 and builds the authorization values of its
 * requests. answerChallenge cuts the header values into single challenges, picks one and moves
 * m_scheme on; forUrl and forTarget then build their value by that scheme. m_mutex guards the
 * scheme, the nonce and the Digest state, which change together. The origin and the credentials
 * are set by the constructor and only read afterwards, so they are used without the lock.
 */
#include "MyWebdavAuth_c.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The challenges of one header value, each from its scheme word to the next scheme word. A
// Digest challenge holds commas, so a value that joins several challenges is cut at the words
// that start one ("Basic realm=…, Digest realm=…").
QStringList splitChallenges(const QString &value)
{
    // A scheme word counts only at the start or after a comma, and with a space or the end behind
    // it, so realm="Basic" starts no challenge.
    static const QRegularExpression start(QStringLiteral(R"re((?:^|,)\s*(Basic|Digest|Bearer|Negotiate|NTLM)(?:\s|$))re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<qsizetype> starts;
    for (auto it = start.globalMatch(value); it.hasNext();)
        starts << it.next().capturedStart(1);
    QStringList out;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // For `Basic realm="a", Digest realm="b"` the starts are 0 and 17. The first part still
        // ends with the separating comma, which the loop below removes.
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : value.size();
        QString part = value.mid(starts[i], end - starts[i]).trimmed();
        while (part.endsWith(u','))
            part.chop(1);
        out << part;
    }
    return out;
}

QString paramOf(const QString &challenge, const QString &name)
{
    // The name must follow the start, a space or a comma, so "nonce" does not match inside
    // "cnonce". Group 1 is a quoted value without its quotes, backslashes kept; group 2 is a bare
    // one.
    const QRegularExpression re(QStringLiteral(R"re((?:^|[\s,])%1\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s,]+)))re").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(challenge);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

} // namespace

// m_digest is built from the members, since the parameters have been moved from. This needs m_user
// and m_password to stay declared before m_digest in the class.
MyWebdavAuth_c::MyWebdavAuth_c(QUrl origin, QString user, QString password)
    : m_origin(std::move(origin))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_digest(m_user, m_password)
{
}

MyWebdavAuth_c::Scheme MyWebdavAuth_c::scheme() const
{
    const std::lock_guard lock(m_mutex);
    return m_scheme;
}

bool MyWebdavAuth_c::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && effectivePort(a) == effectivePort(b);
}

QString MyWebdavAuth_c::targetOf(const QUrl &url)
{
    // The target is taken in encoded form because the Digest answer is computed over it and must
    // match what is sent: "/dav/a b.mp3?x=1" gives "/dav/a%20b.mp3?x=1".
    QString target = url.path(QUrl::FullyEncoded);
    if (target.isEmpty())
        target = QStringLiteral("/");
    if (url.hasQuery())
        target += u'?' + url.query(QUrl::FullyEncoded);
    return target;
}

QString MyWebdavAuth_c::forUrl(const QByteArray &method, const QUrl &url)
{
    if (!sameOrigin(m_origin, url))
        return {};
    return forTarget(method, targetOf(url));
}

QString MyWebdavAuth_c::forTarget(const QByteArray &method, const QString &target)
{
    if (!hasCredentials())
        return {};
    // Held until the value is built, so that two requests do not work on m_digest at once, nor a
    // new challenge replace it halfway.
    const std::lock_guard lock(m_mutex);
    switch (m_scheme) {
    case Scheme::Unsettled:
        return {};
    case Scheme::Basic:
        return MyNetHeaders_c::basicAuthorization(m_user, m_password);
    case Scheme::Digest: {
        // A fresh client nonce for each request: 64 random bits written in hexadecimal.
        const QString cnonce = QString::number(QRandomGenerator::system()->generate64(), 16);
        return m_digest.authorization(QString::fromLatin1(method), target, cnonce);
    }
    }
    return {};
}

QString MyWebdavAuth_c::basicValue() const
{
    return hasCredentials() ? MyNetHeaders_c::basicAuthorization(m_user, m_password) : QString();
}

bool MyWebdavAuth_c::answerChallenge(const QUrl &from, const QList<QByteArray> &wwwAuthenticate)
{
    if (!hasCredentials() || !sameOrigin(m_origin, from))
        return false;
    QString digest, basic;
    // The first challenge of each scheme is kept; later ones of the same scheme are ignored.
    for (const QByteArray &value : wwwAuthenticate)
        for (const QString &challenge : splitChallenges(QString::fromLatin1(value))) {
            if (digest.isEmpty() && challenge.startsWith(QLatin1String("Digest"), Qt::CaseInsensitive))
                digest = challenge;
            else if (basic.isEmpty() && challenge.startsWith(QLatin1String("Basic"), Qt::CaseInsensitive))
                basic = challenge;
        }
    // Locked from the test to the change, so that challenges arriving on two threads are judged
    // one after the other.
    const std::lock_guard lock(m_mutex);
    // Digest goes before Basic when the server offers both: every path in this block returns, so
    // Basic is not tried after a Digest challenge that setChallenge refuses.
    if (!digest.isEmpty() && m_scheme != Scheme::Basic) {
        const QString nonce = paramOf(digest, QStringLiteral("nonce"));
        const bool stale = paramOf(digest, QStringLiteral("stale")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        // The same nonce refused without "stale": the credentials themselves are wrong.
        if (m_scheme == Scheme::Digest && nonce == m_nonce && !stale)
            return false;
        if (!m_digest.setChallenge(digest))
            return false;
        m_scheme = Scheme::Digest;
        // Remembered so that the next 401 can tell a refused answer from a new nonce.
        m_nonce = nonce;
        return true;
    }
    // Basic settles an unsettled connection only: on a Basic one the credentials were sent and
    // refused, and a Digest one keeps its scheme.
    if (!basic.isEmpty() && m_scheme == Scheme::Unsettled) {
        m_scheme = Scheme::Basic;
        return true;
    }
    return false;
}

QList<QByteArray> MyWebdavAuth_c::challengesOf(const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QList<QByteArray> out;
    // A value can hold several header lines joined by line breaks; each line becomes an entry of
    // its own.
    for (const auto &[name, value] : headers)
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            out << value.split('\n');
    return out;
}
