/*
 * Runs the account edit forms, each in the same shape: a tap enters the busy flag, the fields are
 * checked, the user store is awaited and the page is told the outcome. Password retrieval ends by
 * switching to its result step, while the others ask to close. Retrieval and e-mail binding stop
 * after the request if their page has gone; the password and user name changes carry on, because
 * the stored sign-in still has to follow the change.
 */
#include "UserEditPagesCtrl.h"

#include "GlobalStore.h"
#include "MyAboutConfig.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "UserStore.h"

using namespace UserRules;
using UserPageKit::check;

// ---- password retrieval

UserRetrieveCtrl::UserRetrieveCtrl(QObject *parent)
    : QObject(parent)
    , m_email(new MyTextHolder(GlobalStore::user_s()->userInfo().email, this))
    , m_emailCode(new MyTextHolder(this))
    , m_newPasswd(new MyTextHolder(this))
    , m_countdown(new MyEmailCodeCountdown(this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &UserRetrieveCtrl::busyChanged);
}

void UserRetrieveCtrl::setStep(int step)
{
    // The range test relies on the numeric order of Step, with Passwd first and Tip last: -1 and 3
    // are dropped. A step added after Tip needs a new upper bound.
    if (m_step == step || step < Passwd || step > Tip)
        return;
    m_step = step;
    emit stepChanged();
}

QCoro::Task<bool> UserRetrieveCtrl::passwdTap() { co_return co_await m_busy->run([this] { return setPasswdDo(); }); }
MyQmlTask UserRetrieveCtrl::setPasswdTap() { return passwdTap(); }

QCoro::Task<> UserRetrieveCtrl::setPasswdDo()
{
    if (!check(reg_email.hasMatch(m_email->text()), QStringLiteral("邮箱格式错误"))
        || !check(reg_emailcode.hasMatch(m_emailCode->text()), QStringLiteral("邮箱验证码格式错误"))
        || !check(reg_passwd.hasMatch(m_newPasswd->text()), MyViewStr_e::tip_sign_passwdError()))
        co_return;
    QPointer<UserRetrieveCtrl> self(this);
    const bool ok = co_await GlobalStore::user_s()->post_retrieve_passwd_byEmail(m_email->text(), m_emailCode->text(),
                                                                                 m_newPasswd->text());
    // On failure the step and the field texts stay as they are, so the user can correct them and
    // submit again.
    if (!self || !ok)
        co_return;
    // The text is set before the signal because tipText is announced by stepChanged too. The step
    // is assigned directly, since setStep() would stay silent if the page had moved to Tip during
    // the wait, and the new text would go unnoticed.
    m_tipText = QStringLiteral("修改密码成功！请重新登录");
    m_step = Tip;
    emit stepChanged();
}

MyQmlTask UserRetrieveCtrl::getRetrieveEmailCode() { return requestCode(); }

QCoro::Task<> UserRetrieveCtrl::requestCode()
{
    // Retrieval codes come from their own store call; the binding page below uses
    // load_bindEmailCode instead.
    return m_countdown->request(m_email->text(), [](QString email) { return GlobalStore::user_s()->load_retrieveEmailCode(std::move(email)); });
}

void UserRetrieveCtrl::openEmailCodeHelp() const { UserPageKit::openUrl(MyAboutConfig::emailCodeHelpUrl); }

// ---- e-mail binding

UserBindEmailCtrl::UserBindEmailCtrl(QObject *parent)
    : QObject(parent)
    , m_email(new MyTextHolder(this))
    , m_emailCode(new MyTextHolder(this))
    , m_countdown(new MyEmailCodeCountdown(this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &UserBindEmailCtrl::busyChanged);
}

QCoro::Task<bool> UserBindEmailCtrl::bindEmailTap() { co_return co_await m_busy->run([this] { return onBindEmailDo(); }); }
MyQmlTask UserBindEmailCtrl::onBindEmailTap() { return bindEmailTap(); }

QCoro::Task<> UserBindEmailCtrl::onBindEmailDo()
{
    if (!check(reg_email.hasMatch(m_email->text()), QStringLiteral("邮箱格式错误"))
        || !check(reg_emailcode.hasMatch(m_emailCode->text()), QStringLiteral("验证码格式错误")))
        co_return;
    QPointer<UserBindEmailCtrl> self(this);
    const bool ok = co_await GlobalStore::user_s()->post_bindEmail(m_email->text(), m_emailCode->text());
    // If the page was closed meanwhile, the toast and the reload are skipped as well, even when
    // the binding succeeded.
    if (!self || !ok)
        co_return;
    MyPopup::showSWinToast(QStringLiteral("绑定成功"));
    UserPageKit::reloadUserInfo(true);
    // Emitted last, because a handler may destroy this controller.
    emit closeRequested(QVariant());
}

MyQmlTask UserBindEmailCtrl::getBindEmailCode() { return requestCode(); }

QCoro::Task<> UserBindEmailCtrl::requestCode()
{
    return m_countdown->request(m_email->text(), [](QString email) { return GlobalStore::user_s()->load_bindEmailCode(std::move(email)); });
}

// ---- password change

UserResetPasswdCtrl::UserResetPasswdCtrl(QObject *parent)
    : QObject(parent)
    , m_oldPasswd(new MyTextHolder(this))
    , m_newPasswd(new MyTextHolder(this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &UserResetPasswdCtrl::busyChanged);
}

QCoro::Task<bool> UserResetPasswdCtrl::passwdTap() { co_return co_await m_busy->run([this] { return resetPasswdDo(); }); }
MyQmlTask UserResetPasswdCtrl::resetPasswdTap() { return passwdTap(); }

QCoro::Task<> UserResetPasswdCtrl::resetPasswdDo()
{
    // Both texts are copied before the wait: the new password is needed again for the sign-in
    // afterwards, when the controller and its text holders may be gone.
    const QString oldPasswd = m_oldPasswd->text();
    const QString newPasswd = m_newPasswd->text();
    if (!check(reg_passwd.hasMatch(oldPasswd), QStringLiteral("输入的旧密码格式错误"))
        || !check(reg_passwd.hasMatch(newPasswd), QStringLiteral("输入的新密码格式错误")))
        co_return;
    QPointer<UserResetPasswdCtrl> self(this);
    UserStore *user = GlobalStore::user_s();
    // Only the store's answer ends the work here. A closed page does not, because the password has
    // changed and the sign-in below is still due.
    if (!co_await user->post_reset_passwd(newPasswd, oldPasswd))
        co_return;
    MyPopup::showSWinToast(QStringLiteral("密码修改成功"));
    // Just the emit depends on the controller; the lines after it use locals only, so they are
    // valid even if the handler destroys it.
    if (self)
        emit closeRequested(QVariant());
    // Signed in again under the new password, so that the stored sign-in follows it.
    myDetach(user->signIn(newPasswd, {.uid = user->uid(), .name = user->name()}), QStringLiteral("signIn"), UserStore::mylog());
}

// ---- user name change

ResetUserNameCtrl::ResetUserNameCtrl(QObject *parent)
    : QObject(parent)
    , m_newName(new MyTextHolder(GlobalStore::user_s()->name(), this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &ResetUserNameCtrl::busyChanged);
}

QCoro::Task<bool> ResetUserNameCtrl::nameTap() { co_return co_await m_busy->run([this] { return resetUserNameDo(); }); }
MyQmlTask ResetUserNameCtrl::resetUserNameTap() { return nameTap(); }

QCoro::Task<> ResetUserNameCtrl::resetUserNameDo()
{
    // The copy keeps the checked name and the sent name the same. The field starts with the
    // current name, so submitting it untouched is stopped by the comparison with user->name().
    const QString name = m_newName->text();
    UserStore *user = GlobalStore::user_s();
    if (!check(reg_name.hasMatch(name), MyViewStr_e::tip_sign_userNameError() + u',' + nameHint)
        || !check(name != user->name(), QStringLiteral("新用户名不能和原来的相同")))
        co_return;
    QPointer<ResetUserNameCtrl> self(this);
    // From here on the store is reached through the local pointer, so the renewal and reload
    // finish even when the page has closed.
    if (!co_await user->post_setUserName(name))
        co_return;
    // The stored sign-in carries the new name once the sign-in is renewed.
    co_await user->flushSignIn();
    // Awaited so that the success message and the close come after the reload has ended; its
    // result is not looked at, as the rename itself has already succeeded.
    co_await user->getUserInfo(MyLoadPlain_e::NetOrCache, false);
    MyPopup::showEasySuccess(QStringLiteral("修改成功"));
    if (self)
        emit closeRequested(true);
}
