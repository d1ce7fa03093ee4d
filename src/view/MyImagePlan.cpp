/*
 * Turns a picture reference into the route, address and headers needed to load it, and offers two
 * helpers for WebDAV addresses and for deciding where credentials may go. A reference that cannot
 * be placed keeps the default plan, whose route is None.
 */
#include "MyImagePlan.h"

#include "MyGlobalUtil_c.h"
#include "MyNetHeaders_c.h"

MyImagePlan_c myImagePlan(const MySrcImage_c &src, MySrcType_e autoKind)
{
    MyImagePlan_c plan;
    if (src.src.isEmpty())
        return plan;
    // A kind set on the reference wins over autoKind. If both are Undefined, the value is fetched
    // as a network address without headers.
    const MySrcType_e kind = src.info.type == MySrcType_e::Undefined ? autoKind : src.info.type;
    const QString value = src.replacePath(kind);
    switch (kind) {
    case MySrcType_e::Bili:
        plan = {MyImageRoute_e::Network, value, MyNetHeaders_c::getBiliSrcHeaders(value)};
        break;
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyId:
    case MySrcType_e::Undefined:
        plan = {MyImageRoute_e::Network, value, {}};
        break;
    case MySrcType_e::MyLink:
        plan = {MyImageRoute_e::Network, value, MyNetHeaders_c::getMySrcHeaders(value)};
        break;
    case MySrcType_e::MyCos:
        plan = {MyImageRoute_e::Network, value, MyNetHeaders_c::getMyCosHeaders(value)};
        break;
    case MySrcType_e::Webdav:
        plan = {MyImageRoute_e::Webdav, value, {}};
        break;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
        plan = {MyImageRoute_e::File, value, {}};
        break;
    case MySrcType_e::LocalCacheId: {
        // Without a cache folder hook, or when confinedCachePath gives no path, the plan stays
        // None.
        const auto &folder = MySrcImage_c::hooks().imageCacheFolder;
        const std::optional<QString> path = folder ? MySrcImage_c::confinedCachePath(folder(), value) : std::nullopt;
        if (path)
            plan = {MyImageRoute_e::File, *path, {}};
        break;
    }
    case MySrcType_e::Asset: {
        // Leading slashes are dropped so that "/a/b.png" and "a/b.png" both become ":/a/b.png".
        qsizetype from = 0;
        while (from < value.size() && value[from] == u'/')
            ++from;
        plan = {MyImageRoute_e::Asset, QStringLiteral(":/") + value.mid(from), {}};
        break;
    }
    }
    return plan;
}

QString myWebdavImageAddress(const QString &baseUrl, const QString &path)
{
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    return urlJoinPath(baseUrl, path);
}

bool mySameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.isValid() && b.isValid() && !a.host().isEmpty()
           && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}
