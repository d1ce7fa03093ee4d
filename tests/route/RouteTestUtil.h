#pragma once

#include "MyRoute.h"

#include <memory>

// An opening started without waiting; `done` turns true when the opened page has closed.
struct PendingRoute {
    bool done = false;
    QVariant result;
};

inline std::shared_ptr<PendingRoute> startRoute(const QString &name, const QVariant &arguments = {})
{
    auto pending = std::make_shared<PendingRoute>();
    [](QString n, QVariant a, std::shared_ptr<PendingRoute> p) -> QCoro::Task<> {
        p->result = co_await MyRoute_c::toNamed(n, a);
        p->done = true;
    }(name, arguments, pending);
    return pending;
}

// A guard that records its calls and redirects where it is told to.
class FakeMiddleware : public MyRouteMiddleware {
public:
    std::optional<QString> redirectTo;
    QStringList redirected;
    int disposed = 0;

    std::optional<QString> redirect(const QString &route) override
    {
        redirected << route;
        return redirectTo;
    }
    void onPageDispose() override { ++disposed; }
};
