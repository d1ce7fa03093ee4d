/*
 * Converts user records to and from ordered JSON objects. The full read and the merge of
 * UserDataEntity_c share one routine, readInto, whose flag decides whether a key without a value
 * resets its field or leaves it alone. The text readers parse, insist on an object and turn
 * exceptions into a log entry plus a fallback result, while the readers that take an object let
 * exceptions out. Writing is independent of that routine, so a new field has to be added both to
 * readInto and to toJson.
 */
#include "UserEntity.h"

#include "MyEntityJson.h"

using namespace myjson;

namespace {

// Built when the first entry is logged, so it does not depend on the order in which static objects
// are initialised.
const MyLogger &log()
{
    static const MyLogger logger(QStringLiteral("UserStore"));
    return logger;
}

// The parser's own message quotes the text it last read: only where it stopped is logged.
QString parseErrorText(const nlohmann::json::parse_error &e) { return QStringLiteral("not JSON (byte %1)").arg(qulonglong(e.byte)); }

// Reads each field of the table that the map holds, in field order; `all` also resets the
// absent ones to their defaults.
void readInto(const ordered_json &obj, UserDataEntity_c &u, bool all)
{
    // The numeric and boolean fallbacks come from a default record, so the initialisers in the
    // header stay their single source.
    const UserDataEntity_c def;
    // With level 7 in the record and no "level" key, a merge keeps 7 and a full read gives 0.
    const auto intField = [&](const char *key, qint64 &field, qint64 fallback) {
        if (const std::optional<qint64> v = getOptInt(obj, key))
            field = *v;
        else if (all)
            field = fallback;
    };
    const auto strField = [&](const char *key, QString &field) {
        if (const std::optional<QString> v = getOptStr(obj, key))
            field = *v;
        else if (all)
            field.clear();
    };
    // The key is looked up first because getBool yields a value either way: without the test, a
    // merge would overwrite a flag the map does not mention.
    const auto boolField = [&](const char *key, bool &field, bool fallback) {
        if (find(obj, key))
            field = getBool(obj, key, fallback);
        else if (all)
            field = fallback;
    };
    intField("uid", u.uid, def.uid);
    strField("name", u.name);
    // An empty text merged over "abc" fails this condition and the next one, so "abc" stays; a
    // full read takes the empty text.
    if (const std::optional<QString> v = getOptStr(obj, "passwd"); v && (all || !v->isEmpty()))
        u.passwd = *v;
    else if (all)
        u.passwd.clear();
    intField("state", u.state, def.state);
    intField("usid", u.usid, def.usid);
    strField("phone", u.phone);
    strField("email", u.email);
    intField("created_time", u.created_time, def.created_time);
    // Unlike passwd, an empty icon text counts as a value here, so a merge replaces the old avatar
    // with an empty reference.
    if (const std::optional<QString> v = getOptStr(obj, "icon"))
        u.icon = UserDataEntity_c::iconFrom(*v);
    else if (all)
        u.icon = MySrc_c<MySrcInfo_c>();
    strField("motto", u.motto);
    intField("sex", u.sex, def.sex);
    intField("birthday", u.birthday, def.birthday);
    intField("level", u.level, def.level);
    intField("experience", u.experience, def.experience);
    boolField("has_tag_qq", u.has_tag_qq, def.has_tag_qq);
    boolField("has_tag_wx", u.has_tag_wx, def.has_tag_wx);
    intField("listen_len", u.listen_len, def.listen_len);
    intField("createPlayList_num", u.createPlayList_num, def.createPlayList_num);
    intField("starPlayList_num", u.starPlayList_num, def.starPlayList_num);
    intField("createSongNum", u.createSongNum, def.createSongNum);
    intField("createLyricNum", u.createLyricNum, def.createLyricNum);
}

} // namespace

MySrc_c<MySrcInfo_c> UserDataEntity_c::iconFrom(const QString &iconStr)
{
    return MySrc_c<MySrcInfo_c>::fromString(iconStr, MySrcInfo_c());
}

UserDataEntity_c UserDataEntity_c::fromJson(const ordered_json &obj)
{
    UserDataEntity_c u;
    readInto(obj, u, true);
    return u;
}

void UserDataEntity_c::cFromJson(const ordered_json &obj, UserDataEntity_c &record)
{
    readInto(obj, record, false);
}

bool UserDataEntity_c::cFromJsonStr(const QString &text, UserDataEntity_c &record)
{
    try {
        // The UTF-8 bytes are a temporary that lives until the end of this statement, so parsing
        // has to happen within it.
        const ordered_json j = parse(view(text.toUtf8()));
        if (!j.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
        // The merge writes straight into the caller's record. For {"name":"a","level":"x"} the
        // function returns false, yet name is already "a", so false does not mean the record is
        // unchanged.
        cFromJson(j, record);
        return true;
    } catch (const nlohmann::json::parse_error &e) {
        // parse_error derives from std::exception, so this handler has to stand before the general
        // one, which would log the parser's own message.
        log().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{parseErrorText(e)}));
    } catch (const std::exception &e) {
        log().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{errorText(e)}));
    }
    return false;
}

ordered_json UserDataEntity_c::toJson() const
{
    // ordered_json keeps insertion order, so the order of these statements is the key order of the
    // text.
    ordered_json j = ordered_json::object();
    j["uid"] = uid;
    j["name"] = toStd(name);
    j["passwd"] = toStd(passwd);
    j["state"] = state;
    j["usid"] = usid;
    j["phone"] = toStd(phone);
    j["email"] = toStd(email);
    j["created_time"] = created_time;
    j["icon"] = toStd(icon.toString());
    j["motto"] = toStd(motto);
    j["sex"] = sex;
    j["birthday"] = birthday;
    j["level"] = level;
    j["experience"] = experience;
    j["has_tag_qq"] = has_tag_qq;
    j["has_tag_wx"] = has_tag_wx;
    j["listen_len"] = listen_len;
    j["createPlayList_num"] = createPlayList_num;
    j["starPlayList_num"] = starPlayList_num;
    j["createSongNum"] = createSongNum;
    j["createLyricNum"] = createLyricNum;
    return j;
}

std::optional<QString> UserIpInfo_c::showText() const
{
    // Nothing fills the record, so there is never a tag to show.
    return std::nullopt;
}

UserPrivateEntity_c UserPrivateEntity_c::fromJson(const ordered_json &obj)
{
    UserPrivateEntity_c u;
    u.uid = getInt(obj, "uid", -1);
    u.name = getStr(obj, "name");
    u.passwd = getStr(obj, "passwd");
    // Kept optional so that "no token" stays distinct from an empty text.
    u.jwt = getOptStr(obj, "jwt");
    return u;
}

UserPrivateEntity_c UserPrivateEntity_c::fromJsonStr(const QString &text)
{
    try {
        const ordered_json j = parse(view(text.toUtf8()));
        if (!j.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
        // The record is local to fromJson, so a wrong type in a late field discards it whole,
        // unlike the merge above.
        return fromJson(j);
    } catch (const nlohmann::json::parse_error &e) {
        log().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{parseErrorText(e)}));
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
    // A literal rather than the member: a record read with a non-empty passwd loses it on the next
    // write and then compares unequal to its reread copy.
    j["passwd"] = "";
    j["jwt"] = optToJson(jwt);
    return j;
}
