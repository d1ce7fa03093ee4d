/*
 * Runs the installed hook, if there is one, on each visit and never redirects.
 */
#include "SearchMiddleware.h"

std::function<void()> &SearchMiddleware_c::initSearchType()
{
    static std::function<void()> hook;
    return hook;
}

std::optional<QString> SearchMiddleware_c::redirect(const QString &)
{
    if (initSearchType())
        initSearchType()();
    return std::nullopt;
}
