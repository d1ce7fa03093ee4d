#pragma once

#include "MyRoute.h"

#include <functional>

// Guard of "/search": prepares the search page's search type, then lets the route open.
class SearchMiddleware_c : public MyRouteMiddleware {
public:
    static inline const QString name = QStringLiteral("SearchMiddleware_c");

    // SearchPage::initSearchType; the search page installs it (nothing happens until then).
    static std::function<void()> &initSearchType();

    std::optional<QString> redirect(const QString &route) override;
};
