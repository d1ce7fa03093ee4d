#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// Runs a task to its end in a local event loop and gives its value or rethrows its error.
// (QCoro 0.8's waitFor never returns when the task throws.)
template <typename T>
T waitOrThrow(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> value;
    auto run = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void waitOrThrow(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
}
