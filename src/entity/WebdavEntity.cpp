/*
 * Converts WebDAV connection records between WebdavEntity_c and ordered JSON, and builds the text
 * that refers to a file on a share. The list functions pass each element through the single-record
 * functions, so a record has one format in both places. Failures surface in three ways: the object
 * reader throws, the text reader logs and returns a default record, and the list reader hands the
 * message to its caller.
 */
#include "WebdavEntity.h"

#include "MyEntityJson.h"

#include <QRegularExpression>

using namespace myjson;

namespace {

const MyLogger &log()
{
    static const MyLogger logger(QStringLiteral("WebdavStore"));
    return logger;
}

// The text with the values of "username" and "passwd" masked: a record that cannot be read
// still holds them, and the log keeps no credential.
QString maskedCredentials(const QString &text)
{
    // Group 1 keeps the key, the colon and the opening quote. In the value, a backslash and the
    // character after it are consumed as one unit, so the escaped quote in a\"b does not end the
    // match early.
    static const QRegularExpression pair(QStringLiteral(R"re(("(?:username|passwd)"\s*:\s*")((?:[^"\\]|\\.)*)")re"));
    QString out = text;
    // The match includes the closing quote, so the replacement puts it back: "passwd": "ab"
    // becomes "passwd": "***".
    out.replace(pair, QStringLiteral("\\1***\""));
    return out;
}

} // namespace

WebdavEntity_c WebdavEntity_c::fromJson(const ordered_json &obj)
{
    WebdavEntity_c w;
    // The fallbacks repeat the header's initialisers (-1 here, 0 for the two times); change both
    // together, or a record read without a key differs from a fresh one.
    w.id = getInt(obj, "id", -1);
    w.uid = getInt(obj, "uid", -1);
    w.access = getInt(obj, "access", -1);
    w.state = getInt(obj, "state", -1);
    w.name = getStr(obj, "name");
    w.depict = getStr(obj, "depict");
    w.link = getStr(obj, "link");
    w.username = getStr(obj, "username");
    w.passwd = getStr(obj, "passwd");
    w.selfSignedCertPEM = getStr(obj, "selfSignedCertPEM");
    w.appinfo = WebdavAppSrc_c::fromString(getStr(obj, "appinfo"), WebdavAppInfo_c());
    w.created_time = getInt(obj, "created_time", 0);
    w.lasted_time = getInt(obj, "lasted_time", 0);
    return w;
}

WebdavEntity_c WebdavEntity_c::fromJsonStr(const QString &text)
{
    // Parsing, the object check and the field reads share one try, so a single field of the wrong
    // type gives the default record, not a half-read one.
    try {
        const ordered_json j = parse(view(text.toUtf8()));
        if (!j.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
        return fromJson(j);
    } catch (const std::exception &e) {
        log().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{errorText(e), maskedCredentials(text)}));
    }
    return WebdavEntity_c();
}

std::optional<QList<WebdavEntity_c>> WebdavEntity_c::listFromJson(const ordered_json &array, QString *error)
{
    try {
        if (!array.is_array())
            throw MyJsonTypeError(std::string("expected an array, got ") + array.type_name());
        // All or nothing: if the third of five items fails, the two already read are dropped with
        // this local list.
        QList<WebdavEntity_c> out;
        out.reserve(qsizetype(array.size()));
        for (const ordered_json &item : array) {
            if (!item.is_object())
                throw MyJsonTypeError(std::string("expected an object, got ") + item.type_name());
            out.append(fromJson(item));
        }
        return out;
    } catch (const std::exception &e) {
        // Written on failure only, so a caller's string keeps its old content after a successful
        // read.
        if (error)
            *error = errorText(e);
    }
    return std::nullopt;
}

ordered_json WebdavEntity_c::listToJson(const QList<WebdavEntity_c> &list)
{
    // Made an array explicitly: a default JSON value is null, and an empty list would then be
    // written as null instead of [].
    ordered_json out = ordered_json::array();
    for (const WebdavEntity_c &w : list)
        out.push_back(w.toJson());
    return out;
}

ordered_json WebdavEntity_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["id"] = id;
    j["uid"] = uid;
    j["access"] = access;
    j["state"] = state;
    j["name"] = toStd(name);
    j["depict"] = toStd(depict);
    j["link"] = toStd(link);
    j["username"] = toStd(username);
    j["passwd"] = toStd(passwd);
    j["selfSignedCertPEM"] = toStd(selfSignedCertPEM);
    j["appinfo"] = toStd(appinfo.toString());
    j["created_time"] = created_time;
    j["lasted_time"] = lasted_time;
    return j;
}

QString webdavInnerSrcText(qint64 connectionId, const QString &path)
{
    // Connection 12 and the path /a/b.mp3 give a reference with the value "12" whose info carries
    // the path exactly as passed in.
    WebdavSrcInfo_c info;
    info.type = MySrcType_e::MyId;
    info.path = path;
    return WebdavSrc_c(QString::number(connectionId), info).toString();
}
