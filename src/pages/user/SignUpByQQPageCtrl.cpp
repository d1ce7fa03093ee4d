/*
 * Finishes a QQ sign-up with the token from the route, either by one store call that creates an
 * account or by signing in to an existing one and then binding the token. Both ways run through
 * the same busy flag, so one cannot start while the other is under way. The arguments have to be
 * set before a submission, as the token is empty until then.
 */
#include "SignUpByQQPageCtrl.h"

#include "GlobalStore.h"
#include "MyViewStr.h"
#include "UserSignInBy.h"
#include "UserStore.h"

using namespace UserRules;

SignUpByQQPageCtrl::SignUpByQQPageCtrl(QObject *parent)
    : QObject(parent)
    , m_loginName(new MyTextHolder(GlobalStore::user_s()->name(), this))
    , m_bindPasswd(new MyTextHolder(this))
    , m_signUpPasswd(new MyTextHolder(this))
    , m_confirm(new MyTextHolder(this))
    , m_busy(new MyBusyFlag(this))
{
    connect(m_busy, &MyBusyFlag::busyChanged, this, &SignUpByQQPageCtrl::busyChanged);
}

void SignUpByQQPageCtrl::setArguments(const QVariant &arguments)
{
    // The first call is final even when it carried no text, so later assignments cannot change the
    // token.
    if (m_argumentsRead)
        return;
    m_argumentsRead = true;
    m_arguments = arguments;
    // The type is tested because toString() would also convert other values: the number 123 would
    // become the token "123".
    m_qqToken = arguments.typeId() == QMetaType::QString ? arguments.toString() : QString();
    emit argumentsChanged();
}

void SignUpByQQPageCtrl::setMode(int mode)
{
    if (m_mode == mode || (mode != SignUp && mode != Bind))
        return;
    m_mode = mode;
    emit modeChanged();
}

QCoro::Task<bool> SignUpByQQPageCtrl::signUpTap() { co_return co_await m_busy->run([this] { return onSignUpDo(); }); }
QCoro::Task<bool> SignUpByQQPageCtrl::bindTap() { co_return co_await m_busy->run([this] { return onBindDo(); }); }
MyQmlTask SignUpByQQPageCtrl::onSignUpTap() { return signUpTap(); }
MyQmlTask SignUpByQQPageCtrl::onBindTap() { return bindTap(); }

QCoro::Task<> SignUpByQQPageCtrl::onSignUpDo()
{
    using UserPageKit::check;
    const QString passwd = m_signUpPasswd->text();
    const QString confirm = m_confirm->text();
    if (!check(reg_name.hasMatch(m_loginName->text()), MyViewStr_e::tip_sign_userNameError() + u',' + nameHint)
        || !check(reg_passwd.hasMatch(passwd), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint)
        || !check(reg_passwd.hasMatch(confirm), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint)
        || !check(confirm == passwd, MyViewStr_e::tip_sign_passwdConfirmError()))
        co_return;
    // The store's answer may arrive after the page has gone, so the controller is watched across
    // the wait.
    QPointer<SignUpByQQPageCtrl> self(this);
    const bool ok = co_await GlobalStore::user_s()->signUp_byqq(passwd, m_qqToken, m_loginName->text());
    if (self && ok)
        emit closeRequested(true);
}

QCoro::Task<> SignUpByQQPageCtrl::onBindDo()
{
    using UserPageKit::check;
    const QString name = m_loginName->text();
    if (!check(reg_loginName.hasMatch(name), MyViewStr_e::tip_sign_userNameError() + u',' + loginNameHint)
        || !check(reg_passwd.hasMatch(m_bindPasswd->text()), MyViewStr_e::tip_sign_passwdError() + u',' + passwdHint))
        co_return;
    QPointer<SignUpByQQPageCtrl> self(this);
    const QString token = m_qqToken;
    // The token is bound to the account now signed in, so the sign-in must succeed first. A page
    // closed in between ends the sequence before the bind is sent. When the bind fails, nothing
    // here undoes the sign-in and the page stays open.
    if (!co_await userSignInBy(name, m_bindPasswd->text()) || !self)
        co_return;
    if (!co_await GlobalStore::user_s()->post_bindQQ(token) || !self)
        co_return;
    UserPageKit::reloadUserInfo(false);
    emit closeRequested(true);
}
