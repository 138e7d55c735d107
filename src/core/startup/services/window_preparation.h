#pragma once

#include <QCoroTask>

#include "core/startup/services/startup_window_values.h"

class SecureStorage;

// Start-up's window steps: reading the stored window keys, and preparing the window (hidden
// title bar, normal state, size, centring, minimum size, transparent background) followed by
// its window-ready step (intercept closing, move, maximize, show, focus).
class WindowPreparation
{
public:
    static QCoro::Task<StoredWindowValues> readStoredValues(SecureStorage &store);
    static void prepare(const StartupWindowValues &values);
};
