#pragma once

#include "MyRoute.h"

#include <functional>

// Guard of the routes that need a signed-in user ("/user/info", and the version-publishing pages
// "/serverManage" and "/serverManage/app/version"): a signed-out user is sent to "/user/login".
class UserInfoMiddleware_c : public MyRouteMiddleware {
public:
    static inline const QString name = QStringLiteral("UserInfoMiddleware_c");
    static inline const QString loginRoute = QStringLiteral("/user/login");

    // isLogin: whether a user is signed in; UserStore's flag when not given.
    explicit UserInfoMiddleware_c(std::function<bool()> isLogin = {});

    std::optional<QString> redirect(const QString &route) override;

private:
    std::function<bool()> m_isLogin;
};
