/*
 * Runs the cache loader, the network loader, or the network first with the cache as its fallback,
 * as the plan says.
 */
#include "MyLoadPlain_c.h"

QCoro::Task<bool> MyLoadPlain_c::inline_load(CacheLoader cache, NetLoader net, MyLoadPlain_e plan)
{
    switch (plan) {
    case MyLoadPlain_e::OnlyCache:
        co_return co_await cache();
    case MyLoadPlain_e::OnlyNet:
        co_return co_await net(nullptr);
    case MyLoadPlain_e::NetOrCache:
        break;
    }
    MyObj_c<bool> noReply(false);
    const bool ok = co_await net(&noReply);
    // A failure without the flag set is final and returns false, so the cache can't hide it.
    if (!ok && noReply.value.value_or(false))
        co_return co_await cache();
    co_return ok;
}
