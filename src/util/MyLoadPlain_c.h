#pragma once

#include "MyObj_c.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// The load plan of a store's loader.
enum class MyLoadPlain_e { OnlyCache, OnlyNet, NetOrCache };

// Sequences a store's cache and network loads. Stores fill a view quickly with OnlyCache and
// then refresh it with OnlyNet; a single load uses NetOrCache.
class MyLoadPlain_c {
public:
    using CacheLoader = std::function<QCoro::Task<bool>()>;
    // flag: present only under NetOrCache; the loader sets it to true when it got no usable reply
    // (no answer at all, not an error code of the service), which lets the cache answer instead.
    using NetLoader = std::function<QCoro::Task<bool>(MyObj_c<bool> *flag)>;

    // Whether the load succeeded.
    static QCoro::Task<bool> inline_load(CacheLoader cache, NetLoader net,
                                         MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache);

    // The same for loaders that give a value, or none when they fail: the value of the last
    // loader that ran.
    template <typename T>
    static QCoro::Task<std::optional<T>> inline_loadValue(std::function<QCoro::Task<std::optional<T>>()> cache,
                                                          std::function<QCoro::Task<std::optional<T>>(MyObj_c<bool> *flag)> net,
                                                          MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache)
    {
        std::optional<T> value;
        // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<bool> load = inline_load(
            [&]() -> QCoro::Task<bool> {
                value = co_await cache();
                co_return value.has_value();
            },
            [&](MyObj_c<bool> *flag) -> QCoro::Task<bool> {
                value = co_await net(flag);
                co_return value.has_value();
            },
            plan);
        co_await std::move(load);
        co_return value;
    }
};
