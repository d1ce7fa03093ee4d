#pragma once

#include "MyNetTypes.h"
#include "MySrcImage.h"

#include <QString>
#include <QUrl>

// Where the image view takes a picture from, chosen by the kind of its reference:
//
//   empty value                    None: no loader (the view shows its error view or the fallback)
//   Undefined                      the view's own guess (autoAnalyse) takes its place first
//   Bili                           Network, with the Bilibili media headers for the address
//   UrlLink, MyId, Undefined       Network, no headers
//   MyLink                         Network, with the headers of the service's source hosts
//   MyCos                          Network, with the headers of the service's object storage
//   Webdav                         Webdav: resolved when loading, through the connection
//   Local, LocalCache              File: the value as a path
//   LocalCacheId                   File: the value inside the image cache folder (never outside it)
//   Asset                          Asset: the built-in resource ":/" + value
//
// Service-relative values ("/api/src/…", "/src/image…") get the service address in front
// (MySrcImage_c::replacePath).
enum class MyImageRoute_e { None, Network, File, Asset, Webdav };

struct MyImagePlan_c {
    MyImageRoute_e route = MyImageRoute_e::None;
    // Network: the address; File: the path; Asset: the resource path; Webdav: the text form of
    // the WebDAV reference (the picture reference's value).
    QString address;
    MyHeaderMap headers;

    bool operator==(const MyImagePlan_c &) const = default;
};

// The plan for a picture reference; autoKind stands in for the kind Undefined.
MyImagePlan_c myImagePlan(const MySrcImage_c &src, MySrcType_e autoKind = MySrcType_e::Undefined);

// The address of a WebDAV picture: the inner path itself when it is a full http(s) address, else
// the connection's base address joined with it (exactly one "/" between them).
QString myWebdavImageAddress(const QString &baseUrl, const QString &path);

// Whether two addresses share scheme, host and port (80 and 443 standing in for a missing port).
// Credentials of a connection go only to addresses of its own origin.
bool mySameOrigin(const QUrl &a, const QUrl &b);
