#pragma once

#include "MyObj_c.h"

#include <QObject>

#include <functional>

// "Create once, refresh on each update": a list page keeps its list (store and view) in a holder
// the page owns; the first build creates it, each later build only refreshes it (typically
// update_list with the domain store's current data), so the list's store, scroll position and
// edit state survive.
//
// myBuilderBase: an empty holder takes the result of `create`; otherwise `refresh` runs. Gives the
// held value.
template <typename V>
V myBuilderBase(const std::function<V()> &create, const std::function<void()> &refresh, MyObj_c<V> &holder)
{
    if (!holder.value)
        holder.value = create();
    else if (refresh)
        refresh();
    return *holder.value;
}

// myGetBuilder: builds now over the domain store `store` (any object with an `updated` signal,
// such as a MyStore) and again on each of its updates, through myBuilderBase. `initState` runs
// with the held value once, after the first build. Gives the connection that rebuilds; it ends
// with the page (`context`) or when disconnected.
template <typename S, typename V>
QMetaObject::Connection myGetBuilder(S *store, QObject *context, std::function<V(S *)> create, std::function<void(S *)> refresh,
                                     MyObj_c<V> &holder, std::function<void(V)> initState = {})
{
    auto build = [store, create, refresh, &holder]() {
        return myBuilderBase<V>([store, create] { return create(store); },
                                refresh ? std::function<void()>([store, refresh] { refresh(store); }) : std::function<void()>(),
                                holder);
    };
    const bool first = !holder.value;
    V built = build();
    if (first && initState)
        initState(built);
    return QObject::connect(store, &S::updated, context, [build] { build(); });
}
