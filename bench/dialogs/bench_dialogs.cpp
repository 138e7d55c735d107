// Dialog entrances from the dashboard: User Settings, Add a Server and the upload dialog, each
// opened by a click on its button and closed again, several times in one client. Each dialog
// gets a fresh client process, started with a stored session against the local service (on a
// thread of this process), so its first open is the run's first. Timed from the click to the
// first frame on screen that shows the dialog at full opacity, against the 300 ms its
// transition lasts; the first open and the later ones are separate figures. A client that
// cannot open a dialog, or does not exit by itself after its window is closed, fails the run.
// Run under a display (xvfb-run with openbox) with the OpenGL scene graph:
//   bench_dialogs [runs]
#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/frame/app_frame.h"
#include "core/frame/app_navigator.h"
#include "core/startup/app_fonts.h"
#include "core/startup/start_up.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "support/await_task.h"
#include "support/scene_points.h"
#include "support/service_thread.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
constexpr int kDefaultRuns = 3;
constexpr int kOpensPerClient = 4;
constexpr double kTransitionMs = 300;
constexpr double kGoal = 1.3;
// Quiet time before each click: what the previous step set going (thumbnails, the closing fade)
// is over by then.
constexpr int kSettleMs = 1500;
const QString kEmail = QStringLiteral("demo@corvalen.test");
const QString kPassword = QStringLiteral("corvalen-demo");

struct Dialog
{
    const char *key;
    const char *label;
    const char *button;
};
const Dialog kDialogs[] = {
    {"settings", "User Settings", "settingsButton"},
    {"add-server", "Add a Server", "addServerButton"},
    {"upload", "upload dialog", "uploadButton"},
};

// Sleeps in the event loop between checks.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

QObject *topRoute()
{
    QQuickItem *host = AppFrame::instance().overlayHost();
    const QVariantList routes = host ? host->property("routes").toList() : QVariantList();
    return routes.isEmpty() ? nullptr : routes.last().value<QObject *>();
}

// Opens the dialog from its button `opens` times in the running client, printing
// "open <i> <ms>" for each; false when a step could not be done.
bool openRepeatedly(QQuickWindow *window, const Dialog &dialog)
{
    QQuickItem *dashboard = findItemBelow(window->contentItem(), QStringLiteral("dashboardScreen"));
    const auto *servers = dashboard ? dashboard->property("servers").value<QAbstractItemModel *>() : nullptr;
    if (!servers || !waitFor([&] { return !dashboard->property("serversLoading").toBool() && servers->rowCount() > 0; }, 60000)) {
        std::fprintf(stderr, "the dashboard showed no servers\n");
        return false;
    }
    if (qstrcmp(dialog.key, "upload") == 0) {
        const QString id = servers->index(0, 0).data(ServerListModel::ServerIdRole).toString();
        QMetaObject::invokeMethod(dashboard, "selectServer", Q_ARG(QString, id));
    }
    QQuickItem *button = nullptr;
    if (!waitFor([&] { return (button = findItemBelow(window->contentItem(), QString::fromLatin1(dialog.button))) && button->isVisible(); },
                 60000)) {
        std::fprintf(stderr, "%s: no button\n", dialog.key);
        return false;
    }

    QElapsedTimer clock;
    std::atomic<double> animatedT{0};
    std::atomic<double> syncedT{0};
    std::atomic<qint64> fullAt{-1};
    QPointer<QObject> route;
    QObject hooks;
    // The value the GUI thread left for the next synchronization is what that frame shows.
    QObject::connect(window, &QQuickWindow::afterAnimating, &hooks, [&] { animatedT = route ? route->property("t").toReal() : 0; },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, &hooks, [&] { syncedT = animatedT.load(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, &hooks, [&] {
        if (syncedT.load() >= 1 && fullAt.load() < 0)
            fullAt = clock.elapsed();
    }, Qt::DirectConnection);

    for (int i = 0; i < kOpensPerClient; ++i) {
        settle(kSettleMs);
        animatedT = 0;
        syncedT = 0;
        fullAt = -1;
        clock.start();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(button));
        route = topRoute();
        if (!route) {
            std::fprintf(stderr, "%s: the click opened no dialog\n", dialog.key);
            return false;
        }
        window->update();
        if (!waitFor([&] { return fullAt.load() >= 0; }, 30000)) {
            std::fprintf(stderr, "%s: the dialog never showed at full opacity\n", dialog.key);
            return false;
        }
        std::printf("open %d %lld\n", i, static_cast<long long>(fullAt.load()));
        std::fflush(stdout);
        AppFrame::requestRouteClose(route);
        if (!waitFor([&] { return !route; }, 30000)) {
            std::fprintf(stderr, "%s: the dialog did not close\n", dialog.key);
            return false;
        }
    }
    return true;
}

// A client as the product's main() makes it, with the stored session of the per-user folders.
int runClient(int argc, char **argv, const Dialog &dialog)
{
    HeapSettings::apply();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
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
        startUp.run();
        const bool shown = waitFor([&] {
            return startUp.window() && AppNavigator::instance().screen() == AppNavigator::Screen::Dashboard
                && startUp.window()->isExposed();
        }, 60000);
        if (!shown) {
            std::fprintf(stderr, "the client showed no dashboard\n");
            return 3;
        }
        const bool opened = openRepeatedly(startUp.window(), dialog);
        // As a quit request from the system: the close sequence runs and ends the run.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        status = app.exec();
        if (!opened)
            status = 3;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

// One client's opens in ms, or nothing when it failed or did not exit by itself.
std::optional<QList<qint64>> runChild(const Dialog &dialog, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("client"), QString::fromLatin1(dialog.key)});
    if (!child.waitForFinished(180000)) {
        std::fprintf(stderr, "%s: the client did not exit by itself\n", dialog.key);
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    QList<qint64> opens;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "open")
            opens.append(parts[2].toLongLong());
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || opens.size() != kOpensPerClient) {
        std::fprintf(stderr, "%s: exit code %d after %lld opens\n", dialog.key, child.exitCode(), static_cast<long long>(opens.size()));
        return std::nullopt;
    }
    return opens;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printFigure(const char *label, const char *which, const QList<qint64> &values)
{
    std::printf("%s, %s: click to the frame at full opacity", label, which);
    for (qint64 value : values)
        std::printf(" %lld", static_cast<long long>(value));
    const qint64 m = median(values);
    std::printf(" ms, median %lld ms vs its %.0f ms transition, ratio %.2f (goal <= %.2f)\n", static_cast<long long>(m), kTransitionMs,
                double(m) / kTransitionMs, kGoal);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "client") == 0) {
        for (const Dialog &dialog : kDialogs)
            if (qstrcmp(argv[2], dialog.key) == 0)
                return runClient(argc, argv, dialog);
        return 2;
    }

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRuns;
    const QString mediaCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/corvalen-local-service/sample-media");
    ServiceThread serviceThread;
    LocalService *service = serviceThread.service();
    bool started = false;
    serviceThread.run([&] { started = service->start({0, true, mediaCache}); });
    if (!started) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(service->errorString()));
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    const QString caFile = home.filePath(QStringLiteral("ca.pem"));
    service->writeCaCertificate(caFile);
    for (const char *name : {"CORVALEN_API_HOST", "CORVALEN_CDN_HOST", "CORVALEN_DOWNLOAD_HOST"})
        environment.insert(QString::fromLatin1(name), service->hostAndPort());
    environment.insert(QStringLiteral("CORVALEN_EXTRA_CA_FILE"), caFile);
    {
        // Signed in once here, into the per-user folders the clients read; each client renews
        // the session and keeps the renewed one.
        for (const QString &name : environment.keys())
            if (name.startsWith(u"XDG_") || name.startsWith(u"CORVALEN_"))
                qputenv(qPrintable(name), environment.value(name).toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
        QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
        AppServices services;
        AppHosts::reloadForTests();
        AppHosts::installExtraCa();
        try {
            awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
            LogInService logIn;
            const auto response = awaitTask(logIn.logIn(kEmail, kPassword));
            awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), response.data.data->accessToken));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "sign-in: %s\n", error.what());
            return 1;
        }
    }

    QHash<QString, QList<qint64>> first, later;
    for (int run = 0; run < runs; ++run) {
        for (const Dialog &dialog : kDialogs) {
            const std::optional<QList<qint64>> opens = runChild(dialog, environment);
            if (!opens) {
                std::printf("FAILED: a client could not open the %s, or did not exit by itself\n", dialog.label);
                return 1;
            }
            first[QString::fromLatin1(dialog.key)].append(opens->first());
            later[QString::fromLatin1(dialog.key)].append(opens->mid(1));
        }
    }
    for (const Dialog &dialog : kDialogs) {
        printFigure(dialog.label, "first open", first[QString::fromLatin1(dialog.key)]);
        printFigure(dialog.label, "later opens", later[QString::fromLatin1(dialog.key)]);
    }
    return 0;
}
