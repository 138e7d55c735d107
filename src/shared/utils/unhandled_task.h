#pragma once

#include <QString>
#include <exception>

#include <qcorotask.h>

// The end of a task that nobody awaits (started from a tap, a timer or a signal). A failure it
// does not catch ends here and goes to the debug log with the error's own text only: for an
// HttpError that is method, path, status and the reply's "message", never a body or a header.
namespace UnhandledTask {

void start(QCoro::Task<void> task);
QString describe(const std::exception_ptr &error);

} // namespace UnhandledTask
