#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include "core/startup/app_fonts.h"
#include "shared/utils/heap_settings.h"
#include "core/startup/start_up.h"
#include "core/window/services/window_manager.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

int main(int argc, char *argv[])
{
    HeapSettings::apply();
    // The media engine renders through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvalen"));
    QGuiApplication::setOrganizationName(QStringLiteral("Corvalen"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CORVALEN_VERSION));
    // Told the format, the reader need not load every image format plug-in to ask each.
    QImageReader iconReader(QStringLiteral(":/assets/images/app_icon.png"), "png");
    iconReader.setAutoDetectImageFormat(false);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Every process-wide service goes with it, before the application object.
    AppServices services;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppFonts::load();
    // Development builds trust the CA of CORVALEN_EXTRA_CA_FILE beside the system's.
    if (!AppHosts::installExtraCa())
        qWarning("No CA certificate could be read from CORVALEN_EXTRA_CA_FILE");
    QObject::connect(&WindowManager::instance(), &WindowManager::windowDestroyed, &app, &QCoreApplication::quit);

    StartUp startUp(SecureStorage::instance(), RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
    startUp.run();
    return app.exec();
}
