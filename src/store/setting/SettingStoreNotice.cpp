// The settings store's notices and the announcement at the end of the start: the latest notice of
// the maker, the notice sheet and the ignore rule, and what the start tells of a newer version.
#include "SettingStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyEntityJson.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyResponse_c.h"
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

// The snack bar's button "查看": runs `show` on the store while the store lives.
MySnackBar_c::Button watchButton(SettingStore *store, QCoro::Task<> (SettingStore::*show)(), const QString &what)
{
    // The snack bar can outlive the store, so the button holds a QPointer, and a tap after the
    // store is gone does nothing. The tap handler is synchronous and cannot await, which is why
    // the coroutine is detached; `what` names it for the log.
    return {.text = MyViewStr_e::btn_updateMsg_watch(), .onTap = MyHandler_c<>::sync([self = QPointer(store), show, what] {
                if (self)
                    myDetach((self.data()->*show)(), what, mylog());
            })};
}

} // namespace

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::getLastNotice(bool doErrTip)
{
    // The store may be destroyed while the request is under way, so members are touched after the
    // co_await only once this pointer has been checked.
    QPointer<SettingStore> self(this);
    MyErrTipStr_c tips;
    tips.addAll({{4011, QStringLiteral("新公告获取失败")}});
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<MyNetResp> request =
        MyNet_c::to()->myGet(QStringLiteral("/api/procedure/get/lastNotice"), doErrTip, MyNetGetOpt{.errTipObj = tips});
    const MyNetResp resp = co_await std::move(request);
    const MyResponse_c reply = MyResponse_c::fromResp(resp);
    // Empty data: the service has no notice. A failed reply the client has shown already.
    if (!reply.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    std::optional<ProcedureNoticeEntity_c> notice;
    try {
        // Data that is not empty can still be an array or a text. Throwing here sends that case
        // through the same log entry and toast as a record with unreadable fields.
        if (!reply.data.is_object())
            throw MyJsonTypeError("lastNotice: expected an object");
        notice = ProcedureNoticeEntity_c::fromJson(reply.data);
    } catch (const std::exception &e) {
        // A success the client showed nothing of.
        mylog().severe(MyLogItem(QStringLiteral("lastNotice"), QStringList{myjson::errorText(e), reply.toString()}));
        // A caller that asked for silence, such as the check at the start, gets only the log
        // entry.
        if (doErrTip)
            MyPopup::showSWinToast(QStringLiteral("新公告获取失败"));
        co_return std::nullopt;
    }
    // The notice is returned even when the store is gone. After a failure this line is not
    // reached, so the notice held before stays available to showNotice.
    if (self)
        lastNotice = notice;
    co_return notice;
}

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::checkNotice(bool doErrTip, bool enableIgnore)
{
    QPointer<SettingStore> self(this);
    const std::optional<ProcedureNoticeEntity_c> notice = co_await getLastNotice(doErrTip);
    // Without the store the ignore mark can no longer be read, so a notice that did arrive is
    // dropped as well.
    if (!notice || !self)
        co_return std::nullopt;
    // The mark covers its own id and everything below: with 7 ignored, notice 7 is held back and 8
    // passes. getLastNotice has stored the notice by now, so showNotice can still open an ignored
    // one.
    if (enableIgnore && notice->id <= m_ignoreNoticeId)
        co_return std::nullopt;
    co_return notice;
}

// Judges the notice already held and sends no request; before the first successful getLastNotice
// it is false.
bool SettingStore::hasNewNotice() const { return lastNotice && lastNotice->id > m_ignoreNoticeId; }

QString SettingStore::noticeMarkdown(const ProcedureNoticeEntity_c &notice)
{
    QString text = QStringLiteral("## ") + notice.title + u'\n';
    // A time of 0 means that none is known; without this test the sheet would show a date in 1970.
    // The backticks render the time as inline code under the heading.
    if (notice.created_time > 0)
        text += QStringLiteral("` ")
                + QDateTime::fromSecsSinceEpoch(notice.created_time).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                + QStringLiteral(" `\n");
    return text + u'\n' + notice.content + u'\n';
}

QUrl SettingStore::noticeSheetUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/setting/MyNoticeSheet.qml"));
}

QCoro::Task<> SettingStore::showNotice()
{
    if (!lastNotice) {
        MyPopup::showSWinToast(QStringLiteral("暂无新通知 ~ "));
        co_return;
    }
    // The sheet receives the id and the finished text as values, so a later getLastNotice does not
    // change a sheet that is already open.
    MySheetOpt opt{.contentProperties = {{QStringLiteral("noticeId"), lastNotice->id},
                                         {QStringLiteral("markdown"), noticeMarkdown(*lastNotice)}}};
    // Not awaited: the sheet stays open as long as the user likes.
    myDetach(MyPopup::showBottomSheet(QVariant(noticeSheetUrl()), QStringLiteral("新通知"), std::move(opt)),
             QStringLiteral("showNotice"), mylog());
    co_return;
}

void SettingStore::readNotice(qint64 id)
{
    // update() follows in every case, because setIgnoreNotice returns without a word when the id
    // is already covered.
    setIgnoreNotice(id);
    update();
}

void SettingStore::setIgnoreNotice(qint64 id)
{
    // The mark only rises: with 7 held, 5 is dropped and 9 is taken. Lowering it would make
    // notices the user has already dismissed count as new again.
    if (id <= m_ignoreNoticeId)
        return;
    // The member changes before the database write is started, so hasNewNotice gives the new
    // answer at once and nobody waits for the write.
    m_ignoreNoticeId = id;
    myDetach(GlobalStore::database_s()->singletion->setValue(ignoreNoticeIdRow, QString::number(id)),
             QStringLiteral("setIgnoreNotice"), mylog());
}

QCoro::Task<> SettingStore::announceAtStart()
{
    QPointer<SettingStore> self(this);
    // The version comes first and the notice is asked for only after it has been dealt with. Both
    // checks pass false for doErrTip and respect the ignore marks. A failed version check also
    // gives none and simply leads on to the notice.
    const std::optional<ProcedureUpdateEntity_c> newer = co_await checkUpdate(false, true);
    if (!self)
        co_return;
    if (newer) {
        // checkUpdate has fetched the lowest version before offering an update, so this normally
        // answers without another request.
        const bool necessary = co_await isNecessaryUpdate();
        if (!self)
            co_return;
        // A required update, or one marked important with 100, opens the sheet directly; any other
        // gets a snack bar that the user may pass over. showUpdate does not wait for the sheet to
        // close, so the notice check goes on behind it.
        if (necessary || newer->important == 100) {
            co_await showUpdate();
        } else {
            const QString line = MyViewStr_e::tip_update_msgContent() + u' ' + newer->version_str + u' ';
            MyPopup::showSnackBar(MyViewStr_e::tip_update_msgTitle(), line,
                                  {.button = watchButton(this, &SettingStore::showUpdate, QStringLiteral("showUpdate"))});
        }
        if (!self)
            co_return;
    }
    const std::optional<ProcedureNoticeEntity_c> notice = co_await checkNotice(false, true);
    if (!notice || !self)
        co_return;
    // getLastNotice stores the notice without calling update(), so it is done here.
    update();
    MyPopup::showSnackBar(MyViewStr_e::tip_notice_msgTitle(), notice->title,
                          {.button = watchButton(this, &SettingStore::showNotice, QStringLiteral("showNotice"))});
}
