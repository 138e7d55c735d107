#pragma once

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QQuickWindow>

#include <functional>

#include "core/startup/app_fonts.h"
#include "core/startup/scene_graph_settings.h"
#include "core/startup/start_up.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"

// The client's process as its main() makes it and takes it down, for the benchmarks' children
// that stand for the client. `begin` gets the start-up before the event loop runs and starts it
// (a bench drives the client from there); the exit status is the event loop's, or what `begin`
// returned when that is not 0.
inline int runBenchClient(int argc, char **argv, const std::function<int(StartUp &)> &begin)
{
    HeapSettings::apply();
    SceneGraphSettings::apply();
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvalen"));
    QGuiApplication::setOrganizationName(QStringLiteral("Corvalen"));
    QImageReader iconReader(QStringLiteral(":/assets/images/app_icon.png"), "png");
    iconReader.setAutoDetectImageFormat(false);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppServices services;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppFonts::load();
    AppHosts::installExtraCa();
    int status = 0;
    {
        StartUp startUp(SecureStorage::instance(), RefreshAccessTokenService::instance(), SupportedMediaLists::formatsTable());
        const int failed = begin(startUp);
        status = app.exec();
        if (failed != 0)
            status = failed;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
