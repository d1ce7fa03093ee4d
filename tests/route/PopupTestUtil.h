#pragma once

#include "MyRoute.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

// A task started without waiting; `done` turns true with its result.
struct PendingResult {
    bool done = false;
    QVariant result;
};

inline std::shared_ptr<PendingResult> startTask(QCoro::Task<QVariant> task)
{
    auto pending = std::make_shared<PendingResult>();
    [](QCoro::Task<QVariant> t, std::shared_ptr<PendingResult> p) -> QCoro::Task<> {
        p->result = co_await std::move(t);
        p->done = true;
    }(std::move(task), pending);
    return pending;
}

// The C++ side of the top popup of the navigator (its `call` property), as its view would get it.
template <typename T>
T *topCall()
{
    const auto &stack = MyNavigator_c::instance()->stack();
    if (stack.isEmpty())
        return nullptr;
    return qobject_cast<T *>(stack.constLast().properties.value(QStringLiteral("call")).template value<QObject *>());
}
