#pragma once

#include "MyObj_c.h"

#include <QCoroTask>

#include <functional>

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
};
