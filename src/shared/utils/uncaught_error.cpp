/*
 * Logs a captured exception as one warning, rethrowing it because an exception_ptr gives up its
 * content only to a catch clause.
 */
#include "shared/utils/uncaught_error.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUncaught, "corvalen.uncaught")

void reportUncaughtError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcUncaught).noquote() << "Uncaught error:" << e.what();
    } catch (...) {
        qCWarning(lcUncaught).noquote() << "Uncaught error of unknown type";
    }
}
