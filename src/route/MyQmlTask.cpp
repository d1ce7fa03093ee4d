/*
 * Answers QML functions for a C++ coroutine: success travels through the QCoro task, failure
 * through fail() and tellFailure(). The shared Answer lets either side come first, since the error
 * text waits there until then() brings a function.
 */
#include "MyQmlTask.h"

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <utility>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyQmlTask"));
    return logger;
}

} // namespace

void MyQmlTask::then(const QJSValue &onDone, const QJSValue &onFailed) const
{
    if (!m_answer) {
        mylog().warning(MyLogItem(QStringLiteral("then"), QStringList{QStringLiteral("a task without work")}));
        return;
    }
    // Marks and tests in one step, so even a then() without callable functions uses up the one
    // answer.
    if (std::exchange(m_answer->waited, true)) {
        mylog().warning(MyLogItem(QStringLiteral("then"), QStringList{QStringLiteral("answered once: a second then() is ignored")}));
        return;
    }
    if (m_answer->failed) {
        m_answer->onFailed = onFailed;
        tellFailure(*m_answer);
        return;
    }
    // After a success nothing would call onFailed or release it, so it is not kept.
    if (!m_answer->ended)
        m_answer->onFailed = onFailed;
    if (onDone.isCallable())
        m_work->then(onDone);
}

void MyQmlTask::fail(Answer &answer, std::exception_ptr failure)
{
    const MyErrorInfo info = myErrorInfo(failure);
    mylog().severe(MyLogItem(QStringLiteral("task failed"), QStringList{info.text, info.trace}));
    answer.ended = true;
    answer.failed = true;
    answer.error = info.text;
    // Before any then() this finds no function and does nothing; then() calls it again.
    tellFailure(answer);
}

void MyQmlTask::tellFailure(Answer &answer)
{
    // Once: the function is dropped as it is called.
    const QJSValue onFailed = std::exchange(answer.onFailed, QJSValue());
    if (!onFailed.isCallable())
        return;
    const QJSValue called = onFailed.call({QJSValue(answer.error)});
    if (called.isError())
        mylog().warning(MyLogItem(QStringLiteral("onFailed"), QStringList{called.toString()}));
}
