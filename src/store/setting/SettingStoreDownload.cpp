// The settings store's calls behind the client download page and the version publishing form.
#include "SettingStore.h"

#include "MyEntityJson.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyResponse_c.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

} // namespace

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getDownloadList()
{
    // The text shown when the service answers with code 4011.
    MyErrTipStr_c tips;
    tips.addAll({{4011, QStringLiteral("下载列表获取失败")}});
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<MyNetResp> request =
        MyNet_c::to()->myGet(QStringLiteral("/api/procedure/get/download/list"), true, MyNetGetOpt{.errTipObj = tips});
    const MyNetResp resp = co_await std::move(request);
    const MyResponse_c reply = MyResponse_c::fromResp(resp);
    // An empty array passes this test and gives an empty list, so a caller can tell "no downloads"
    // from a failed request, which gives none.
    if (!reply.isSuccess() || !reply.data.is_array())
        co_return std::nullopt;
    // Prepending reverses the main builds while the others keep the order of the reply: main A,
    // other B, main C ends as C, A, B.
    QList<ProcedureUpdateEntity_c> records;
    try {
        for (const ordered_json &item : reply.data) {
            ProcedureUpdateEntity_c record = ProcedureUpdateEntity_c::fromJson(item);
            // The main builds lead, the last one answered first.
            if (record.branch == appBranchStr)
                records.prepend(std::move(record));
            else
                records.append(std::move(record));
        }
    } catch (const std::exception &e) {
        // One unreadable record discards the whole list, including the records already read, so
        // the page never gets a partial list. The reply is logged with the error to show which
        // record was at fault.
        mylog().severe(MyLogItem(QStringLiteral("downloadList"), QStringList{myjson::errorText(e), reply.toString()}));
        co_return std::nullopt;
    }
    co_return records;
}

// The record is taken by value, so it lives in the coroutine's own frame and stays valid while the
// request is under way, whatever the caller does with its copy. The download entries and the log
// travel in the form body, the remaining fields as query parameters.
QCoro::Task<bool> SettingStore::postAddVersion(ProcedureUpdateEntity_c record)
{
    // The entries are collected in an array that is then encoded to text, because the form field
    // "downlist" carries JSON as a string and not as a nested value.
    ordered_json downlist = ordered_json::array();
    for (const ProcedureUpdateDownlistEntity_c &entry : record.downlist)
        downlist.push_back(entry.toJson());
    ordered_json form = ordered_json::object();
    form["downlist"] = dumpJsonStd(downlist);
    form["log"] = toStd(record.log);
    MyNetPostOpt opt{.data = std::move(form),
                     .queryParameters = {{QStringLiteral("name"), record.name},
                                         {QStringLiteral("version"), QString::number(record.version)},
                                         {QStringLiteral("version_str"), record.version_str},
                                         {QStringLiteral("branch"), record.branch},
                                         {QStringLiteral("type"), record.type},
                                         {QStringLiteral("depict"), record.depict},
                                         {QStringLiteral("link"), record.link},
                                         {QStringLiteral("important"), QString::number(record.important)},
                                         {QStringLiteral("access"), QString::number(record.access)},
                                         {QStringLiteral("necessary"), QString::number(record.necessary)}}};
    // Created and awaited in two statements for the same reason as the request in getDownloadList.
    QCoro::Task<MyNetResp> request = MyNet_c::to()->myPost(QStringLiteral("/api/procedure/add/version"), std::move(opt));
    const MyNetResp resp = co_await std::move(request);
    // The caller learns only whether the version was accepted; the code and text of a refusal are
    // not passed on.
    co_return MyResponse_c::fromResp(resp).isSuccess();
}
