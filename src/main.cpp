#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "core/startup/app_fonts.h"
#include "core/startup/scene_graph_settings.h"
#include "shared/utils/heap_settings.h"
#include "core/startup/start_up.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The one shutdown order, the reverse of the making:
//  1. the start-up with the main window, every item in it and the QML engine;
//  2. the items that were handed to a deferred delete as they went: views give their delegates
//     to the application object and delete them later, and no event loop runs any more;
//  3. the requests still waiting on the service, ended as cancelled while every service exists:
//     the tasks that sent them see their views gone and finish instead of staying suspended;
//  4. the process-wide services, newest first;
//  5. the application object.
// Nothing destroyed in 1 or 2 reaches a service through their owner, which would be gone if it
// ran later; what a view must tell a service on its way out it tells the instance it holds.
int main(int argc, char *argv[])
{
    HeapSettings::apply();
    SceneGraphSettings::apply();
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
    AppServices services;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppFonts::load();
    // Development builds trust the CA of CORVALEN_EXTRA_CA_FILE beside the system's.
    if (!AppHosts::installExtraCa())
        qWarning("No CA certificate could be read from CORVALEN_EXTRA_CA_FILE");

    int status = 0;
    {
        StartUp startUp(SecureStorage::instance(), RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
        startUp.run();
        status = app.exec();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (HttpClient *client = ApiClient::httpClient())
        client->cancelAll();
    return status;
}
