#include "UserStore.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyNet_c.h"

#include <QPointer>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("UserStore"));
    return logger;
}

} // namespace

void UserStore::onInit()
{
    QPointer<UserStore> self(this);
    MyNet_c::to()->setSignInHooks(
        [self]() -> QCoro::Task<bool> {
            if (!self)
                return []() -> QCoro::Task<bool> { co_return false; }();
            return self->flushSignIn();
        },
        [self] {
            if (self)
                self->signOut();
        });
}

QCoro::Task<bool> UserStore::flushSignIn()
{
    QPointer<UserStore> self(this);
    const std::optional<QString> cookie = co_await GlobalStore::settingValue(autoSignInCookieId);
    if (!self)
        co_return false;
    if (!cookie || cookie->isEmpty()) {
        // Signing in again by password needs the remembered user, which comes with the account pages.
        mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("no auto sign-in cookie")}));
        co_return false;
    }
    mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("auto sign-in")}));
    MyNetPostOpt opt{.doErrTip = false, .doFlushJwt = false, .header = {{QStringLiteral("Cookie"), *cookie}}};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/user/login/auto_signin"), std::move(opt));
    if (!self)
        co_return false;
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (env.isSuccess({.checkDataNotEmpty = true}) && env.data.is_object()) {
        const auto token = env.data.find("JwtUser");
        if (token != env.data.end() && token->is_string() && !token->get_ref<const std::string &>().empty()) {
            signInDone(fromStd(token->get<std::string>()));
            mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("signed in again")}));
            co_return true;
        }
    }
    mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("auto sign-in refused"), QString::number(env.code)}));
    co_return false;
}

void UserStore::signInDone(const QString &token)
{
    MyNet_c::to()->setJwtUser(token);
    m_isLogin = true;
    update();
}

void UserStore::signOut()
{
    MyNet_c::to()->signOut_todo();
    m_isLogin = false;
    update();
}
