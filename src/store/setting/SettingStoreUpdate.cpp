// The settings store's version checks: the latest and the lowest supported version of this
// system's client, the change log, and the update sheet.
#include "SettingStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyEntityJson.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyResponse_c.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "SingletionDBManager.h"

#include <QDateTime>
#include <QPointer>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("SettingStore"));
    return logger;
}

// Bundles the query with the text for code 4011, the one error text that differs between the
// requests below.
MyNetGetOpt requestOpt(const QString &tip4011, MyQuery query)
{
    MyErrTipStr_c tips;
    tips.addAll({{4011, tip4011}});
    return MyNetGetOpt{.errTipObj = tips, .queryParameters = std::move(query)};
}

// Restricts the answer to the running system and this build's branch. getVersionLog writes its own
// query, which leaves the branch out.
MyQuery versionQuery()
{
    return {{QStringLiteral("type"), ProcedureUpdateEntity_c::runningSystemType},
            {QStringLiteral("branch"), SettingStore::appBranchStr}};
}

// One version record from a reply whose data must be a non-empty object; nothing otherwise.
std::optional<ProcedureUpdateEntity_c> recordOf(const MyResponse_c &reply, const char *what)
{
    // A refused or empty reply, or one whose data is no object, gives none without a log entry;
    // only an object that cannot be read as a record is logged.
    if (!reply.isSuccess({.checkDataNotEmpty = true}) || !reply.data.is_object())
        return std::nullopt;
    try {
        return ProcedureUpdateEntity_c::fromJson(reply.data);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QString::fromLatin1(what), QStringList{myjson::errorText(e), reply.toString()}));
    }
    return std::nullopt;
}

// Expects seconds, not milliseconds, and formats them in the time zone of the system.
QString localTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLastVersion(bool doErrTip)
{
    // Guards the members after the co_await: the store may be destroyed while the request is under
    // way.
    QPointer<SettingStore> self(this);
    MyNetGetOpt opt = requestOpt(QStringLiteral("新版本信息获取失败"), versionQuery());
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/procedure/get/lastVersion"), doErrTip,
                                                         std::move(opt));
    const MyResponse_c reply = MyResponse_c::fromResp(resp);
    std::optional<ProcedureUpdateEntity_c> record = recordOf(reply, "lastVersion");
    // A success whose data is no version record: the client showed nothing.
    if (!record && doErrTip && reply.isSuccess())
        MyPopup::showSWinToast(QStringLiteral("新版本信息获取失败"));
    // Stored whether or not it is newer than the running client, so readers such as
    // prepareUpdateSheet compare the version themselves. A failed request leaves the earlier
    // record in place.
    if (record && self)
        lastVersion = record;
    co_return record;
}

// Separates "no answer" from "answered, but nothing to offer", which checkUpdate folds into the
// same none. A page that reports the result to the user needs the difference.
QCoro::Task<SettingStore::UpdateCheck> SettingStore::checkUpdateAnswer(bool doErrTip, bool enableIgnore)
{
    QPointer<SettingStore> self(this);
    const std::optional<ProcedureUpdateEntity_c> latest = co_await getLastVersion(doErrTip);
    if (!latest || !self)
        co_return UpdateCheck{};
    // With client 10 and ignored version 12, version 12 is held back when enableIgnore is set and
    // 13 is offered. Without enableIgnore, 11 and 12 are offered too, while 10 never is.
    const bool offered = latest->version > TESSELO_VERSION_CODE && (!enableIgnore || latest->version > m_ignoreVersion);
    if (!offered)
        co_return UpdateCheck{.answered = true};
    // Asked only when there is something to offer. The result is used through lowestVersion, where
    // isNecessaryUpdate finds it, so the return value is dropped. Afterwards only locals are read,
    // so the store needs no further check.
    co_await getLowestVersion();
    co_return UpdateCheck{.answered = true, .newer = latest};
}

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::checkUpdate(bool doErrTip, bool enableIgnore)
{
    const UpdateCheck check = co_await checkUpdateAnswer(doErrTip, enableIgnore);
    co_return check.newer;
}

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLowestVersion()
{
    QPointer<SettingStore> self(this);
    MyNetGetOpt opt = requestOpt(QStringLiteral("最低版本支持获取失败"), versionQuery());
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/procedure/get/lowestVersion"), true,
                                                         std::move(opt));
    std::optional<ProcedureUpdateEntity_c> record = recordOf(MyResponse_c::fromResp(resp), "lowestVersion");
    // The caller still gets the record when the store is gone; only the storing is skipped.
    if (!self)
        co_return record;
    if (record) {
        lowestVersion = record;
    } else {
        // Never lock the user into a required update because the check failed.
        ProcedureUpdateEntity_c fallback;
        // isNecessaryUpdate demands exactly 100, so 200 answers no. Because the fallback fills
        // lowestVersion, later calls do not repeat the request on their own; the caller of this
        // method still gets none and can see that it failed.
        fallback.necessary = 200;
        lowestVersion = fallback;
    }
    co_return record;
}

QCoro::Task<bool> SettingStore::isNecessaryUpdate()
{
    QPointer<SettingStore> self(this);
    // Fetches the lowest version only when no earlier call has left a record or a fallback.
    if (!lowestVersion) {
        co_await getLowestVersion();
        if (!self)
            co_return false;
    }
    // All three conditions must hold. For client 10, a lowest version of 12 with necessary 100
    // makes the update required; a lowest version of 10, or necessary 200, does not.
    co_return lowestVersion && lowestVersion->necessary == 100 && lowestVersion->version > TESSELO_VERSION_CODE;
}

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getVersionLog(qint64 from)
{
    QPointer<SettingStore> self(this);
    MyNetGetOpt opt = requestOpt(QStringLiteral("更新日志获取失败"),
                                 {{QStringLiteral("from"), QString::number(from)},
                                  {QStringLiteral("type"), ProcedureUpdateEntity_c::runningSystemType}});
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/procedure/get/versionLog"), true,
                                                         std::move(opt));
    const MyResponse_c reply = MyResponse_c::fromResp(resp);
    // As in getDownloadList, an empty array is a valid answer and gives an empty list, not none.
    if (!reply.isSuccess() || !reply.data.is_array())
        co_return std::nullopt;
    QList<ProcedureUpdateEntity_c> records;
    try {
        for (const ordered_json &item : reply.data)
            records << ProcedureUpdateEntity_c::fromJson(item);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("versionLog"), QStringList{myjson::errorText(e), reply.toString()}));
        co_return std::nullopt;
    }
    // Only the log that starts at the running version is kept, because prepareUpdateSheet shows
    // versionLog as the changes since this client. A log asked for from another version goes to
    // its caller alone.
    if (self && from == TESSELO_VERSION_CODE)
        versionLog = records;
    co_return records;
}

QString SettingStore::buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>> &list)
{
    if (!list)
        return QString();
    QString text;
    // Walks the list from its end, so the last record of the reply is printed first: 11, 12, 13
    // reads as 13, 12, 11.
    for (auto it = list->crbegin(); it != list->crend(); ++it) {
        text += QStringLiteral("## ") + it->version_str + u'\n';
        if (it->created_time > 0)
            text += QStringLiteral("` ") + localTime(it->created_time) + QStringLiteral(" `\n");
        if (it->important == 100)
            text += QStringLiteral("` ") + MyViewStr_e::tag_update_important() + QStringLiteral(" `\n");
        // The spaces in "- - -" matter: Markdown takes "---" directly below a line of text as the
        // mark of a heading, while the spaced form draws a rule between versions.
        text += it->log + QStringLiteral("\n- - -\n");
    }
    return text;
}

QCoro::Task<std::optional<SettingStore::UpdateSheet_c>> SettingStore::prepareUpdateSheet()
{
    QPointer<SettingStore> self(this);
    // Works from the version stored by an earlier getLastVersion and does not ask for it itself,
    // so without such a check, or when the client is up to date, there is no sheet.
    if (!lastVersion || lastVersion->version <= TESSELO_VERSION_CODE)
        co_return std::nullopt;
    // A failure here is not fatal: versionLog stays unset, buildVersionLogToMDText turns that into
    // an empty text, and the sheet still opens.
    if (!versionLog)
        co_await getVersionLog();
    // The store is tested first because it may have gone during the request above, and
    // lowestVersion must not be read then.
    if (self && !lowestVersion)
        co_await getLowestVersion();
    if (!self || !lastVersion)
        co_return std::nullopt;
    // The version and the log text are copied before the next co_await, so the sheet's content
    // does not depend on the store's members afterwards. lowestVersion is set by now, so
    // isNecessaryUpdate needs no request.
    UpdateSheet_c sheet{.version = *lastVersion, .logText = buildVersionLogToMDText(versionLog)};
    sheet.necessary = co_await isNecessaryUpdate();
    co_return sheet;
}

void SettingStore::setIgnoreVersion(qint64 version)
{
    // Like the notice mark, this one only rises, so ignoring an older version cannot bring back an
    // offer for a newer one already ignored.
    if (version <= m_ignoreVersion)
        return;
    // Changed before the write is started, so the next checkUpdateAnswer respects it even while
    // the database is still busy.
    m_ignoreVersion = int(version);
    myDetach(GlobalStore::database_s()->singletion->setValue(ignoreVersionRow, QString::number(version)),
             QStringLiteral("setIgnoreVersion"), mylog());
}

QCoro::Task<> SettingStore::showUpdate()
{
    QPointer<SettingStore> self(this);
    const std::optional<UpdateSheet_c> sheet = co_await prepareUpdateSheet();
    if (!sheet || !self)
        co_return;
    // A required update cannot be dismissed. The sheet gets plain values, with the important code
    // already reduced to a yes or no.
    MySheetOpt opt{.enableDismissible = !sheet->necessary,
                   .contentProperties = {{QStringLiteral("versionStr"), sheet->version.version_str},
                                         {QStringLiteral("version"), sheet->version.version},
                                         {QStringLiteral("important"), sheet->version.important == 100},
                                         {QStringLiteral("necessary"), sheet->necessary},
                                         {QStringLiteral("logText"), sheet->logText}}};
    // Not awaited: the sheet stays open as long as the user likes.
    myDetach(MyPopup::showBottomSheet(QVariant(updateSheetUrl()), MyViewStr_e::labelText_update(), std::move(opt)),
             QStringLiteral("showUpdate"), mylog());
}

QUrl SettingStore::updateSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/setting/MyUpdateSheet.qml"));
}
