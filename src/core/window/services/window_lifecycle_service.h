#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>

#include "shared/services/bool_notifier.h"
#include "shared/utils/clock_timer.h"

class SecureStorage;
class WindowManager;

// Listens to the main window for the whole run: saves its bounds 500 ms after the last move,
// resize, maximize or unmaximize, publishes full screen, and runs the close sequence (closing
// is intercepted at start-up, so every close request arrives here).
class WindowLifecycleService : public QObject
{
    Q_OBJECT
public:
    static WindowLifecycleService &instance();
    static BoolNotifier &isFullScreenNotifier();

    // Registers as listener of the window manager's events.
    void init(WindowManager &windowManager, SecureStorage &store);
    // Waits for the ones before the window is destroyed (volume flush and pending writes by default).
    void setFlushBeforeDestroy(std::function<QCoro::Task<void>()> flush) { m_flush = std::move(flush); }

    bool isSavePending() const { return m_boundsTimer.isActive(); }
    QCoro::Task<void> onWindowClose();

private:
    friend class AppServices;
    WindowLifecycleService();
    void saveBounds();
    QCoro::Task<void> saveBoundsNow();
    QCoro::Task<void> saveBoundsLogged();

    WindowManager *m_windowManager = nullptr;
    SecureStorage *m_store = nullptr;
    ClockTimer m_boundsTimer;
    std::function<QCoro::Task<void>()> m_flush;
    bool m_closing = false;
};
