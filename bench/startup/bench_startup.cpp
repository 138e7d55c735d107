// Start-up to the first frame, each start in a fresh process, alternating, in the same run,
// against a bare Qt Quick window with one text:
//  - the client with nothing stored (offline: its sign-in screen);
//  - the client with a stored session against the local service (on a thread of this process),
//    which renews the session and shows the dashboard; timed to the dashboard's first frame.
// Each client sample quits right after its first frame and must then exit by itself; one that
// does not, or exits with an error, fails the run. Prints the medians and their ratio, one
// line per figure. Run under a display (xvfb-run) with the OpenGL scene graph:
//   bench_startup [samples]
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/frame/app_navigator.h"
#include "core/startup/app_fonts.h"
#include "core/startup/scene_graph_settings.h"
#include "core/startup/start_up.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "local_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "support/await_task.h"
#include "support/service_thread.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
constexpr int kDefaultSamples = 7;
constexpr double kRestoredGoal = 1.3;
// How long a client may take to exit by itself after its quit.
constexpr int kExitWaitMs = 10000;
// The sample data's account that is a member of every sample server.
const QString kEmail = QStringLiteral("demo@corvalen.test");
const QString kPassword = QStringLiteral("corvalen-demo");

// Reported from the render thread the moment the frame is on screen: work that the UI thread
// takes up after it is not start-up.
void reportFirstFrame(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        std::puts("frame");
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    window->update();
}

int runBare(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1280; height: 720; visible: true\n"
                      "  Text { anchors.centerIn: parent; text: \"Corvalen\" } }", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    reportFirstFrame(window.get());
    return app.exec();
}

QCoro::Task<void> startAndReport(StartUp &startUp, bool expectDashboard)
{
    co_await startUp.run();
    if (!startUp.window())
        co_return;
    const bool dashboard = AppNavigator::instance().screen() == AppNavigator::Screen::Dashboard;
    if (dashboard != expectDashboard) {
        std::fprintf(stderr, "the client showed the %s\n", dashboard ? "dashboard" : "sign-in screen");
        QCoreApplication::exit(3);
        co_return;
    }
    reportFirstFrame(startUp.window());
}

// What the client's main() does before its start-up runs.
int runApp(int argc, char **argv, bool expectDashboard)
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
        startAndReport(startUp, expectDashboard);
        status = app.exec();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

struct Home
{
    QTemporaryDir dir;
    QProcessEnvironment environment;
};

void pointAt(QProcessEnvironment &environment, const QTemporaryDir &dir)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
}

// The start to the first frame in ms, or nothing when the child failed or did not exit by itself.
std::optional<qint64> sample(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    bool framed = false;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        if (child.canReadLine() && child.readLine().trimmed() == "frame") {
            framed = true;
            break;
        }
        child.waitForReadyRead(100);
    }
    const qint64 elapsed = clock.elapsed();
    if (!child.waitForFinished(kExitWaitMs)) {
        std::fprintf(stderr, "%s: still running %d ms after its first frame's quit\n", qPrintable(mode), kExitWaitMs);
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    if (!framed || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s, exit code %d\n", qPrintable(mode), framed ? "drew its frame" : "drew no frame",
                     child.exitCode());
        return std::nullopt;
    }
    return elapsed;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0)
        return runBare(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "app") == 0)
        return runApp(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "restored") == 0)
        return runApp(argc, argv, true);

    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultSamples;
    // The sample media the local service generates are kept where its own program keeps them.
    const QString mediaCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/corvalen-local-service/sample-media");

    QTemporaryDir offlineHome;
    QProcessEnvironment offline = QProcessEnvironment::systemEnvironment();
    pointAt(offline, offlineHome);
    // Nothing answers here: the update check fails quietly, as offline.
    offline.insert(QStringLiteral("CORVALEN_API_HOST"), QStringLiteral("127.0.0.1:9"));
    offline.insert(QStringLiteral("CORVALEN_DOWNLOAD_HOST"), QStringLiteral("127.0.0.1:9"));

    ServiceThread serviceThread;
    LocalService *service = serviceThread.service();
    bool started = false;
    serviceThread.run([&] { started = service->start({0, true, mediaCache}); });
    if (!started) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(service->errorString()));
        return 1;
    }
    QTemporaryDir restoredHome;
    QProcessEnvironment restored = QProcessEnvironment::systemEnvironment();
    pointAt(restored, restoredHome);
    const QString caFile = restoredHome.filePath(QStringLiteral("ca.pem"));
    service->writeCaCertificate(caFile);
    for (const char *name : {"CORVALEN_API_HOST", "CORVALEN_CDN_HOST", "CORVALEN_DOWNLOAD_HOST"})
        restored.insert(QString::fromLatin1(name), service->hostAndPort());
    restored.insert(QStringLiteral("CORVALEN_EXTRA_CA_FILE"), caFile);
    {
        // Signed in once here, into the per-user folders the restored starts read; each start
        // renews the session and keeps the renewed one.
        for (const QString &name : restored.keys())
            if (name.startsWith(u"XDG_") || name.startsWith(u"CORVALEN_"))
                qputenv(qPrintable(name), restored.value(name).toLocal8Bit());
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

    const QStringList modes{QStringLiteral("bare"), QStringLiteral("app"), QStringLiteral("restored")};
    const auto environmentOf = [&](const QString &mode) { return mode == u"restored" ? restored : offline; };
    QHash<QString, QList<qint64>> times;
    bool failed = false;
    // The first round warms the disk cache for each.
    for (int round = 0; round <= samples; ++round) {
        for (const QString &mode : modes) {
            const std::optional<qint64> elapsed = sample(mode, environmentOf(mode));
            if (!elapsed)
                failed = true;
            else if (round > 0)
                times[mode].append(*elapsed);
        }
    }
    if (failed) {
        std::printf("FAILED: a client sample did not exit by itself after its quit, or failed\n");
        return 1;
    }
    const qint64 b = median(times[QStringLiteral("bare")]);
    const qint64 c = median(times[QStringLiteral("app")]);
    const qint64 r = median(times[QStringLiteral("restored")]);
    std::printf("start-up to first frame, median of %d: bare Qt Quick window %lld ms, client %lld ms, ratio %.2f\n",
                samples, static_cast<long long>(b), static_cast<long long>(c), double(c) / double(b));
    std::printf("restored start to the dashboard's first frame, median of %d: bare Qt Quick window %lld ms, client %lld ms, "
                "ratio %.2f (goal <= %.2f)\n",
                samples, static_cast<long long>(b), static_cast<long long>(r), double(r) / double(b), kRestoredGoal);
    return 0;
}
