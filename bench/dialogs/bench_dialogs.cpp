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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>

#include "core/frame/app_frame.h"
#include "core/frame/app_navigator.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "support/bench_client.h"
#include "support/bench_service.h"
#include "support/child_environment.h"
#include "support/scene_points.h"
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
    return runBenchClient(argc, argv, [&](StartUp &startUp) {
        startUp.run();
        const bool shown = waitFor([&] {
            return startUp.window() && AppNavigator::instance().screen() == AppNavigator::Screen::Dashboard
                && startUp.window()->isExposed();
        }, 60000);
        if (!shown)
            std::fprintf(stderr, "the client showed no dashboard\n");
        const bool opened = shown && openRepeatedly(startUp.window(), dialog);
        // As a quit request from the system: the close sequence runs and ends the run.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return opened ? 0 : 3;
    });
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
    BenchService service;
    if (!service.start())
        return 1;
    QTemporaryDir home;
    QProcessEnvironment environment = service.environment();
    giveUserFolders(environment, home.path());
    // Signed in once here, into the per-user folders the clients read.
    if (!storeSession(environment, kEmail, kPassword))
        return 1;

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
