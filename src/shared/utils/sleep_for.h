#pragma once

#include <QObject>

#include <chrono>

#include <qcorotask.h>

// Resumes after the delay (on the test clock when one is installed), or at once when `owner`
// is destroyed first, so a loop that waits on an owner's behalf never stays suspended past it.
// Either way the caller checks its owner afterwards.
QCoro::Task<void> sleepFor(QObject *owner, std::chrono::milliseconds delay);
