#pragma once

#include "MyNetTypes.h"

// What the network code writes into the logs, with every secret masked: sign-in tokens,
// cookies, "authorization" values, passwords and the queries of signed media addresses never
// reach a log file.
namespace MyNetLogMask {

inline constexpr QLatin1StringView masked{"***"};

// "JwtUser", "Cookie", "Set-Cookie", "Authorization", "Proxy-Authorization".
bool isSecretHeader(QStringView name);
// A JSON member, query key or form field that holds a secret (token, password, cookie …).
bool isSecretKey(QStringView key);

// "{Name: value, JwtUser: ***}".
QString headers(const MyHeaderMap &headers);
// The same for the headers of a response; "Set-Cookie" is left out.
QString responseHeaders(const QList<std::pair<QByteArray, QByteArray>> &headers);
// The address without its password and with every query value masked (signed media addresses
// carry their signature there, on the service's hosts as on others); the keys stay readable.
QString url(const QUrl &url);
// A copy with the values of secret members masked, at any depth.
ordered_json json(const ordered_json &value);
// Free text (a body that is not JSON): "key=value" and "key": "value" pairs of secret keys
// masked; cut to its first 4 KiB.
QString text(const QString &text);

} // namespace MyNetLogMask
