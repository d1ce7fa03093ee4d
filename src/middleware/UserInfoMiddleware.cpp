/*
 * Asks the sign-in check anew on each visit and turns a false answer into a redirect.
 */
#include "UserInfoMiddleware.h"

#include "GlobalStore.h"
#include "UserStore.h"

UserInfoMiddleware_c::UserInfoMiddleware_c(std::function<bool()> isLogin)
    : m_isLogin(isLogin ? std::move(isLogin) : [] { return GlobalStore::user_s()->isLogin(); })
{
}

std::optional<QString> UserInfoMiddleware_c::redirect(const QString &)
{
    if (m_isLogin())
        return std::nullopt;
    return loginRoute;
}
