#pragma once

#include <exception>

// Where a failure ends that no handler of the view catches: it is logged, and the application
// keeps running.
void reportUncaughtError(const std::exception_ptr &error);
