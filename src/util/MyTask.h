#pragma once

#include "MyLogger.h"
#include "MyStackTrace.h"

#include <QCoroTask>

// Starts a task without waiting for it. A failure is logged at SEVERE on the given logger with
// the prefix `what`; it never escapes to the event loop.
template <typename T>
void myDetach(QCoro::Task<T> task, QString what, const MyLogger &logger = MyLogger::_instance())
{
    [](QCoro::Task<T> t, QString w, const MyLogger *l) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            const MyErrorInfo info = myErrorInfo(std::current_exception());
            l->severe(MyLogItem(w, QStringList{info.text, info.trace}));
        }
    }(std::move(task), std::move(what), &logger);
}
