#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace awaitTaskDetail {
// Runs the event loop until step's task ends; returns what it threw. The coroutine's lambda is
// a named local, not a temporary: its captures must outlive every resumption.
template <typename Step> std::exception_ptr runToEnd(const Step &step)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    const auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await step();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> runner = body();
    if (!done)
        loop.exec();
    return error;
}
} // namespace awaitTaskDetail

// Runs the event loop until the task ends and returns its result or rethrows its exception.
// QCoro::waitFor never returns when the task throws, so tests use this instead.
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    const auto step = [&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); };
    if (const std::exception_ptr error = awaitTaskDetail::runToEnd(step))
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<void> task)
{
    const auto step = [&]() -> QCoro::Task<void> { co_await std::move(task); };
    if (const std::exception_ptr error = awaitTaskDetail::runToEnd(step))
        std::rethrow_exception(error);
}
