/*
 * Runs a task to its end with no caller waiting: a wrapper coroutine awaits it and logs whatever
 * it throws.
 */
#include "shared/utils/unhandled_task.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnhandled, "corvalen.unhandled")

namespace {

// Taking the task by value keeps it in this coroutine's frame while it is suspended, after start
// has returned.
QCoro::Task<void> awaitAndLog(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(lcUnhandled).noquote() << "Unhandled error:" << UnhandledTask::describe(std::current_exception());
    }
}

} // namespace

void UnhandledTask::start(QCoro::Task<void> task)
{
    // The returned Task is dropped on purpose: a QCoro task starts at once and runs on without it.
    awaitAndLog(std::move(task));
}

QString UnhandledTask::describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
