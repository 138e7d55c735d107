#pragma once

#include <QObject>

#include <optional>

#ifdef Q_OS_WIN
#include "platform/windows/display_request.h"
#endif

// Keeps the display awake while at least one holder wants it (a video view that plays).
// Windows: SetThreadExecutionState; Linux: the freedesktop ScreenSaver Inhibit / UnInhibit over
// the session bus; elsewhere, or without that service, nothing happens.
class DisplayWakeLock : public QObject
{
    Q_OBJECT

public:
    static DisplayWakeLock &instance();

    void acquire();
    void release();
    int holders() const { return m_holders; }

private:
    friend class AppServices;
    DisplayWakeLock() = default;

    void inhibit();
    void uninhibit();

    int m_holders = 0;
#ifdef Q_OS_WIN
    platform::windows::DisplayRequest m_displayRequest;
#endif
    bool m_requestInFlight = false;
    std::optional<uint> m_cookie;
};
