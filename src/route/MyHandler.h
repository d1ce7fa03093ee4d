#pragma once

#include <QCoroTask>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

// Settles once when a JavaScript thenable (a Promise, a task's then) calls one of its slots.
class MyJsWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void resolve(const QJSValue &value = {});
    Q_INVOKABLE void reject(const QJSValue &error = {});
signals:
    void settled(const QVariant &value, bool failed);
};

// Waits for a value returned by JavaScript: a thenable (a Promise, or a task with then()) is
// awaited until it settles; any other value is the result at once. A rejection or an error value
// is logged under `what` and gives nothing.
QCoro::Task<QVariant> myAwaitJs(QJSEngine *engine, QJSValue value, QString what);

// A handler given by C++ (a coroutine or a plain function) or by QML (a JavaScript function that
// may return a thenable); run() calls it and completes when its work has. An empty handler does
// nothing. JavaScript handlers get their arguments through the engine they came from; a thrown
// error is logged and ends the run.
template <typename... Args>
class MyHandler_c {
public:
    using AsyncFn = std::function<QCoro::Task<>(Args...)>;
    using SyncFn = std::function<void(Args...)>;

    MyHandler_c() = default;
    MyHandler_c(AsyncFn fn) : m_async(std::move(fn)) {}
    // A coroutine function (lambda) given directly.
    template <typename F>
        requires(std::is_invocable_r_v<QCoro::Task<>, F, Args...> && !std::is_same_v<std::decay_t<F>, MyHandler_c>
                 && !std::is_same_v<std::decay_t<F>, AsyncFn>)
    MyHandler_c(F fn) : m_async(AsyncFn(std::move(fn)))
    {
    }
    static MyHandler_c sync(SyncFn fn)
    {
        MyHandler_c h;
        h.m_sync = std::move(fn);
        return h;
    }
    // A callable value from QML; anything else (undefined, null) is no handler.
    static MyHandler_c js(QJSValue fn, QJSEngine *engine)
    {
        MyHandler_c h;
        if (fn.isCallable() && engine) {
            h.m_js = std::move(fn);
            h.m_engine = engine;
        }
        return h;
    }

    explicit operator bool() const { return bool(m_async) || bool(m_sync) || !m_js.isUndefined(); }

    QCoro::Task<> run(Args... args) const
    {
        if (m_async) {
            co_await m_async(args...);
        } else if (m_sync) {
            m_sync(args...);
        } else if (!m_js.isUndefined() && m_engine) {
            QJSValue fn = m_js;
            QJSValue result = fn.call(QJSValueList{toJs(args)...});
            co_await myAwaitJs(m_engine, std::move(result), QStringLiteral("handler"));
        }
    }

private:
    template <typename T>
    QJSValue toJs(const T &value) const
    {
        if constexpr (std::is_convertible_v<T, QObject *>) {
            if (value)
                QJSEngine::setObjectOwnership(static_cast<QObject *>(value), QJSEngine::CppOwnership);
            return m_engine->newQObject(static_cast<QObject *>(value));
        } else {
            return m_engine->toScriptValue(value);
        }
    }

    AsyncFn m_async;
    SyncFn m_sync;
    QJSValue m_js;
    QPointer<QJSEngine> m_engine;
};
