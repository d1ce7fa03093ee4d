/*
 * Bridges a JS thenable to a coroutine: two JS closures pass the outcome to a settling object,
 * whose signal resumes the waiting task. The outcome is then returned or thrown as MyJsError.
 */
#include "MyJsAwait.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QPointer>

void MyJsSettle::resolve(const QJSValue &v)
{
    // The first outcome wins; later calls change nothing.
    if (done)
        return;
    value = v;
    done = true;
    emit settled();
}

void MyJsSettle::reject(const QJSValue &error)
{
    if (done)
        return;
    value = error;
    failed = true;
    done = true;
    emit settled();
}

QJSValue myCallJs(const QJSValue &fn, const QJSValueList &args)
{
    // call hands a thrown error back as its result, so a function that merely returns an Error
    // object fails here too.
    QJSValue result = fn.call(args);
    if (result.isError())
        throw MyJsError(result.toString().toStdString());
    return result;
}

QCoro::Task<QJSValue> myAwaitJsValue(QJSEngine *engine, QJSValue value)
{
    if (!engine || !value.isObject() || !value.property(QStringLiteral("then")).isCallable())
        co_return value;
    auto *settle = new MyJsSettle();
    // Keeps the JS garbage collector from deleting the object while the coroutine still reads it.
    QJSEngine::setObjectOwnership(settle, QJSEngine::CppOwnership);
    // then(resolve, reject) through two closures over the settling object.
    const QJSValue bind = engine->evaluate(QStringLiteral(
        "(function (s) { return [function (v) { s.resolve(v) }, function (e) { s.reject(e) }] })"));
    const QJSValue pair = bind.call({engine->newQObject(settle)});
    value.property(QStringLiteral("then")).callWithInstance(value, {pair.property(0), pair.property(1)});
    // then() may settle during the call; its signal is already past, and waiting for it would
    // never end.
    if (!settle->done)
        co_await qCoro(settle, &MyJsSettle::settled);
    const bool failed = settle->failed;
    const QJSValue result = settle->value;
    // Deleted later because this code can be running inside the object's own settled signal.
    settle->deleteLater();
    if (failed)
        throw MyJsError(result.toString().toStdString());
    co_return result;
}
