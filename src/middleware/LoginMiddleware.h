#pragma once

#include "MyRoute.h"

// Guard of the sign-in page "/user/login": every visit proceeds, and closing the page does
// nothing more. It stands in the route table so that the sign-in page has a guard of its own.
class LoginMiddleware_c : public MyRouteMiddleware {
public:
    static inline const QString name = QStringLiteral("LoginMiddleware_c");

    std::optional<QString> redirect(const QString &) override { return std::nullopt; }
};
