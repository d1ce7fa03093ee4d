/*
 * Supplies the about page with its fixed texts and rows and carries out the two rows that need the
 * service, the update check and the change log. Each row names its action as a string, and the
 * page decides from it what to call or open. The controller holds no state of its own: the texts
 * come from constants, and the results of the asynchronous calls go straight back to the caller.
 * The task variants wrap those calls for QML.
 */
#include "AboutPageCtrl.h"

#include "GlobalStore.h"
#include "MyAboutConfig.h"
#include "MyPopup.h"
#include "MyViewStr.h"
#include "SettingStore.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

// Builds one row with all seven keys present, so the page can read each without checking. A row
// without its own confirmText shows its url in the question: the web site row displays its
// address, while the group row passes the group number to show instead.
QVariantMap row(const QString &svg, const QString &title, const QString &infoCross, const QString &action,
                const QString &confirmTitle = {}, const QString &url = {}, const QString &confirmText = {})
{
    return {{QStringLiteral("svg"), svg},
            {QStringLiteral("title"), title},
            {QStringLiteral("infoCross"), infoCross},
            {QStringLiteral("action"), action},
            {QStringLiteral("confirmTitle"), confirmTitle},
            {QStringLiteral("confirmText"), confirmText.isEmpty() ? url : confirmText},
            {QStringLiteral("url"), url}};
}

} // namespace

QString AboutPageCtrl::developer() { return MyAboutConfig::developer; }
QString AboutPageCtrl::rights() { return MyAboutConfig::rights; }
QString AboutPageCtrl::registration() { return MyAboutConfig::registration; }
QString AboutPageCtrl::registryUrl() { return MyAboutConfig::registryUrl; }
// The version macro has to be a string literal, because it is joined with its neighbours at
// compile time.
QString AboutPageCtrl::versionLine() { return QStringLiteral("V " TESSELO_VERSION_STR " - Public"); }

QString AboutPageCtrl::contactMarkdown()
{
    // The three values are filled in by one arg() call, so a percent sequence inside one of them
    // is not taken for a placeholder by the next.
    return QStringLiteral("## 邮箱\n- %1\n\n## Github\n- %2\n\n## 酷安\n- %3\n")
        .arg(MyAboutConfig::email, MyAboutConfig::github, MyAboutConfig::coolapk);
}

QVariantList AboutPageCtrl::rows() const
{
    // Template for the browser questions; %1 is replaced by the name of the target in each row
    // that uses it.
    const QString ask = QStringLiteral("是否跳转到浏览器访问 %1？");
    const QString group = QStringLiteral("群号：") + MyAboutConfig::groupNumber;
    // The url means different things by action: a web address for "confirm", a path inside the app
    // for "route". Rows whose action needs no target leave it empty.
    return {
        row(QStringLiteral("download"), MyViewStr_e::btn_checkUpdate(), QStringLiteral("开发者会不会又偷偷更新了呢"),
            QStringLiteral("checkUpdate")),
        row(QStringLiteral("page_d"), QStringLiteral("更新日志"), QStringLiteral("似乎记录了这个App的成长"),
            QStringLiteral("changeLog")),
        row(QStringLiteral("desktop_d"), QStringLiteral("官网"), MyAboutConfig::downloadUrl, QStringLiteral("confirm"),
            ask.arg(QStringLiteral("官网")), MyAboutConfig::downloadUrl),
        row(QStringLiteral("user_d"), MyViewStr_e::btn_contactMe(), MyAboutConfig::developer, QStringLiteral("developer")),
        row(QStringLiteral("comment"), QStringLiteral("内测交流群（QQ）"), group, QStringLiteral("confirm"),
            QStringLiteral("是否跳转加入 Tesselo内测交流Q群？"), MyAboutConfig::groupUrl, group),
        row(QStringLiteral("github"), QStringLiteral("Tesselo开源计划"), QStringLiteral("Github: TesseloMusic"),
            QStringLiteral("confirm"), ask.arg(QStringLiteral("Tesselo开源计划")), MyAboutConfig::sourceUrl),
        row(QStringLiteral("plane_d"), QStringLiteral("开源许可"), QStringLiteral("感谢大佬们的支持"), QStringLiteral("route"),
            {}, QStringLiteral("/setting/openSourceLicense")),
        row(QStringLiteral("help"), QStringLiteral("使用帮助"), {}, QStringLiteral("confirm"), ask.arg(QStringLiteral("使用帮助")),
            MyAboutConfig::helpUrl),
        row(QStringLiteral("user_book_open"), QStringLiteral("用户协议"), {}, QStringLiteral("confirm"),
            ask.arg(QStringLiteral("用户协议")), MyAboutConfig::agreementUrl),
        row(QStringLiteral("user_book_close"), QStringLiteral("隐私政策"), {}, QStringLiteral("confirm"),
            ask.arg(QStringLiteral("隐私政策")), MyAboutConfig::privacyUrl),
    };
}

QCoro::Task<bool> AboutPageCtrl::checkUpdate()
{
    SettingStore *setting = GlobalStore::setting_s();
    // Watches the store and not the page, since the store is what gets used after the await; no
    // member of the controller is read here.
    QPointer<SettingStore> guard(setting);
    const SettingStore::UpdateCheck check = co_await setting->checkUpdateAnswer(true, false);
    // Tested before newer, so that a check without an answer is not reported as being up to date.
    if (!guard || !check.answered)
        co_return false;   // the failure was shown by the check
    if (!check.newer) {
        MyPopup::showSWinToast(MyViewStr_e::tip_update_alreadyLast());
        co_return false;
    }
    // Awaited, so the task reports true only once showUpdate() has completed.
    co_await setting->showUpdate();
    co_return true;
}

QCoro::Task<QVariantMap> AboutPageCtrl::changeLog()
{
    const auto records = co_await GlobalStore::setting_s()->getVersionLog(0);
    // Having no records and failing to load look the same from here on: both are judged by whether
    // the Markdown is empty, and only then does emptyText carry the placeholder.
    const QString markdown = SettingStore::buildVersionLogToMDText(records);
    co_return QVariantMap{{QStringLiteral("markdown"), markdown},
                          {QStringLiteral("emptyText"), markdown.isEmpty() ? QStringLiteral("[空空如也]") : QString()}};
}

MyQmlTask AboutPageCtrl::checkUpdateTask()
{
    // Turns the bool into the QVariant a QML task delivers. The pointer is a parameter because a
    // capture would vanish with the closure at the end of this statement, while the coroutine may
    // still be suspended.
    return [](AboutPageCtrl *self) -> QCoro::Task<QVariant> { co_return co_await self->checkUpdate(); }(this);
}

MyQmlTask AboutPageCtrl::changeLogTask()
{
    return [](AboutPageCtrl *self) -> QCoro::Task<QVariant> { co_return co_await self->changeLog(); }(this);
}

void AboutPageCtrl::openUrl(const QString &url) const { QDesktopServices::openUrl(QUrl(url)); }
