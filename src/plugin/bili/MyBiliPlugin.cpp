// The client object, its request frame, WBI signing and web cookies. The readers are in
// MyBiliReaders.cpp.
#include "MyBiliPlugin.h"

#include "MyBiliAnswers.h"
#include "MyBiliUrl_e.h"
#include "MyNet_c.h"

#include <QCryptographicHash>

// mixinKeyOf walks all 64 entries and keeps the first 32 characters picked. Entry 0 is 46, so with
// two keys of 32 characters the mixin starts with character 14 of the sub key, counted from 0.
const int MyBiliPlugin_c::wbiMixinOrder[64] = {46, 47, 18, 2,  53, 8,  23, 32, 15, 50, 10, 31, 58, 3,  45, 35,
                                               27, 43, 5,  49, 33, 9,  42, 19, 29, 28, 14, 39, 12, 38, 41, 13,
                                               37, 48, 7,  16, 24, 55, 40, 61, 26, 17, 0,  1,  60, 51, 30, 4,
                                               22, 25, 54, 21, 56, 59, 6,  63, 57, 62, 11, 36, 20, 34, 44, 52};

MyBiliPlugin_c &MyBiliPlugin_c::_instance()
{
    // Lives to the end of the process, like the HTTP client its requests go through.
    static MyBiliPlugin_c *const instance = new MyBiliPlugin_c();
    return *instance;
}

const MyLogger &MyBiliPlugin_c::mylog()
{
    // Built on the first call, so logging does not depend on the order in which globals are
    // initialised.
    static const MyLogger logger(QStringLiteral("MyBiliPlugin_c"));
    return logger;
}

// ---- request frame

QCoro::Task<MyNetResp> MyBiliPlugin_c::get(QString url, MyBiliHeaders_e headers, MyQuery query, MyHeaderMap header)
{
    MyNetBiliGetOpt opt{.header = std::move(header), .headerType = headers, .queryParameters = std::move(query)};
    co_return co_await MyNet_c::to()->bili_get(std::move(url), std::move(opt));
}

std::optional<ordered_json> MyBiliPlugin_c::jsonBody(const MyNetResp &resp)
{
    if (!resp || resp->statusCode != 200)
        return std::nullopt;
    // The last argument turns parse exceptions off: malformed or empty text comes back as a
    // discarded value, which is tested below.
    ordered_json body = ordered_json::parse(resp->body.constData(), resp->body.constData() + resp->body.size(), nullptr, false);
    if (body.is_discarded())
        return std::nullopt;
    return body;
}

std::optional<ordered_json> MyBiliPlugin_c::goodBody(const MyNetResp &resp, const QString &what)
{
    // jsonBody makes the same test, but making it here first means that an empty result below can
    // only be a parse failure, so a failed request is not logged as bad JSON.
    if (!resp || resp->statusCode != 200)
        return std::nullopt;
    std::optional<ordered_json> body = jsonBody(resp);
    if (!body) {
        logBadAnswer(what, QStringLiteral("the answer is not JSON"));
        return std::nullopt;
    }
    if (!bilijson::member(*body, "data"))
        return std::nullopt;
    return body;
}

void MyBiliPlugin_c::logBadAnswer(const QString &what, const QString &error) { biliAnswer::logBad(what, error); }

// ---- WBI keys and signing

bool _BiliWbi_c::isAvailable() const
{
    // The dates are compared, not the age: keys fetched at 23:59 are stale one minute later.
    return !imgKey.isEmpty() && flushDate.isValid() && flushDate == MyBiliPlugin_c::now().date();
}

namespace {

// The file stem of a key address: after the last "/", before the first ".".
QString keyOf(const QString &address)
{
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text. Cutting
    // here first keeps dots in the host out of the search below: "a.b/c/key.x.png" gives "key".
    QString name = address.mid(address.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

} // namespace

std::optional<QString> MyBiliPlugin_c::mixinKeyOf(const QString &imgKey, const QString &subKey)
{
    const QString joined = imgKey + subKey;
    QString mixin;
    for (int position : wbiMixinOrder) {
        // The table holds 63, so a joined text of 63 characters or fewer fails here, even though
        // the 32 entries that are kept reach no higher than 58.
        if (position >= joined.size())
            return std::nullopt;
        mixin += joined.at(position);
    }
    return mixin.left(32);
}

QCoro::Task<bool> MyBiliPlugin_c::flushWbi()
{
    if (wbi.isAvailable())
        co_return true;
    MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/web-interface/nav")), MyBiliHeaders_e::WWW);
    std::optional<ordered_json> body = jsonBody(resp);
    // The second address is asked when the first gives no JSON or no "data"; its answer then
    // replaces the first one entirely.
    if (!body || !bilijson::member(*body, "data")) {
        resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/nav")), MyBiliHeaders_e::WWW);
        body = jsonBody(resp);
    }
    if (!body)
        co_return false;
    const ordered_json *data = bilijson::member(*body, "data");
    const ordered_json *img = data ? bilijson::member(*data, "wbi_img") : nullptr;
    if (!img)
        co_return false;
    try {
        const ordered_json *imgUrl = bilijson::member(*img, "img_url");
        const ordered_json *subUrl = bilijson::member(*img, "sub_url");
        if (!imgUrl || !imgUrl->is_string() || !subUrl || !subUrl->is_string())
            throw MyException(QStringLiteral("img_url and sub_url are not texts"));
        // Both stems are stored before their length is checked, so a failure below can leave new
        // stems beside the old mixinKey. The date is written last and stays old in that case,
        // which makes the next signed request fetch again.
        wbi.imgKey = keyOf(fromStd(imgUrl->get<std::string>()));
        wbi.subKey = keyOf(fromStd(subUrl->get<std::string>()));
        const std::optional<QString> mixin = mixinKeyOf(wbi.imgKey, wbi.subKey);
        if (!mixin)
            throw MyException(QStringLiteral("the keys hold %1 characters, fewer than 64").arg(wbi.imgKey.size() + wbi.subKey.size()));
        wbi.mixinKey = *mixin;
        wbi.flushDate = now().date();
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("flushWbi 失败"), QStringList{QString::fromUtf8(e.what())}));
        co_return false;
    }
    co_return true;
}

QString MyBiliPlugin_c::encodeComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up would be negative and b >> 4 would index
        // outside hex. "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_'
            || b == '~') {
            out += QChar(b);
        } else if (b == ' ') {
            // No clash with a real plus sign, which takes the branch below and becomes "%2B".
            out += u'+';
        } else {
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 15]);
        }
    }
    return out;
}

QString MyBiliPlugin_c::signQuery(WbiParams params, const QString &mixinKey)
{
    // Plain text order of the names (by UTF-16 code unit, which orders ASCII names by their codes).
    std::stable_sort(params.begin(), params.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &[name, value] : params) {
        QString written;
        if (const auto *t = std::get_if<QString>(&value))
            written = encodeComponent(*t);
        else if (const auto *n = std::get_if<qint64>(&value))
            written = QString::number(*n);
        else
            written = std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
        pairs << encodeComponent(name) + u'=' + written;
    }
    const QString query = pairs.join(u'&');
    // The key is hashed straight after the query but never sent: for mid=5 and wts=100 the digest
    // covers "mid=5&wts=100" plus the mixin key. The hash holds only for this exact text, so the
    // query must not be reordered or encoded again afterwards.
    const QByteArray digest = QCryptographicHash::hash((query + mixinKey).toUtf8(), QCryptographicHash::Md5).toHex();
    return query + QStringLiteral("&w_rid=") + QString::fromLatin1(digest);
}

QCoro::Task<std::optional<QString>> MyBiliPlugin_c::encodeWbiQuery(WbiParams &params)
{
    if (!co_await flushWbi())
        co_return std::nullopt;
    // Read after flushWbi, so time spent waiting for the keys does not make the stamp old. The
    // division drops the milliseconds.
    const qint64 wts = now().toMSecsSinceEpoch() / 1000;
    // Drops a stamp from an earlier call, so a reused list does not carry two.
    params.removeIf([](const auto &p) { return p.first == QLatin1String("wts"); });
    params.append({QStringLiteral("wts"), WbiValue(wts)});
    co_return signQuery(params, wbi.mixinKey);
}

// ---- cookies

bool _BiliCookies_c::isAvailable() const
{
    // expiresAt starts at 0, so the first call fetches.
    return MyBiliPlugin_c::now().toMSecsSinceEpoch() < expiresAt;
}

std::optional<std::pair<QNetworkCookie, std::optional<qint64>>> _BiliCookies_c::parseSetCookie(const QByteArray &line)
{
    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(line);
    if (parsed.isEmpty() || parsed.first().name().isEmpty())
        return std::nullopt;
    QNetworkCookie cookie = parsed.first();
    // Only the Expires attribute sets the expiry; Qt also turns a Max-Age into an expiration
    // date, so Expires is read on its own.
    std::optional<qint64> expires;
    for (const QByteArray &attribute : line.split(';')) {
        const QByteArray trimmed = attribute.trimmed();
        if (!trimmed.toLower().startsWith("expires="))
            continue;
        // A dummy cookie carries the attribute so that Qt's own parser reads the date. A date Qt
        // cannot read leaves any earlier value in place.
        const QList<QNetworkCookie> only = QNetworkCookie::parseCookies("x=y; " + trimmed);
        if (!only.isEmpty() && only.first().expirationDate().isValid())
            expires = only.first().expirationDate().toMSecsSinceEpoch();
    }
    // An invalid date makes this a session cookie and clears any date Qt derived from Max-Age.
    cookie.setExpirationDate(expires ? QDateTime::fromMSecsSinceEpoch(*expires, Qt::UTC) : QDateTime());
    return std::pair{cookie, expires};
}

QCoro::Task<bool> _BiliCookies_c::flushCookies()
{
    if (isAvailable())
        co_return true;
    // Cleared before the request, so cookies of two replies are not mixed and a failed fetch
    // leaves none behind.
    cookies.clear();
    MyNetBiliGetOpt opt{.headerType = MyBiliHeaders_e::None};
    const MyNetResp resp = co_await MyNet_c::to()->bili_get(MyBiliUrl_e::www(), std::move(opt));
    if (!resp || resp->statusCode != 200)
        co_return false;
    for (const auto &[name, value] : resp->headers) {
        if (!name.toLower().contains("set-cookie"))
            continue;
        // Qt joins repeated header lines with "\n".
        for (const QByteArray &line : value.split('\n')) {
            const auto cookie = parseSetCookie(line);
            if (!cookie)
                continue;
            cookies << cookie->first;
            // The last Expires wins, not the earliest: lines expiring at 2000 and then 1000 leave
            // 1000.
            if (cookie->second)
                expiresAt = *cookie->second;
        }
    }
    // Also reached when the reply set no cookie at all; the list is then empty.
    co_return true;
}

std::optional<QString> _BiliCookies_c::getString() const
{
    // Nothing, rather than an empty text, lets searchType leave the Cookie header out.
    if (cookies.isEmpty())
        return std::nullopt;
    QStringList pairs;
    for (const QNetworkCookie &c : cookies)
        pairs << QString::fromUtf8(c.name()) + u'=' + QString::fromUtf8(c.value());
    return pairs.join(QStringLiteral("; "));
}
