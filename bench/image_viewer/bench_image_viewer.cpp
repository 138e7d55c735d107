// The image viewer on a 6000 × 4000 JPEG served by the local service's CDN on a thread of its
// own, against baselines run in the same process: opening it against a bare QImageReader decode
// of the same bytes, a scripted zoom and pan against a plain Image of the same size moved by the
// same transforms, the resident memory while shown against the decoded bytes, and what stays
// after it closed. Run under a display (xvfb-run) with the OpenGL scene graph.
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "features/auth/services/refresh_access_token_service.h"
#include "core/frame/app_frame.h"
#include "core/startup/app_fonts.h"
#include "features/auth/services/account_services.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "local_service.h"
#include "seed/sample_media_cache.h"
#include "seed/test_pictures.h"
#include "service_context.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/service_thread.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

constexpr int kSteps = 240;

const char *const kHostScene = R"(Item {
    width: 1400; height: 900
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";

// Sleeps in the event loop between checks, so the rasteriser's threads keep their cores.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    if (condition())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return condition();
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; });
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

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype((values.size() - 1) * fraction)];
}

// One step per frame: `step(i)` moves the picture; each frame's time runs from the step to the
// frame on screen.
QList<double> scripted(QQuickView &view, const std::function<void(int)> &step)
{
    QList<double> frames;
    QElapsedTimer clock;
    int index = 0;
    const auto next = [&] {
        clock.restart();
        step(index++);
        view.update();
    };
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        frames.append(clock.nsecsElapsed() / 1e6);
        if (index < kSteps)
            next();
    });
    next();
    waitFor([&] { return index >= kSteps && frames.size() >= kSteps; });
    QObject::disconnect(connection);
    return frames;
}

// The script: zoom in about moving points to 4×, pan across, zoom back out.
struct Move
{
    double wheel = 0;  // wheel delta, < 0 zooms in
    QPointF at;
    QPointF pan;
};

Move moveAt(int i, QSizeF box)
{
    const QPointF point(box.width() * (0.2 + 0.6 * (i % 40) / 40.0), box.height() * (0.3 + 0.4 * (i % 30) / 30.0));
    if (i < 15)
        return {-120, point, {}};
    if (i < kSteps - 15)
        return {0, point, {(i / 40) % 2 ? 14.0 : -14.0, (i / 30) % 2 ? 7.0 : -7.0}};
    return {120, point, {}};
}

} // namespace

int main(int argc, char **argv)
{
    HeapSettings::apply();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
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
    QString host;
    serviceThread.run([&] {
        started = service->start();
        service->writeCaCertificate(caFile);
        host = service->hostAndPort();
    });
    if (!started) {
        std::fprintf(stderr, "local service did not start\n");
        return 1;
    }
    pointHostsAt(host);
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));

    test_pictures::Ids ids;
    QString me;
    QByteArray jpeg;
    serviceThread.run([&] {
        me = service->addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
        SampleMediaCache cache(home.filePath(QStringLiteral("pictures")));
        ids = test_pictures::addServer(service->state(), cache, me, {});
        const MediaRecord *large = service->state().media.byId(ids.large);
        jpeg = service->state().blobs.get(large->s3Key)->data();
    });
    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));
    auto requests = std::make_shared<DashboardRequests>();
    awaitTask(requests->getCloudfrontSignedCookieService.request(ids.server));
    const std::optional<QString> cookie = awaitTask(ApiClient::getCloudfrontCookiesHeader(ids.server));
    const ServerMediaItem item = *awaitTask(requests->getSingleServerMediaService.request(ids.large, ids.server)).data.media;
    const ServerMediaItem portrait = *awaitTask(requests->getSingleServerMediaService.request(ids.portrait, ids.server)).data.media;

    // Baseline decode: the same bytes, a bare reader, best of three.
    double bareDecodeMs = 1e9;
    QSize decodedSize;
    for (int i = 0; i < 3; ++i) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QElapsedTimer timer;
        timer.start();
        const QImage image = reader.read();
        bareDecodeMs = std::min(bareDecodeMs, timer.nsecsElapsed() / 1e6);
        decodedSize = image.size();
    }
    const double decodedBytes = double(decodedSize.width()) * decodedSize.height() * 4;

    std::unique_ptr<QQuickView> view = show(kHostScene);
    if (!view)
        return 1;
    settle(500);
    const qint64 beforeFirst = residentBytes();

    MaximizedMediaViewInputs inputs;
    inputs.serverId = ids.server;
    inputs.uploader = ServerMember{me, QStringLiteral("lin"), QStringLiteral("0001"), std::nullopt, true, DateTime::currentLocal()};
    inputs.mediaTab = ServerMediaTab::images;
    inputs.mediaCookieHeader = cookie;
    inputs.currentUserId = me;
    inputs.requests = requests;
    inputs.onRefresh = [] {};

    // From the tap to the first frame that shows the item's picture at full resolution.
    const auto open = [&](const ServerMediaItem &shown) -> std::optional<double> {
        inputs.item = shown;
        QElapsedTimer openTimer;
        openTimer.start();
        showMaximizedMediaView(view->contentItem(), inputs);
        // The first frame swapped once the picture is ready holds it: the basic render loop
        // syncs, draws and swaps on this thread, so the picture cannot become ready in between.
        ControlledGifImage *image = nullptr;
        std::optional<double> shownMs;
        const auto frames = QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
            if (!image) {
                QQuickItem *main = findItemBelow(view->contentItem(), QStringLiteral("mainImage"));
                image = main ? main->findChild<ControlledGifImage *>() : nullptr;
            }
            if (!shownMs && image && image->status() == ControlledGifImage::Status::Ready)
                shownMs = openTimer.nsecsElapsed() / 1e6;
        });
        const bool settled = waitFor([&] { return shownMs || (image && image->status() == ControlledGifImage::Status::Error); });
        QObject::disconnect(frames);
        if (!settled || !shownMs)
            return std::nullopt;
        return shownMs;
    };
    const auto close = [&] {
        QQuickItem *root = findItemBelow(view->contentItem(), QStringLiteral("maximizedMediaView"));
        root->property("dialog").value<MaximizedMediaViewState *>()->requestClose();
        waitFor([&] { return !findItemBelow(view->contentItem(), QStringLiteral("maximizedMediaView")); });
    };

    // The client has drawn its dashboard before any tap: a first view of another picture stands
    // for it, so that the software rasteriser's one-time compiles of the scene's shaders are not
    // counted as the opening of the large one.
    const std::optional<double> firstOpenMs = open(portrait);
    if (!firstOpenMs) {
        std::fprintf(stderr, "the portrait did not show\n");
        return 1;
    }
    close();
    settle(1000);
    view->update();
    settle(500);
    HeapSettings::returnFreedPages();
    settle(200);
    const qint64 before = residentBytes();

    const std::optional<double> opened = open(item);
    if (!opened) {
        std::fprintf(stderr, "the picture did not show\n");
        return 1;
    }
    const double openMs = *opened;

    QQuickItem *viewRoot = findItemBelow(view->contentItem(), QStringLiteral("maximizedMediaView"));
    auto *state = viewRoot->property("dialog").value<MaximizedMediaViewState *>();
    ServerMediaImageViewerState *viewer = state->imageViewer();
    const QSizeF box(viewer->fittedWidth(), viewer->fittedHeight());
    settle(1500);
    const qint64 shown = residentBytes();

    const QList<double> viewerFrames = scripted(*view, [&](int i) {
        const Move move = moveAt(i, box);
        if (move.wheel != 0)
            viewer->onPointerSignal(move.wheel, move.at.x(), move.at.y());
        else
            viewer->pan(move.pan.x(), move.pan.y());
    });

    close();
    settle(1500);
    const qint64 closedAtOnce = residentBytes();
    // A frame after the close frees the scene graph's nodes; then what the heap keeps is returned.
    view->update();
    settle(500);
    HeapSettings::returnFreedPages();
    settle(200);
    const qint64 closed = residentBytes();
    std::printf("resident after closing: %.1f MiB above before opening, %.1f MiB once the heap returned what it kept\n",
                (closedAtOnce - before) / 1048576.0, (closed - before) / 1048576.0);
    view.reset();

    // The plain Image: the same file, the same box, the same transforms.
    const QString file = home.filePath(QStringLiteral("large.jpg"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(jpeg);
    }
    const QByteArray plainScene = QStringLiteral(R"(Item {
        width: 1400; height: 900
        property real s: 1
        property real tx: 0
        property real ty: 0
        Item {
            x: 40; y: 40; width: %1; height: %2; clip: true
            Image {
                objectName: "plain"
                width: parent.width; height: parent.height
                source: "file://%3"
                fillMode: Image.Stretch
                transform: [ Scale { xScale: s; yScale: s }, Translate { x: tx; y: ty } ]
            }
        }
    })").arg(box.width()).arg(box.height()).arg(file).toUtf8();
    std::unique_ptr<QQuickView> plain = show(plainScene);
    QQuickItem *plainImage = findItemBelow(plain->contentItem(), QStringLiteral("plain"));
    waitFor([&] { return plainImage->property("status").toInt() == 1; });
    settle(500);
    ZoomTransform transform;
    QQuickItem *plainRoot = plain->rootObject();
    const QList<double> plainFrames = scripted(*plain, [&](int i) {
        const Move move = moveAt(i, box);
        if (move.wheel != 0)
            transform = image_zoom::wheel(transform, move.wheel, move.at, box).value_or(transform);
        else
            transform = image_zoom::pan(transform, move.pan, box);
        plainRoot->setProperty("s", transform.scale);
        plainRoot->setProperty("tx", transform.tx);
        plainRoot->setProperty("ty", transform.ty);
    });

    const double viewerP95 = percentile(viewerFrames, 0.95);
    const double plainP95 = percentile(plainFrames, 0.95);
    std::printf("first view in the run (the portrait; the rasteriser compiles the scene's shaders): %.1f ms to its frame, %.1f MiB "
                "left after it closed\n",
                *firstOpenMs, (before - beforeFirst) / 1048576.0);
    std::printf("open: tap to first full-resolution frame %.1f ms, bare decode %.1f ms, ratio %.2f (goal <= 1.5)\n", openMs,
                bareDecodeMs, openMs / bareDecodeMs);
    std::printf("zoom: p95 frame time viewer %.2f ms, plain Image %.2f ms, ratio %.2f (goal <= 1.5)\n", viewerP95, plainP95,
                plainP95 > 0 ? viewerP95 / plainP95 : 0.0);
    std::printf("memory: resident rise while shown %.1f MiB, decoded %.1f MiB, ratio %.2f (goal <= 2)\n", (shown - before) / 1048576.0,
                decodedBytes / 1048576.0, (shown - before) / decodedBytes);
    std::printf("closed: %.1f MiB above the level before opening ratio %.2f (goal <= 16)\n", (closed - before) / 1048576.0,
                (closed - before) / 1048576.0);
    return 0;
}
