#include "core/startup/start_up.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QTimer>
#include <optional>

#include "shared/services/early_key_dispatcher.h"
#include "core/media/media_engine.h"
#include "core/startup/services/sign_in_restore.h"
#include "core/startup/services/window_preparation.h"
#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/api_client.h"
#include "shared/services/secure_storage.h"
#include "shared/services/update/update_service.h"
#include "shared/services/volume_settings.h"
#include "shared/utils/heap_settings.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/supported_formats_pills/supported_formats.h"

Q_LOGGING_CATEGORY(lcStartUp, "corvalen.startup")

StartUp::StartUp(SecureStorage &store, TokenRefresher &refresher, const SupportedFormatsTable &formats)
    : m_store(store), m_refresher(refresher), m_formats(formats)
{
}

StartUp::~StartUp()
{
    // The window's QML context belongs to the engine: the window goes first.
    m_app.reset();
    delete m_window;
}

QCoro::Task<void> StartUp::run()
{
    try {
        if (!co_await runSteps())
            fail();
    } catch (const std::exception &error) {
        qCCritical(lcStartUp) << "Start-up failed:" << error.what();
        fail();
    }
}

void StartUp::fail()
{
    // Without a window nothing could end the run; exit() only ends a loop already running.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<bool> StartUp::runSteps()
{
    // The key lookup runs beside the window's creation instead of delaying the first read.
    UnhandledTask::start(m_store.prepareKey());
    co_await ApiClient::init(m_refresher);
    // Qt 6.4 does not look for compiled-in modules here by itself.
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The session is renewed while the window is made: the renewal waits on the network, so it
    // need not wait for the graphics driver to load as well.
    bool storedSession = false;
    std::optional<QCoro::Task<bool>> restore;
    try {
        storedSession = co_await SignInRestore::hasStoredSession();
        restore.emplace(SignInRestore::run(m_store));
        // The store takes its operations in turn, so once this turn comes the renewal has read
        // its token and its request is on the wire.
        if (storedSession)
            co_await m_store.prepareKey();
    } catch (const std::exception &error) {
        qCWarning(lcStartUp) << "Failed to restore the sign-in:" << error.what();
    }
    SupportedFormats::instance().setTable(m_formats);
    MediaEngine::initialize();
    m_window = createWindow(storedSession);
    if (!m_window)
        co_return false;
    VolumeSettings::instance().load();
    const StoredWindowValues stored = co_await WindowPreparation::readStoredValues(m_store);
    const StartupWindowValues values = StartupWindowValues::from(stored, WindowManager::screenAreas());

    // Not awaited: the window shows, transparent, while the sign-in is restored. Shown at once
    // rather than from the event loop, the window manager maps it while the first screen is
    // built instead of after.
    WindowPreparation::prepare(values);

    WindowLifecycleService::instance().init(WindowManager::instance(), m_store);
    // Closing is intercepted from here on, so a quit request that closes the window is refused
    // and the close sequence runs instead: the run ends once that sequence has destroyed the
    // window, whoever asked.
    QObject::connect(&WindowManager::instance(), &WindowManager::windowDestroyed, &m_engine, &QCoreApplication::quit);

    bool signedIn = false;
    try {
        if (restore)
            signedIn = co_await std::move(*restore);
    } catch (const std::exception &error) {
        qCWarning(lcStartUp) << "Failed to restore the sign-in:" << error.what();
    }

    m_app = std::make_unique<MyApp>(signedIn, values.zoom);
    const bool built = m_app->run(m_engine, *m_window);
    m_framePreload.reset();
    // A session that could not be renewed leaves the sign-in screen without the dashboard.
    if (m_dashboardPreload && !signedIn) {
        m_dashboardPreload.reset();
        m_engine.trimComponentCache();
    }
    m_dashboardPreload.reset();
    if (!built)
        co_return false;

    // The update check's connection and TLS set-up wait for the first screen's first frame.
    QObject::connect(m_window, &QQuickWindow::frameSwapped, &m_engine, &UpdateService::start,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_window->update();
    // By then the first screen is up and its video plays: what building them freed goes back.
    QTimer::singleShot(kSettleDelay, &m_engine, &HeapSettings::returnFreedPages);
    co_return true;
}

QQuickWindow *StartUp::createWindow(bool storedSession)
{
    QQmlComponent component(&m_engine, m_windowUrl);
    // The frame compiles beside the window's creation, which spends most of its time loading
    // the graphics driver; so does the dashboard, which a stored session will most likely open.
    m_framePreload = MyApp::preload(m_engine);
    if (storedSession)
        m_dashboardPreload = MyApp::preloadDashboard(m_engine);
    // Qt 6.4 crashes creating a component that failed to load.
    QObject *object = component.isReady() ? component.create() : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCCritical(lcStartUp) << "Cannot create the main window:" << component.errorString();
        delete object;
        return nullptr;
    }
    WindowManager::instance().attach(window);
    EarlyKeyDispatcher::instance().install(window);
    return window;
}
