// The media grid of a server with 1,000 images, thumbnails served by the local service on a
// thread of its own, scrolled from top to bottom and back at a steady speed, against a plain
// GridView of 1,000 coloured rectangles of the card's size scrolled the same way in the same run.
// Prints the 95th- and 50th-percentile frame times and their ratios, the resident memory the scroll added,
// and the CDN requests made for thumbnails against the distinct thumbnails shown. Run under a
// display (xvfb-run) with the OpenGL scene graph, under the client's own heap settings.
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/startup/app_fonts.h"
#include "core/startup/scene_graph_settings.h"
#include "shared/utils/heap_settings.h"
#include "features/auth/services/account_services.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "local_service.h"
#include "seed/sample_archive.h"
#include "service_context.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/service_thread.h"
#include "support/media_grid_scene.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

constexpr int kItems = 1000;
// Pixels per frame: about 2,400 px/s at 60 frames a second, a brisk wheel scroll.
constexpr double kStep = 40;

const char *const kBaselineScene = R"(Item {
    width: 1100; height: 800
    GridView {
        objectName: "mediaGrid"
        x: (parent.width - 1091) / 2
        width: 3 * 367
        height: parent.height
        model: 1000
        cellWidth: 367
        cellHeight: 200.8125 + 2 * 8.5 + 40.8 + 10
        bottomMargin: 10
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        delegate: Rectangle {
            required property int index
            width: 357
            height: 200.8125 + 2 * 8.5 + 40.8
            radius: 8
            color: Qt.hsla((index * 47 % 360) / 360, 0.5, 0.4, 1)
        }
    }
})";

QQuickItem *findGrid(QQuickItem *root)
{
    if (root->objectName() == QLatin1String("mediaGrid"))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findGrid(child))
            return found;
    }
    return nullptr;
}

// Sleeps in the event loop between checks: a loop spinning on processEvents() would take a
// core from the rasteriser's threads and add its contention to the frame times.
void waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    if (condition())
        return;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
}

struct Scroll
{
    // Each frame's time from the step to the frame on screen, in milliseconds.
    QList<double> frames;
    // The part of it spent in the move itself, where the view makes the rows that come into sight.
    QList<double> moves;
};

// Scrolls the grid down to the end and back, one step per frame.
Scroll scrollThrough(QQuickView &view)
{
    QQuickItem *grid = findGrid(view.rootObject());
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    Scroll scroll;
    QElapsedTimer clock;
    double target = 0;
    bool down = true;
    bool done = false;
    const auto step = [&] {
        target = down ? std::min(end, target + kStep) : std::max(0.0, target - kStep);
        if (down && target >= end)
            down = false;
        else if (!down && target <= 0)
            done = true;
        // The clock starts before the move: the view makes the rows that come into sight inside
        // it, and that belongs to the frame as much as drawing them does.
        clock.restart();
        grid->setProperty("contentY", target);
        scroll.moves.append(clock.nsecsElapsed() / 1e6);
        view.update();
    };
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        scroll.frames.append(clock.nsecsElapsed() / 1e6);
        if (!done)
            step();
    });
    step();
    waitFor([&] { return done; }, 600000);
    QObject::disconnect(connection);
    return scroll;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype((values.size() - 1) * fraction)];
}

std::unique_ptr<QQuickView> show(const QByteArray &qml)
{
    std::unique_ptr<QQuickView> view = createQmlView(qml);
    if (!view)
        return nullptr;
    QSurfaceFormat format = view->format();
    format.setSwapInterval(0);
    view->setFormat(format);
    view->show();
    waitFor([&] { return view->isExposed(); });
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    HeapSettings::apply();
    SceneGraphSettings::apply();
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    AppServices services;
    QTemporaryDir home;
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    isolateUserFolders(home.path());
    AppFonts::load();

    ServiceThread serviceThread;
    LocalService *const service = serviceThread.service();
    const QString caFile = home.filePath(QStringLiteral("ca.pem"));
    bool started = false;
    QString startError;
    QString host;
    serviceThread.run([&] {
        started = service->start();
        startError = service->errorString();
        service->writeCaCertificate(caFile);
        host = service->hostAndPort();
    });
    if (!started) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(startError));
        return 1;
    }
    pointHostsAt(host);
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));

    QString serverId;
    serviceThread.run([&] {
        const QString me = service->addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
        const QString other = service->addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
        serverId = addArchiveServer(service->state(), QStringLiteral("Archive"), other, {me}, kItems, {}, {},
                                    QStringLiteral("server-image")).id;
    });
    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));

    std::unique_ptr<QQuickView> baseline = show(kBaselineScene);
    const Scroll baselineScroll = scrollThrough(*baseline);
    baseline.reset();

    std::unique_ptr<QQuickView> view = show(mediaGridScene(1100, 800));
    auto *dashboard = view->rootObject()->property("dashboard").value<DashboardScreenState *>();
    waitFor([&] { return !dashboard->serversLoading() && dashboard->hasUser(); });
    dashboard->selectServer(serverId);
    waitFor([&] { return dashboard->selectedServer()->hasTabMedia() && !dashboard->selectedServer()->mediaLoading(); });
    dashboard->changeTab(1);
    waitFor([&] { return dashboard->selectedServer()->tabIndex() == 1 && dashboard->selectedServer()->hasTabMedia() && !dashboard->selectedServer()->mediaLoading()
                         && !dashboard->selectedServer()->cookieHeader().isEmpty(); });
    // The first screen's thumbnails in, so the scroll starts from a settled grid.
    const auto thumbnailGets = [&] {
        QSet<QString> distinct;
        qsizetype total = 0;
        serviceThread.run([&] {
            for (const LoggedRequest &request : service->requestLog().entries()) {
                if (request.method == "GET" && request.path.contains(QLatin1String("/thumbnail."))) {
                    ++total;
                    distinct.insert(request.path);
                }
            }
        });
        return std::pair{total, qsizetype(distinct.size())};
    };
    waitFor([&] { return thumbnailGets().first >= 9; });
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 1000; });

    const qint64 before = residentBytes();
    const Scroll gridScroll = scrollThrough(*view);
    waitFor([&] { return false; }, 1000);
    const qint64 after = residentBytes();
    const auto [total, distinct] = thumbnailGets();

    const QList<double> &gridFrames = gridScroll.frames;
    const QList<double> &baselineFrames = baselineScroll.frames;
    const double gridP95 = percentile(gridFrames, 0.95);
    const double baseP95 = percentile(baselineFrames, 0.95);
    std::printf("frames: grid %lld, baseline %lld\n", qint64(gridFrames.size()), qint64(baselineFrames.size()));
    // The spread shows whether a ratio comes from every frame or from the slowest few.
    const auto printSpread = [](const char *what, const QList<double> &values) {
        std::printf("%s: p50 %.2f, p90 %.2f, p99 %.2f ms\n", what, percentile(values, 0.5), percentile(values, 0.9),
                    percentile(values, 0.99));
    };
    printSpread("grid frame time", gridFrames);
    printSpread("plain GridView frame time", baselineFrames);
    printSpread("grid time in the move (rows made)", gridScroll.moves);
    printSpread("plain GridView time in the move (rows made)", baselineScroll.moves);
    std::printf("p95 frame time: grid %.2f ms, plain GridView %.2f ms, ratio %.2f (goal <= 2)\n", gridP95, baseP95,
                baseP95 > 0 ? gridP95 / baseP95 : 0.0);
    const double gridP50 = percentile(gridFrames, 0.5);
    const double baseP50 = percentile(baselineFrames, 0.5);
    std::printf("p50 frame time: grid %.2f ms, plain GridView %.2f ms, ratio %.2f (goal <= 1.6)\n", gridP50, baseP50,
                baseP50 > 0 ? gridP50 / baseP50 : 0.0);
    std::printf("resident memory after minus before the scroll: %.1f MiB (goal <= 48)\n", (after - before) / 1048576.0);
    std::printf("thumbnail CDN requests: %lld for %lld distinct thumbnails (goal: at most one each while cached)\n",
                qint64(total), qint64(distinct));
    return 0;
}
