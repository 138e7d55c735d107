/*
 * Reads the stored window keys one after another, and later applies the values computed from them
 * to the window manager. The two halves are separate so that the caller can check the stored
 * values against the attached screens in between.
 */
#include "core/startup/services/window_preparation.h"

#include <QLoggingCategory>

#include "core/window/services/window_manager.h"
#include "shared/services/secure_storage.h"

Q_LOGGING_CATEGORY(lcWindowPreparation, "corvalen.startup")

namespace {
// A damaged store must not keep the window from opening: a key that cannot be read counts as
// missing.
QCoro::Task<std::optional<QString>> readKey(SecureStorage &store, const QString &key)
{
    try {
        co_return co_await store.read(key);
    } catch (const std::exception &error) {
        qCWarning(lcWindowPreparation) << "Failed to read" << key << ":" << error.what();
        co_return std::nullopt;
    }
}
} // namespace

QCoro::Task<StoredWindowValues> WindowPreparation::readStoredValues(SecureStorage &store)
{
    StoredWindowValues stored;
    stored.x = co_await readKey(store, QStringLiteral("window_x"));
    stored.y = co_await readKey(store, QStringLiteral("window_y"));
    stored.width = co_await readKey(store, QStringLiteral("window_w"));
    stored.height = co_await readKey(store, QStringLiteral("window_h"));
    stored.zoom = co_await readKey(store, QStringLiteral("window_zoom_scale"));
    stored.maximized = co_await readKey(store, QStringLiteral("window_maximized"));
    co_return stored;
}

void WindowPreparation::prepare(const StartupWindowValues &values)
{
    WindowManager &manager = WindowManager::instance();
    manager.prepare({values.size, values.centre,
                     QSizeF(StartupWindowValues::kMinimumWidth, StartupWindowValues::kMinimumHeight)});
    // Closing is intercepted before the window is shown, so no close request from the user can
    // come first.
    manager.setPreventClose(true);
    // A position and the maximized flag can both be stored; the window is then moved first and
    // maximized afterwards. Showing comes after both, so it first appears in its final state.
    if (values.position)
        manager.setPosition(*values.position);
    if (values.maximized)
        manager.maximize();
    manager.show();
    manager.focus();
}
