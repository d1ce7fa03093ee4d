#pragma once

#include <QCoroTask>
#include <QJSValue>
#include <QObject>

class QJSEngine;

// Awaiting what a QML hook of a list gives: a plain value is the answer at once; a promise, or any
// object with then() (a task of the navigator), is awaited until it settles. Unlike myAwaitJs of
// the handlers (MyHandler.h), the answer stays a JS value (menu rows keep their functions) and a
// rejected promise or a thrown JS error fails the task (MyJsError), so the list can tell a hook
// that failed from one that gave nothing.
QCoro::Task<QJSValue> myAwaitJsValue(QJSEngine *engine, QJSValue value);

struct MyJsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Calls a JS function, failing with MyJsError when it throws.
QJSValue myCallJs(const QJSValue &fn, const QJSValueList &args);

// The settling end of one awaited promise (internal).
class MyJsSettle : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool failed = false;
    QJSValue value;
    Q_INVOKABLE void resolve(const QJSValue &v);
    Q_INVOKABLE void reject(const QJSValue &error);
signals:
    void settled();
};
