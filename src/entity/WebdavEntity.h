#pragma once

// The records of WebDAV connections:
//   WebdavAppInfo_c   the info of a connection's reserved "appinfo" source: the kind alone
//   WebdavEntity_c    one connection as the maker's service keeps it
// A file on a share is a MySrc_c<WebdavSrcInfo_c> (MySrcInfo.h): kind MyId, the file's path in
// `path`, the connection id in decimal as its value. A song's WebDAV audio source holds that
// inner reference's text form as its value.
#include "MyJson.h"
#include "MySrc.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// The info of a connection's "appinfo" source. It adds no field; records made here carry the
// kind Undefined, so their "appinfo" text is empty.
struct WebdavAppInfo_c : MySrcInfo_c {
    WebdavAppInfo_c copyWith() const { return *this; }
};
using WebdavAppSrc_c = MySrc_c<WebdavAppInfo_c>;

// One WebDAV connection. JSON keys, in this order, each as its field: "id", "uid", "access",
// "state", "name", "depict", "link", "username", "passwd", "selfSignedCertPEM", "appinfo" (the
// source's text form), "created_time", "lasted_time".
//
// access: 0 private, 200 public (other users may play songs added from it). state: kept by the
// service; records made by the add page carry 200. selfSignedCertPEM: the PEM text of a server
// certificate the user trusts for this connection, "" for none. lasted_time is the sync time of
// the connection's cache row.
//
// A connection fetched by id arrives with link, username and passwd enciphered; the store
// deciphers them before anything else sees the record.
struct WebdavEntity_c {
    Q_GADGET
    // QML reads a connection through these (the connection pages, the pickers).
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 access MEMBER access)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString depict MEMBER depict)
    Q_PROPERTY(QString link MEMBER link)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(QString passwd MEMBER passwd)
    Q_PROPERTY(QString selfSignedCertPEM MEMBER selfSignedCertPEM)

public:
    qint64 id = -1;
    qint64 uid = -1;
    qint64 access = -1;
    qint64 state = -1;
    QString name;
    QString depict;
    QString link;
    QString username;
    QString passwd;
    QString selfSignedCertPEM;
    WebdavAppSrc_c appinfo;
    qint64 created_time = 0;
    qint64 lasted_time = 0;

    // Absent or null keys take their defaults; a value of the wrong JSON type throws
    // MyJsonTypeError; "appinfo" is read as a source text over a fresh WebdavAppInfo_c.
    static WebdavEntity_c fromJson(const ordered_json &obj);
    // Never throws: a text that is not such an object logs "json 解析错误" (through the WebDAV
    // store's logger, with the credentials of the text masked) and gives the default record.
    static WebdavEntity_c fromJsonStr(const QString &text);
    // A JSON array of records; nothing when the text is not an array of records (the error is
    // the caller's to log).
    static std::optional<QList<WebdavEntity_c>> listFromJson(const ordered_json &array, QString *error = nullptr);
    static ordered_json listToJson(const QList<WebdavEntity_c> &list);

    ordered_json toJson() const;
    // The JSON text of toJson: the form of the cache rows.
    QString toString() const { return dumpJson(toJson()); }
    // A deep copy: editing it never touches this record.
    WebdavEntity_c copyWith() const { return *this; }

    bool operator==(const WebdavEntity_c &) const = default;
};

Q_DECLARE_METATYPE(WebdavEntity_c)

// A file on a share as text: the inner reference's text form (the connection id after the info).
QString webdavInnerSrcText(qint64 connectionId, const QString &path);
