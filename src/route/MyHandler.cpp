/*
 * Bridges JavaScript results into QCoro coroutines: an error value or a plain value is answered at
 * once, while a thenable receives the two slots of a MyJsWaiter and the coroutine sleeps until one
 * of them emits settled. Failures end as a logged warning and an invalid QVariant, which is also
 * what an undefined result gives.
 */
#include "MyHandler.h"

#include "MyLogger.h"

#include <QCoroSignal>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyPopup"));
    return logger;
}

} // namespace

void MyJsWaiter::resolve(const QJSValue &value) { emit settled(value.toVariant(), false); }

void MyJsWaiter::reject(const QJSValue &error) { emit settled(error.toString(), true); }

QCoro::Task<QVariant> myAwaitJs(QJSEngine *engine, QJSValue value, QString what)
{
    if (value.isError()) {
        mylog().warning(MyLogItem(what + QStringLiteral(" failed"), QStringList{value.toString()}));
        co_return QVariant();
    }
    QJSValue then = value.property(QStringLiteral("then"));
    if (!engine || !then.isCallable())
        co_return value.toVariant();

    // The waiter lives as long as this frame; JavaScript only holds a wrapper of it.
    MyJsWaiter waiter;
    // The waiter sits in the coroutine frame, so the engine's garbage collector must not take
    // ownership and delete it.
    QJSEngine::setObjectOwnership(&waiter, QJSEngine::CppOwnership);
    QJSValue wrapper = engine->newQObject(&waiter);
    QVariant settledValue;
    bool failed = false;
    bool settled = false;
    QObject::connect(&waiter, &MyJsWaiter::settled, &waiter, [&](const QVariant &v, bool f) {
        if (settled)
            return;
        settled = true;
        settledValue = v;
        failed = f;
    });
    const QJSValue called = then.callWithInstance(value, {wrapper.property(QStringLiteral("resolve")),
                                                          wrapper.property(QStringLiteral("reject"))});
    if (called.isError()) {
        mylog().warning(MyLogItem(what + QStringLiteral(" failed"), QStringList{called.toString()}));
        co_return QVariant();
    }
    // A thenable may call resolve inside then itself; the signal has passed by now, and waiting
    // for it would hang.
    if (!settled)
        co_await qCoro(&waiter, &MyJsWaiter::settled);
    if (failed) {
        mylog().warning(MyLogItem(what + QStringLiteral(" failed"), QStringList{settledValue.toString()}));
        co_return QVariant();
    }
    co_return settledValue;
}
