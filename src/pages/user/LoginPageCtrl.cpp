/*
 * Drives the sign-in and sign-up form: it owns the field texts, mode and agreement and turns taps
 * into user store calls. A tap passes through the busy flag to onSignInDo() or onSignUpDo(), which
 * check the fields, wait for the store and emit closeRequested on success. Those two have no guard
 * of their own, so calling them directly bypasses the protection against double submission.
 */
#include "LoginPageCtrl.h"

#include "GlobalStore.h"
#include "MyAboutConfig.h"
#include "MyViewStr.h"
#include "UserSignInBy.h"
#include "UserStore.h"

using namespace UserRules;

// The holders are children of the controller, so Qt deletes them with it and the CONSTANT pointers
// given to QML last as long as the page. The user store must already exist, since its name is read
// here.
LoginPageCtrl::LoginPageCtrl(QObject *parent)
    : QObject(parent)
    , m_loginName(new MyTextHolder(GlobalStore::user_s()->name(), this))
    , m_signInPasswd(new MyTextHolder(this))
    , m_signUpPasswd(new MyTextHolder(this))
    , m_confirm(new MyTextHolder(this))
    , m_email(new MyTextHolder(this))
    , m_emailCode(new MyTextHolder(this))
    , m_countdown(new MyEmailCodeCountdown(this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &LoginPageCtrl::busyChanged);
}

QString LoginPageCtrl::modeName(int mode)
{
    // Any value but SignUp gives the sign-in name: 1 gives "LoginShowType.signUp", 0 and 7 both
    // give "LoginShowType.signIn".
    return QStringLiteral("LoginShowType.") + (mode == SignUp ? QStringLiteral("signUp") : QStringLiteral("signIn"));
}

void LoginPageCtrl::setMode(int mode)
{
    if (m_mode == mode || (mode != SignIn && mode != SignUp))
        return;
    m_mode = mode;
    emit modeChanged();
}

void LoginPageCtrl::setAgreement(bool on)
{
    if (m_agreement == on)
        return;
    m_agreement = on;
    emit agreementChanged();
}

QCoro::Task<bool> LoginPageCtrl::signInTap()
{
    // The bool comes from the busy flag; onSignInDo() returns no value, so a failed check or
    // sign-in cannot be read from it.
    co_return co_await m_busy->run([this] { return onSignInDo(); });
}

QCoro::Task<bool> LoginPageCtrl::signUpTap()
{
    co_return co_await m_busy->run([this] { return onSignUpDo(); });
}

MyQmlTask LoginPageCtrl::onSignInTap() { return signInTap(); }
MyQmlTask LoginPageCtrl::onSignUpTap() { return signUpTap(); }

QCoro::Task<> LoginPageCtrl::onSignInDo()
{
    using UserPageKit::check;
    const QString name = m_loginName->text();
    if (!check(m_agreement, QStringLiteral("请同意《用户协议》和《隐私政策》"))
        || !check(reg_loginName.hasMatch(name), MyViewStr_e::tip_sign_userNameError() + u',' + loginNameHint)
        || !check(reg_passwd.hasMatch(m_signInPasswd->text()), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint))
        co_return;
    // The page can close while the request is under way. QPointer turns null when the controller
    // is destroyed, so it is tested before the emit touches the object.
    QPointer<LoginPageCtrl> self(this);
    const bool ok = co_await userSignInBy(name, m_signInPasswd->text());
    if (self && ok)
        emit closeRequested(QVariant());
}

QCoro::Task<> LoginPageCtrl::onSignUpDo()
{
    using UserPageKit::check;
    const QString passwd = m_signUpPasswd->text();
    const QString confirm = m_confirm->text();
    // The name is held to reg_name here, not to the reg_loginName of sign-in. The confirmation is
    // checked for format before equality, so a malformed one gets the format toast rather than the
    // mismatch toast.
    if (!check(m_agreement, QStringLiteral("请同意《用户协议》和《隐私政策》"))
        || !check(reg_name.hasMatch(m_loginName->text()), MyViewStr_e::tip_sign_userNameError() + u',' + nameHint)
        || !check(reg_passwd.hasMatch(passwd), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint)
        || !check(reg_passwd.hasMatch(confirm), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint)
        || !check(confirm == passwd, MyViewStr_e::tip_sign_passwdConfirmError())
        || !check(reg_email.hasMatch(m_email->text()), QStringLiteral("邮箱格式错误"))
        || !check(reg_emailcode.hasMatch(m_emailCode->text()), QStringLiteral("邮箱验证码格式错误")))
        co_return;
    QPointer<LoginPageCtrl> self(this);
    const bool ok = co_await GlobalStore::user_s()->signUp(m_email->text(), m_emailCode->text(), passwd, m_loginName->text());
    if (self && ok)
        emit closeRequested(QVariant());
}

MyQmlTask LoginPageCtrl::getBindEmailCode() { return requestCode(); }

QCoro::Task<> LoginPageCtrl::requestCode()
{
    // Not a coroutine itself: it hands on the countdown's task. The address is read at the tap,
    // and the lambda captures nothing, so it may outlive this call.
    return m_countdown->request(m_email->text(), [](QString email) { return GlobalStore::user_s()->load_bindEmailCode(std::move(email)); });
}

void LoginPageCtrl::openAgreement() const { UserPageKit::openUrl(MyAboutConfig::agreementUrl); }
void LoginPageCtrl::openPrivacy() const { UserPageKit::openUrl(MyAboutConfig::privacyUrl); }
void LoginPageCtrl::openEmailCodeHelp() const { UserPageKit::openUrl(MyAboutConfig::emailCodeHelpUrl); }
