#include "core/startup/start_up.h"

#include <QLoggingCategory>
#include <QTimer>

#include "core/frame/services/early_key_dispatcher.h"
#include "core/media/media_engine.h"
#include "core/startup/services/sign_in_restore.h"
#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/api_client.h"
#include "shared/services/secure_storage.h"
#include "shared/services/update/update_service.h"
#include "shared/services/volume_settings.h"

Q_LOGGING_CATEGORY(lcStartUp, "corvalen.startup")

namespace {
QCoro::Task<std::optional<QString>> readKey(SecureStorage &store, const QString &key)
{
    try {
        co_return co_await store.read(key);
    } catch (const std::exception &error) {
        qCWarning(lcStartUp) << "Failed to read" << key << ":" << error.what();
        co_return std::nullopt;
    }
}
} // namespace

StartUp::StartUp(SecureStorage &store) : m_store(store) {}

QCoro::Task<void> StartUp::run()
{
    co_await ApiClient::init();
    MediaEngine::initialize();
    if (!createWindow())
        co_return;
    VolumeSettings::instance().load();
    const StoredWindowValues stored = co_await readWindowValues(m_store);
    const StartupWindowValues values = StartupWindowValues::from(stored, WindowManager::screenAreas());

    // Not awaited: the window shows (transparent) while the sign-in is restored.
    QTimer::singleShot(0, m_window, [values] { prepareWindow(values); });

    WindowLifecycleService::instance().init(WindowManager::instance(), m_store);

    bool signedIn = false;
    try {
        signedIn = co_await SignInRestore::run(m_store);
    } catch (const std::exception &error) {
        qCWarning(lcStartUp) << "Failed to restore the sign-in:" << error.what();
    }

    m_app = std::make_unique<MyApp>(signedIn, values.zoom);
    m_app->run(m_engine, *m_window);

    UpdateService::start();
}

bool StartUp::createWindow()
{
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/Main.qml")));
    m_window = m_engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    if (!m_window) {
        qCCritical(lcStartUp) << "Cannot create the main window";
        return false;
    }
    WindowManager::instance().attach(m_window);
    EarlyKeyDispatcher::instance().install(m_window);
    return true;
}

QCoro::Task<StoredWindowValues> StartUp::readWindowValues(SecureStorage &store)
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

void StartUp::prepareWindow(const StartupWindowValues &values)
{
    WindowManager &manager = WindowManager::instance();
    manager.prepare({values.size, values.centre, QSizeF(StartupWindowValues::kMinimumWidth, StartupWindowValues::kMinimumHeight)});
    manager.setPreventClose(true);
    if (values.position)
        manager.setPosition(*values.position);
    if (values.maximized)
        manager.maximize();
    manager.show();
    manager.focus();
}
