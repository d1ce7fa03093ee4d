#pragma once

#include "MySrc.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A picture reference: a plain MySrc_c whose kind says where the picture lies, resolved to one
// URI that the image component loads.
class MySrcImage_c : public MySrc_c<MySrcInfo_c> {
public:
    using MySrc_c<MySrcInfo_c>::MySrc_c;

    // Where the picture reference looks things up that other parts of the program own. Set once at
    // start-up, before the first picture is resolved; every hook may stay unset (a picture that
    // needs it then resolves to nothing).
    struct Hooks {
        // The configured address of the maker's service (ends with "/").
        std::function<QString()> servicePrefix;
        // The image cache folder, where covers extracted from audio files are kept by cache id.
        std::function<QString()> imageCacheFolder;
        // The base address of the WebDAV connection a reference names (the connection id is the
        // reference's value), without a reachability check; nothing for an unknown connection.
        std::function<std::optional<QString>(const WebdavSrc_c &)> webdavBaseUrl;
    };
    static void setHooks(Hooks hooks);
    static const Hooks &hooks();

    static MySrcImage_c fromMySrc(const MySrc_c<MySrcInfo_c> &s) { return MySrcImage_c(s.src, s.info); }
    static std::optional<MySrcImage_c> fromMySrcOrNull(const std::optional<MySrc_c<MySrcInfo_c>> &s)
    {
        return s ? std::optional<MySrcImage_c>(fromMySrc(*s)) : std::nullopt;
    }
    MySrc_c<MySrcInfo_c> toMySrc() const { return *this; }

    // The value with a service-relative address made absolute: for UrlLink a value starting with
    // "/api/src/", and for any kind one starting with "/src/image" or "./src/image", gets the
    // service address directly in front.
    QString replacePath(MySrcType_e kind) const;

    // The URI of the picture, or nothing:
    //  - Bili, UrlLink, MyLink, MyId, MyCos, Undefined: the rewritten value parsed as a URI (an
    //    empty value gives the empty URI);
    //  - Webdav: the inner path when it is a full http(s) address, else the connection's base
    //    address joined with it; nothing without a known connection or a scheme;
    //  - Local, LocalCache: the file URI of the value;
    //  - LocalCacheId: the file URI of image cache folder + "/" + value, when that path stays
    //    inside the folder ("../" or a path escaping it gives nothing);
    //  - Asset: a data URI of the built-in resource ":/" + value.
    // Failures are logged ("MySrcImage_c.toUri") and give nothing; nothing is thrown.
    std::optional<QUrl> toUri() const;
    // The file path of a LocalCacheId value inside `folder`, or nothing when it would leave it.
    static std::optional<QString> confinedCachePath(const QString &folder, const QString &id);
};
