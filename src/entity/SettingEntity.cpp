/*
 * Turns the service's version and notice answers into records and back, one toJson and fromJson
 * pair per record. A version's packages take a detour: they travel as JSON text inside a string,
 * so reading parses twice, first the answer and then, through readDownlist, that inner text. A
 * wrong type in the outer object throws to the caller, while a fault in the inner text is caught
 * and logged here.
 */
#include "SettingEntity.h"

#include "MyEntityJson.h"

namespace {

// The logger is built on first use rather than at program start, so it does not depend on the
// order in which other static objects are initialised.
const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

QList<ProcedureUpdateDownlistEntity_c> readDownlist(const QString &text)
{
    // Declared outside the try block, so packages appended before an exception are still there for
    // the return.
    QList<ProcedureUpdateDownlistEntity_c> out;
    try {
        const ordered_json list = myjson::parse(myjson::view(text.toUtf8()));
        if (!list.is_array())
            throw MyJsonTypeError("downlist: expected an array");
        for (const ordered_json &item : list)
            out << ProcedureUpdateDownlistEntity_c::fromJson(item);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{myjson::errorText(e), text}));
    }
    return out;
}

} // namespace

ordered_json ProcedureUpdateDownlistEntity_c::toJson() const
{
    ordered_json j;
    j["name"] = toStd(name);
    j["depict"] = toStd(depict);
    j["link"] = toStd(link);
    return j;
}

ProcedureUpdateDownlistEntity_c ProcedureUpdateDownlistEntity_c::fromJson(const ordered_json &json)
{
    ProcedureUpdateDownlistEntity_c e;
    e.name = myjson::getStr(json, "name");
    e.depict = myjson::getStr(json, "depict");
    e.link = myjson::getStr(json, "link");
    return e;
}

ordered_json ProcedureUpdateEntity_c::toJson() const
{
    // An empty list is written as the text "[]". That is not an empty text, so fromJson parses it
    // and gets no packages again, without a log entry.
    ordered_json list = ordered_json::array();
    for (const auto &d : downlist)
        list.push_back(d.toJson());
    ordered_json j;
    j["name"] = toStd(name);
    j["version"] = version;
    j["version_str"] = toStd(version_str);
    j["type"] = toStd(type);
    j["branch"] = toStd(branch);
    j["access"] = access;
    j["important"] = important;
    j["necessary"] = necessary;
    j["link"] = toStd(link);
    // Written as the service sends it: a text holding the array.
    j["downlist"] = dumpJsonStd(list);
    j["depict"] = toStd(depict);
    j["log"] = toStd(log);
    j["created_time"] = created_time;
    return j;
}

ProcedureUpdateEntity_c ProcedureUpdateEntity_c::fromJson(const ordered_json &json)
{
    // Called only for the type check; the results are dropped. A wrong type in one of these keys
    // throws before the record is filled.
    for (const char *key : {"id", "uid", "state", "lasted_time"})
        myjson::getOptInt(json, key);
    ProcedureUpdateEntity_c e;
    e.name = myjson::getStr(json, "name");
    e.version = myjson::getInt(json, "version", -1);
    e.version_str = myjson::getStr(json, "version_str");
    e.type = myjson::getOptStr(json, "type").value_or(runningSystemType);
    e.branch = myjson::getOptStr(json, "branch").value_or(QStringLiteral("Main"));
    e.access = myjson::getInt(json, "access", -1);
    e.important = myjson::getInt(json, "important", -1);
    e.necessary = myjson::getInt(json, "necessary", -1);
    e.link = myjson::getStr(json, "link");
    // The emptiness test comes before parsing because "" is not valid JSON and would be logged as
    // an error.
    if (const ordered_json *list = myjson::find(json, "downlist"); list && list->is_string() && !list->get_ref<const std::string &>().empty())
        e.downlist = readDownlist(myjson::toStr(*list, "downlist"));
    e.depict = myjson::getStr(json, "depict");
    e.log = myjson::getStr(json, "log");
    e.created_time = myjson::getInt(json, "created_time", -1);
    return e;
}

ordered_json ProcedureNoticeEntity_c::toJson() const
{
    ordered_json j;
    j["id"] = id;
    j["title"] = toStd(title);
    j["content"] = toStd(content);
    j["created_time"] = created_time;
    return j;
}

ProcedureNoticeEntity_c ProcedureNoticeEntity_c::fromJson(const ordered_json &json)
{
    // As with versions, these keys are checked and their values discarded, so a wrong type still
    // rejects the notice.
    for (const char *key : {"uid", "access", "state", "lasted_time"})
        myjson::getOptInt(json, key);
    ProcedureNoticeEntity_c e;
    e.id = myjson::getInt(json, "id", -1);
    e.title = myjson::getStr(json, "title");
    e.content = myjson::getStr(json, "content");
    e.created_time = myjson::getInt(json, "created_time", -1);
    return e;
}
