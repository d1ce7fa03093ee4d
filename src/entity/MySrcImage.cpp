/*
 * Turns a picture reference into one URI according to its kind. toUri first lets replacePath put
 * the service address before service-relative values, then branches on the kind; cached and WebDAV
 * pictures are looked up through the hooks, which all references share. A failure thrown in a
 * branch ends in the one catch, which logs it, while an unusable URI or an unknown connection
 * gives nothing without a log entry.
 */
#include "MySrcImage.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QDir>
#include <QFile>

namespace {

MySrcImage_c::Hooks &hookStore()
{
    static MySrcImage_c::Hooks h;
    return h;
}

QString servicePrefix()
{
    const auto &f = hookStore().servicePrefix;
    return f ? f() : QString();
}

// a without its trailing "/", one "/", b without its leading "/".
QString urlJoinPath(QString a, const QString &b)
{
    // Repeated slashes go too: "p//" and "//a" give "p/a".
    while (a.endsWith(u'/'))
        a.chop(1);
    qsizetype from = 0;
    while (from < b.size() && b[from] == u'/')
        ++from;
    return a + u'/' + b.mid(from);
}

std::optional<QUrl> fullUri(const QString &text)
{
    const QUrl u(text);
    // QUrl also counts a relative text such as "a/b" as valid, so the scheme is tested on its own.
    if (!u.isValid() || u.scheme().isEmpty())
        return std::nullopt;
    return u;
}

} // namespace

void MySrcImage_c::setHooks(Hooks h) { hookStore() = std::move(h); }
const MySrcImage_c::Hooks &MySrcImage_c::hooks() { return hookStore(); }

QString MySrcImage_c::replacePath(MySrcType_e kind) const
{
    if ((kind == MySrcType_e::UrlLink && src.startsWith(QLatin1String("/api/src/")))
        || src.startsWith(QLatin1String("/src/image")) || src.startsWith(QLatin1String("./src/image")))
        return urlJoinPath(servicePrefix(), src);
    return src;
}

std::optional<QString> MySrcImage_c::confinedCachePath(const QString &folder, const QString &id)
{
    // An empty folder would make the prefix below "/", and id "x" would then pass as "/x".
    if (folder.isEmpty() || id.contains(QChar(0)))
        return std::nullopt;
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(folder + u'/' + id);
    // The closing "/" keeps out a sibling whose name begins the same: for folder "/c", id
    // "../cc/x" cleans to "/cc/x", which starts with "/c" but not with "/c/".
    const QString inside = base.endsWith(u'/') ? base : base + u'/';
    if (!path.startsWith(inside) || path.size() == inside.size())
        return std::nullopt;
    return path;
}

std::optional<QUrl> MySrcImage_c::toUri() const
{
    const QString s = replacePath(info.type);
    try {
        switch (info.type) {
        case MySrcType_e::Bili:
        case MySrcType_e::UrlLink:
        case MySrcType_e::MyLink:
        case MySrcType_e::MyId:
        case MySrcType_e::MyCos:
        case MySrcType_e::Undefined: {
            const QUrl u(s);
            // QUrl reports an empty address as not valid, so the empty value needs its own test.
            return u.isValid() || s.isEmpty() ? std::optional<QUrl>(u) : std::nullopt;
        }
        case MySrcType_e::Webdav: {
            // The value is itself the text form of a second reference, whose info holds the path.
            // The base is looked up first, so even a full address needs a known connection.
            const WebdavSrc_c inner = WebdavSrc_c::fromString(s);
            const auto &lookup = hookStore().webdavBaseUrl;
            const std::optional<QString> base = lookup ? lookup(inner) : std::nullopt;
            if (!base)
                return std::nullopt;
            const QString &path = inner.info.path;
            const bool full = path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
            return fullUri(full ? path : urlJoinPath(*base, path));
        }
        case MySrcType_e::Local:
        case MySrcType_e::LocalCache:
            return QUrl::fromLocalFile(s);
        case MySrcType_e::LocalCacheId: {
            const auto &folder = hookStore().imageCacheFolder;
            if (!folder)
                throw MyException(QStringLiteral("no image cache folder"));
            const std::optional<QString> path = confinedCachePath(folder(), s);
            if (!path)
                throw MyException(QStringLiteral("cache id outside the image cache folder"));
            return QUrl::fromLocalFile(*path);
        }
        case MySrcType_e::Asset: {
            qsizetype from = 0;
            while (from < s.size() && s[from] == u'/')
                ++from;
            QFile f(QStringLiteral(":/") + s.mid(from));
            if (!f.open(QIODevice::ReadOnly))
                throw MyException(QStringLiteral("cannot load the built-in resource: ") + f.errorString());
            return QUrl(QStringLiteral("data:application/octet-stream;base64,") + QString::fromLatin1(f.readAll().toBase64()));
        }
        }
    } catch (const std::exception &e) {
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("MySrcImage_c.toUri"), QStringList{QString::fromUtf8(e.what()), s}));
    }
    // Reached after a logged failure, and for a kind that has no case above.
    return std::nullopt;
}
