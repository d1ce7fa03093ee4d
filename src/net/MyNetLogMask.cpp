/*
 * Builds copies of headers, addresses, JSON and free text in which secret values are replaced by
 * the mask, leaving the arguments untouched. Header functions decide by the whole header name and
 * pass the remaining values through the machine id pattern; JSON members are decided by parts of
 * their key. Addresses lose every query value whatever its key, and free text, having no parsed
 * names, relies on a pattern of its own.
 */
#include "MyNetLogMask.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

constexpr qsizetype maxTextChars = 4096;

// Each part matches anywhere in a key and in any case, so "token" also covers "accessToken".
const char *const secretKeyParts[] = {"jwt", "token", "passw", "pwd", "cookie", "authorization",
                                      "secret", "sessdata", "bili_jct", "csrf", "machineid"};

// The machine id (also its keyed hash, as the client description carries it) is the user's to
// keep: it never reaches a log, whichever header carries it.
QString maskMachineId(const QString &value)
{
    // Group 1 keeps the name and up to five separators, so machine_id="ab12" becomes
    // machine_id="***"; the value ends at a comma, semicolon, quote, brace or space.
    static const QRegularExpression id(QStringLiteral(R"re((machine_?id\W{0,5})[^,;"}\s]+)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (!value.contains(QLatin1StringView("machine"), Qt::CaseInsensitive))
        return value;
    QString out = value;
    return out.replace(id, QStringLiteral("\\1***"));
}

} // namespace

bool MyNetLogMask::isSecretHeader(QStringView name)
{
    for (const char *h : {"jwtuser", "cookie", "set-cookie", "authorization", "proxy-authorization"})
        if (name.compare(QLatin1StringView(h), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool MyNetLogMask::isSecretKey(QStringView key)
{
    for (const char *part : secretKeyParts)
        if (key.contains(QLatin1StringView(part), Qt::CaseInsensitive))
            return true;
    return false;
}

QString MyNetLogMask::headers(const MyHeaderMap &headers)
{
    QStringList parts;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + (isSecretHeader(it.key()) ? QString(masked) : maskMachineId(it.value()));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString MyNetLogMask::responseHeaders(const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers) {
        const QString n = QString::fromLatin1(name);
        if (n.compare(QLatin1StringView("set-cookie"), Qt::CaseInsensitive) == 0)
            continue;
        parts << n + QStringLiteral(": ") + (isSecretHeader(n) ? QString(masked) : maskMachineId(QString::fromUtf8(value)));
    }
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString MyNetLogMask::url(const QUrl &url)
{
    QUrl copy = url;
    copy.setPassword(QString());
    if (copy.hasQuery()) {
        QUrlQuery query(copy);
        // Encoded items keep an escaped "&" or "=" inside a key from splitting it; repeated keys
        // stay separate, and "?a" becomes "?a=***".
        QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        for (auto &item : items)
            item.second = QString(masked);
        query.setQueryItems(items);
        copy.setQuery(query);
    }
    return copy.toString(QUrl::RemovePassword | QUrl::FullyEncoded);
}

ordered_json MyNetLogMask::json(const ordered_json &value)
{
    if (value.is_object()) {
        ordered_json out = ordered_json::object();
        // A secret member is replaced whole, even an object or array, without descending into it:
        // {"token":{"a":1},"n":[{"pwd":"x"}]} gives {"token":"***","n":[{"pwd":"***"}]}.
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(fromStd(it.key())) ? ordered_json(toStd(QString(masked))) : json(it.value());
        return out;
    }
    if (value.is_array()) {
        ordered_json out = ordered_json::array();
        for (const auto &item : value)
            out.push_back(json(item));
        return out;
    }
    return value;
}

QString MyNetLogMask::text(const QString &text)
{
    // Group 2 takes an optional scheme word together with the credential, so "Authorization:
    // Bearer abc" becomes "Authorization: ***" rather than masking only "Bearer".
    static const QRegularExpression pairs(
        QStringLiteral(R"re(((?:[A-Za-z_-]*(?:jwt|token|passw|pwd|cookie|authorization|secret|sessdata|bili_jct|csrf)[A-Za-z_-]*)"?\s*[:=]\s*"?)((?:(?:Basic|Bearer|Digest)\s+)?[^"&,;\s}]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    // Masked before it is cut, with a margin, so that a secret across the cut is masked too.
    QString out = text.left(maxTextChars + 512);
    out.replace(pairs, QStringLiteral("\\1***"));
    // The original size decides, since masking may already have shortened the copy: 5000
    // characters are masked over the first 4608, cut to 4096 and noted as 5000.
    if (text.size() > maxTextChars)
        out = out.left(maxTextChars) + QStringLiteral("…(%1 characters)").arg(text.size());
    return out;
}
