#pragma once

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QJSValue>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <type_traits>

// Asynchronous work as QML receives it from C++ (what a Q_INVOKABLE returns): made from any
// QCoro::Task, as QCoro's QmlTask is, and answered as a promise answers.
//
//   then(onDone)            onDone(result) when the work ends; nothing when it fails
//   then(onDone, onFailed)  onDone(result), or onFailed(text) when the work fails (an exception
//                           leaves it)
//
// QCoro's QmlTask takes one function and never calls it for a failed work, so a view waiting on
// it (a button's loading state) waited for ever. A failure is logged (SEVERE, with the
// exception's text and trace) when it happens, whether anything waits or not. The work starts
// when the task is made; then() may come before or after its end (after it, the answer comes at
// once), and is answered once: a second then() is refused (logged), as QCoro's task can be
// awaited once only.
class MyQmlTask {
    Q_GADGET

public:
    MyQmlTask() = default;

    template <typename T>
    MyQmlTask(QCoro::Task<T> &&task)   // NOLINT(google-explicit-constructor): converts as QCoro's QmlTask does
        : m_answer(std::make_shared<Answer>())
        , m_work(std::make_shared<QCoro::QmlTask>(settle(std::move(task), m_answer)))
    {
    }

    Q_INVOKABLE void then(const QJSValue &onDone, const QJSValue &onFailed = QJSValue()) const;

private:
    // What the answer needs; the work's coroutine holds it, never the work itself.
    struct Answer {
        bool ended = false;    // the work ended, well or not
        bool failed = false;
        bool waited = false;   // then() was called
        QString error;
        QJSValue onFailed;     // kept only while the work runs
    };

    template <typename T>
    static QCoro::Task<QVariant> settle(QCoro::Task<T> task, std::shared_ptr<Answer> answer)
    {
        std::exception_ptr failure;
        try {
            QVariant result;
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result = QVariant::fromValue(co_await std::move(task));
            answer->ended = true;
            answer->onFailed = QJSValue();
            co_return result;
        } catch (...) {
            failure = std::current_exception();
        }
        fail(*answer, failure);
        // The QmlTask over this leaves onDone uncalled for a failure.
        std::rethrow_exception(failure);
    }
    static void fail(Answer &answer, std::exception_ptr failure);
    static void tellFailure(Answer &answer);

    std::shared_ptr<Answer> m_answer;
    // Shared, never copied: QCoro's QmlTask must not be copied once then() may come.
    std::shared_ptr<QCoro::QmlTask> m_work;
};

Q_DECLARE_METATYPE(MyQmlTask)
