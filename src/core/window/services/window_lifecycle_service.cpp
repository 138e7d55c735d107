/*
 * Saves the window's bounds as they change, publishes the full-screen state and runs the close
 * sequence. Window manager signals lead to saveBounds(), which only starts a timer; its timeout
 * writes to the store. A close request hides the window, writes what is still pending and destroys
 * the window last. init() must come before any of this, as it supplies the manager and the store.
 */
#include "core/window/services/window_lifecycle_service.h"

#include <QLoggingCategory>

#include "core/window/services/window_manager.h"
#include "shared/services/app_services.h"
#include "shared/services/decimal_text.h"
#include "shared/services/pending_writes.h"
#include "shared/services/secure_storage.h"
#include "shared/services/volume_settings.h"

Q_LOGGING_CATEGORY(lcWindowLifecycle, "corvalen.window")

namespace {
constexpr int kBoundsSaveDelayMs = 500;
// StartupWindowValues has the same minimum and ignores a stored size below it, so the two must
// change together.
constexpr double kMinimumWidth = 1280;
constexpr double kMinimumHeight = 720;

// A type of its own, so that the lookup by type in AppServices has something more specific than
// BoolNotifier to ask for.
struct FullScreenNotifier : BoolNotifier
{
};

QCoro::Task<void> flushVolumeAndPendingWrites()
{
    VolumeSettings::instance().flush();
    co_await PendingWrites::flushAll();
}
} // namespace

WindowLifecycleService &WindowLifecycleService::instance()
{
    return AppServices::get<WindowLifecycleService>();
}

BoolNotifier &WindowLifecycleService::isFullScreenNotifier()
{
    return AppServices::get<FullScreenNotifier>();
}

WindowLifecycleService::WindowLifecycleService() : m_flush(flushVolumeAndPendingWrites)
{
    m_boundsTimer.setSingleShot(true);
    m_boundsTimer.setInterval(kBoundsSaveDelayMs);
    // The task is not awaited by anyone, so the logging variant is used: an exception from the
    // store would otherwise go unnoticed.
    connect(&m_boundsTimer, &ClockTimer::timeout, this, [this] { saveBoundsLogged(); });
}

void WindowLifecycleService::init(WindowManager &windowManager, SecureStorage &store)
{
    // A repeated init() drops the earlier connections first; with the same manager, each signal
    // would otherwise be handled twice.
    if (m_windowManager)
        disconnect(m_windowManager, nullptr, this, nullptr);
    m_windowManager = &windowManager;
    m_store = &store;
    m_closing = false;
    connect(&windowManager, &WindowManager::moved, this, &WindowLifecycleService::saveBounds);
    connect(&windowManager, &WindowManager::resized, this, &WindowLifecycleService::saveBounds);
    connect(&windowManager, &WindowManager::maximized, this, &WindowLifecycleService::saveBounds);
    connect(&windowManager, &WindowManager::unmaximized, this, &WindowLifecycleService::saveBounds);
    connect(&windowManager, &WindowManager::enteredFullScreen, this, [] { isFullScreenNotifier().setValue(true); });
    connect(&windowManager, &WindowManager::leftFullScreen, this, [] { isFullScreenNotifier().setValue(false); });
    connect(&windowManager, &WindowManager::closeRequested, this, [this] { onWindowClose(); });
}

void WindowLifecycleService::saveBounds()
{
    if (m_closing)
        return;
    // Each change starts the wait again, so a drag is written once: with moves at 0, 200 and 400
    // ms, the save comes at about 900 ms.
    m_boundsTimer.start();
}

QCoro::Task<void> WindowLifecycleService::saveBoundsNow()
{
    // Full screen is left before the next start; what it is left to is what was stored before.
    if (m_windowManager->isFullScreen())
        co_return;
    const bool maximized = m_windowManager->isMaximized();
    const bool minimized = m_windowManager->isMinimized();
    // Read the bounds before the first await: the window may change while the store writes.
    const QRectF bounds = m_windowManager->bounds();
    co_await m_store->write(QStringLiteral("window_maximized"), maximized ? QStringLiteral("true") : QStringLiteral("false"));
    // The bounds of a maximized or minimized window are not those to restore. Only the flag is
    // written, and the last normal position and size stay in the store.
    if (maximized || minimized)
        co_return;
    if (bounds.width() < kMinimumWidth || bounds.height() < kMinimumHeight)
        co_return;
    co_await m_store->write(QStringLiteral("window_x"), toDecimalText(bounds.left()));
    co_await m_store->write(QStringLiteral("window_y"), toDecimalText(bounds.top()));
    co_await m_store->write(QStringLiteral("window_w"), toDecimalText(bounds.width()));
    co_await m_store->write(QStringLiteral("window_h"), toDecimalText(bounds.height()));
}

QCoro::Task<void> WindowLifecycleService::saveBoundsLogged()
{
    try {
        co_await saveBoundsNow();
    } catch (const std::exception &error) {
        qCWarning(lcWindowLifecycle) << "Failed to save window bounds:" << error.what();
    }
}

QCoro::Task<void> WindowLifecycleService::onWindowClose()
{
    if (m_closing || !m_windowManager)
        co_return;
    // Set before the first await, so a second close request returns at once. It also stops
    // saveBounds() from restarting the timer on signals that arrive while closing; the direct save
    // below does not check it.
    m_closing = true;
    m_windowManager->hide();
    // An active timer means a change not yet written. It is stopped so that it cannot fire during
    // the awaits, and the save runs now.
    if (m_boundsTimer.isActive()) {
        m_boundsTimer.stop();
        // A damaged store must not leave a hidden window running: log and go on.
        co_await saveBoundsLogged();
    }
    co_await m_flush();
    // Comes after the awaited writes because start-up connects the window's destruction to
    // quitting the application.
    m_windowManager->destroy();
}
