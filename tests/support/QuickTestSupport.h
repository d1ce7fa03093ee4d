#pragma once

// What the tests of QML views share: JavaScript in a view's context and frame counts.
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Evaluates `js` with the imports and ids of the document that made `scope`; an error is logged.
inline QVariant quickEval(QObject *scope, const QString &js)
{
    QQmlExpression expression(qmlContext(scope), scope, js);
    const QVariant value = expression.evaluate();
    if (expression.hasError())
        qWarning() << expression.error().toString();
    return value;
}

// The frames the window swaps over `ms` milliseconds.
inline int quickFramesOver(QQuickWindow *window, int ms)
{
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    QTest::qWait(ms);
    return int(frames.size());
}

// Waits (at most 20 s) until the window has drawn nothing for a second: pictures, icons and
// first frames arrive at their own pace on a busy machine.
inline void quickSettle(QQuickWindow *window)
{
    for (int i = 0; i < 20; ++i)
        if (quickFramesOver(window, 1000) == 0)
            return;
}
