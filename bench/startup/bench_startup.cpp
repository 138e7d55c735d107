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
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/frame/app_navigator.h"
#include "support/bench_client.h"
#include "support/bench_service.h"
#include "support/child_environment.h"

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

int runApp(int argc, char **argv, bool expectDashboard)
{
    return runBenchClient(argc, argv, [&](StartUp &startUp) {
        startAndReport(startUp, expectDashboard);
        return 0;
    });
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
    QTemporaryDir offlineHome;
    QProcessEnvironment offline = QProcessEnvironment::systemEnvironment();
    giveUserFolders(offline, offlineHome.path());
    pointOffline(offline);

    BenchService service;
    if (!service.start())
        return 1;
    QTemporaryDir restoredHome;
    QProcessEnvironment restored = service.environment();
    giveUserFolders(restored, restoredHome.path());
    // Signed in once here, into the per-user folders the restored starts read.
    if (!storeSession(restored, kEmail, kPassword))
        return 1;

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
