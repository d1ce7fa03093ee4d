#include "UserEntity.h"

#include "MyEntityJson.h"

using namespace myjson;

namespace {

const MyLogger &log()
{
    static const MyLogger logger(QStringLiteral("UserStore"));
    return logger;
}

} // namespace

UserPrivateEntity_c UserPrivateEntity_c::fromJson(const ordered_json &obj)
{
    UserPrivateEntity_c u;
    u.uid = getInt(obj, "uid", -1);
    u.name = getStr(obj, "name");
    u.passwd = getStr(obj, "passwd");
    u.jwt = getOptStr(obj, "jwt");
    return u;
}

UserPrivateEntity_c UserPrivateEntity_c::fromJsonStr(const QString &text)
{
    try {
        const ordered_json j = parse(view(text.toUtf8()));
        if (!j.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
        return fromJson(j);
    } catch (const nlohmann::json::parse_error &e) {
        // The parser's own message quotes the text it last read: only where it stopped is logged.
        log().severe(MyLogItem(QStringLiteral("json 解析错误"),
                               QStringList{QStringLiteral("not JSON (byte %1)").arg(qulonglong(e.byte))}));
    } catch (const std::exception &e) {
        log().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{errorText(e)}));
    }
    return UserPrivateEntity_c();
}

ordered_json UserPrivateEntity_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["uid"] = uid;
    j["name"] = toStd(name);
    j["passwd"] = "";
    j["jwt"] = optToJson(jwt);
    return j;
}
