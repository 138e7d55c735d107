// The maximized player on the local service's 30 s 1080p clip (the service in a child process,
// as a remote host would be), against the engine's own player run on the same URL, cookie, CA
// and window size: the time from the click to the first frame, the CPU time per second of
// playback, and the resident growth while the clip plays on, restarted at each end. Run under a
// display (xvfb-run) with the client's scene graph settings; `--minutes N` shortens the memory run (10).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "core/media/media_engine.h"
#include "core/startup/app_fonts.h"
#include "core/startup/scene_graph_settings.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"
#include "support/visual_tree.h"

// Runs one clip through two players in turn, the client's maximized view and then mpv, and prints
// ratios of their figures. main() starts the service process first and reads its address from one
// output line, because the login, the clip lookup and both players depend on it. The client is
// measured in one continuous playback: first frame, then CPU time and frame rate, then resident
// memory. Its view is destroyed before runEngine() starts mpv, and the service stops after mpv has
// ended. The waits go through waitFor(), which keeps the event loop running so that playback and
// its signals go on meanwhile.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Both players are measured over this span: it is mpv's --length, the position the client must
// reach, and the divisor of both CPU figures.
constexpr int kCpuSeconds = 10;

const char *const kHostScene = R"(Item {
    width: 1400; height: 900
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";

// Sleeps in the event loop between checks, so the decoder's threads keep their cores.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    // A condition that already holds returns without entering the event loop, so it costs no 5 ms
    // tick.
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
    // The loop quits on success and on timeout alike, so the condition is asked once more to tell
    // them apart. It must therefore bear being called repeatedly.
    return condition();
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= ms; });
}

// User plus system time of `who`, with the microseconds added as a fraction: 1 s 250,000 us of
// user time and 0 s 500,000 us of system time give 1.75. RUSAGE_SELF covers all threads of this
// process, decoding threads included; RUSAGE_CHILDREN covers only children that have ended and
// been waited for.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

struct EngineRun
{
    // Stays false on each early return of runEngine(), and main() then prints no figures.
    bool ok = false;
    QString output;  // the video output the engine chose, and its window
    double firstFrameMs = 0;
    double cpuPerSecond = 0;
};

// The engine's own player on the same source, in a window of the same size, for `seconds`.
EngineRun runEngine(const QString &url, const QString &cookie, const QString &caFile, QSize size, int seconds)
{
    EngineRun run;
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        std::fprintf(stderr, "mpv is not installed (scripts/setup installs it)\n");
        return run;
    }
    QProcess process;
    // The log is searched as one text, so both output channels are read together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The service is also a child, but it is still running and so is not in this total. The
    // difference taken after mpv has ended is mpv's CPU time alone.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    // --no-config keeps a user's own mpv settings out of the comparison. -v and --msg-time produce
    // the timestamped lines that the first-frame search below needs, and the null audio fallback
    // lets the run go on without a sound device.
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("-v"), QStringLiteral("--msg-time"),
                        QStringLiteral("--http-header-fields-append=Cookie: ") + cookie, QStringLiteral("--tls-verify=yes"),
                        QStringLiteral("--tls-ca-file=") + caFile, QStringLiteral("--audio-fallback-to-null=yes"),
                        QStringLiteral("--geometry=%1x%2").arg(size.width()).arg(size.height()),
                        QStringLiteral("--length=%1").arg(seconds), url});
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "mpv did not start or did not end: %s\n", qPrintable(QString::fromUtf8(process.readAll()).right(2000)));
        return run;
    }
    // Read after waitForFinished(), since a child's time is added only once it has been waited
    // for. It covers mpv's whole life, start-up included.
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    const QString log = QString::fromUtf8(process.readAll());
    // Captures the timestamp in brackets at the start of the line that reports the first frame.
    // MultilineOption lets ^ match at each line of the log and not just at its beginning.
    static const QRegularExpression shown(QStringLiteral("^\\[\\s*([0-9.]+)\\].*first video frame after restart shown"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = shown.match(log);
    if (!match.hasMatch()) {
        std::fprintf(stderr, "mpv's log names no first frame\n");
        return run;
    }
    static const QRegularExpression output(QStringLiteral("VO: \\[(\\w+)\\]"));
    static const QRegularExpression window(QStringLiteral("Window size: (\\d+x\\d+)"));
    // Descriptive text for the report: a pattern that does not match leaves its place blank and
    // does not fail the run.
    run.output = QStringLiteral("vo %1, window %2").arg(output.match(log).captured(1), window.match(log).captured(1));
    // mpv stamps its messages in seconds from its own start, so a stamp of 0.412 becomes 412 ms.
    run.firstFrameMs = match.captured(1).toDouble() * 1000;
    run.cpuPerSecond = cpu / seconds;
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // The client's process settings, as its main() applies them.
    HeapSettings::apply();
    SceneGraphSettings::apply();
    // Applies to windows created afterwards, so it has to come before the view is made.
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);
    MediaEngine::initialize();
    AppServices services;
    int minutes = 10;
    const QStringList arguments = app.arguments();
    // Text that is not a number reads as 0 and is raised to 2, as is 1. Two is the least because
    // the first memory reading is taken at minute one and the last has to follow it.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--minutes")); at >= 0 && at + 1 < arguments.size())
        minutes = std::max(2, arguments[at + 1].toInt());
    QTemporaryDir home;
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    isolateUserFolders(home.path());
    AppFonts::load();

    // The service with its sample data (its clips made once, then kept) in a child process.
    const QString caFile = home.filePath(QStringLiteral("ca.pem"));
    QProcess service;
    // The service's errors go straight to this program's error output, so its standard output can
    // be read for the address line.
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(CORVALEN_LOCAL_SERVICE),
                  {QStringLiteral("--ca-out"), caFile, QStringLiteral("--media-cache"), QStringLiteral(CORVALEN_MEDIA_CACHE)});
    // The wait also ends when the process dies, so a failed start does not hold the run for ten
    // minutes. Since waitFor() returns true in that case too, canReadLine() is checked again to
    // decide.
    if (!service.waitForStarted(30000) || !waitFor([&] { return service.canReadLine() || service.state() == QProcess::NotRunning; }, 600000)
        || !service.canReadLine()) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    const QString line = QString::fromUtf8(service.readLine()).trimmed();
    // Keeps what follows the scheme, the host and port, and drops any text before it.
    const QString host = line.section(QStringLiteral("https://"), 1);
    // Asks the service to end and kills it only after 10 s without an exit. Once the address line
    // has been read, each way out of main() passes through here.
    const auto stopService = [&] {
        service.terminate();
        if (!service.waitForFinished(10000))
            service.kill();
    };
    pointHostsAt(host);
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));

    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("demo@corvalen.test"), QStringLiteral("corvalen-demo")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));
    auto requests = std::make_shared<DashboardRequests>();
    const auto servers = awaitTask(requests->getServersService.request());
    QString serverId;
    // A reply without a list counts as an empty one: serverId stays empty, no clip is found, and
    // the run ends with the message below.
    for (const Server &server : servers.data.data.value_or(QList<Server>())) {
        if (server.serverName == QLatin1String("Test Clips"))
            serverId = server.id;
    }
    std::optional<ServerMediaItem> clip;
    if (const TabMediaIds *tabs = servers.data.mediaIds ? servers.data.mediaIds->find(serverId) : nullptr) {
        if (const MediaIdSet *videos = tabs->find(ServerMediaTab::videos)) {
            // Titles come with the single items, so each video is requested in turn. There is no
            // early exit: if two carry the title, the last one is used.
            for (const QString &id : *videos) {
                const auto item = awaitTask(requests->getSingleServerMediaService.request(id, serverId)).data.media;
                if (item && item->title == QLatin1String("Full HD"))
                    clip = item;
            }
        }
    }
    if (!clip) {
        std::fprintf(stderr, "the service has no 1080p clip (is ffmpeg installed?)\n");
        stopService();
        return 1;
    }
    // The cookie header is read after this request has finished. The same value then goes to the
    // client's view and to mpv.
    awaitTask(requests->getCloudfrontSignedCookieService.request(serverId));
    const std::optional<QString> cookie = awaitTask(ApiClient::getCloudfrontCookiesHeader(serverId));
    const QString url = QStringLiteral("https://") + AppHosts::cdn() + u'/' + clip->s3Key;

    std::unique_ptr<QQuickView> view = createQmlView(kHostScene);
    if (!view) {
        stopService();
        return 1;
    }
    view->show();
    waitFor([&] { return view->isExposed(); });
    // Lets the new window come to rest, so that its own start-up is not counted in the time from
    // the click.
    settle(500);

    MaximizedMediaViewInputs inputs;
    inputs.serverId = serverId;
    inputs.item = *clip;
    inputs.uploader = ServerMember{clip->createdBy, QStringLiteral("demo"), QStringLiteral("DEMO"), std::nullopt, false, DateTime::currentLocal()};
    inputs.mediaTab = ServerMediaTab::videos;
    inputs.mediaCookieHeader = cookie;
    inputs.requests = requests;
    inputs.onRefresh = [] {};

    // First frame: from the click to the first frame on screen after the engine plays.
    const double cpuAtOpen = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer openTimer;
    openTimer.start();
    showMaximizedMediaView(view->contentItem(), inputs);
    ServerMediaVideoPlayerState *player = nullptr;
    // Looks the view up afresh at each check, because its item, its state and its player may not
    // exist yet. `player` keeps the result of the last check, so it is set whenever this returns
    // true.
    const bool playing = waitFor([&] {
        QQuickItem *root = findItemBelow(view->contentItem(), QStringLiteral("maximizedMediaView"));
        auto *state = root ? root->property("dialog").value<MaximizedMediaViewState *>() : nullptr;
        player = state ? state->videoPlayer() : nullptr;
        return player && player->player()->isPlaying();
    });
    if (!playing) {
        std::fprintf(stderr, "the clip did not play\n");
        stopService();
        return 1;
    }
    bool drawn = false;
    // Connected only once the player reports playing, so frames swapped while the view was opening
    // do not count as the first frame.
    const auto frameShown = QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] { drawn = true; });
    waitFor([&] { return drawn; });
    QObject::disconnect(frameShown);
    // Each of the two waits before this notices its event at a 5 ms tick, so the figure can be a
    // few milliseconds high.
    const double firstFrameMs = openTimer.nsecsElapsed() / 1e6;
    // The engine's window is the client's window, not the video's box in it.
    const QSize windowSize = view->size();

    // CPU: the same span as the engine's run, from the open to kCpuSeconds of playback.
    int framesSwapped = 0;
    const auto frameCount = QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] { ++framesSwapped; });
    QElapsedTimer cpuSpan;
    cpuSpan.start();
    // position() is compared in microseconds: 10 s is 10,000,000.
    waitFor([&] { return player->player()->position() >= kCpuSeconds * 1'000'000LL; }, 60000);
    // Counted from before the click, so opening the view is included, as mpv's start-up is in its
    // figure. 6 s of CPU time gives 0.6 per second of playback.
    const double cpuPerSecond = (cpuSeconds(RUSAGE_SELF) - cpuAtOpen) / kCpuSeconds;
    QObject::disconnect(frameCount);
    const double framesPerSecond = framesSwapped / (cpuSpan.nsecsElapsed() / 1e9);

    // Memory: the clip plays on, started again at each end; resident size at minute 1 and at the last.
    QObject::connect(player->player(), &MediaPlayer::completedChanged, player, [player](bool completed) {
        // Only the change to completed restarts the clip; toggling on the change back as well
        // would act on it a second time.
        if (completed)
            player->togglePlayPause();
    });
    QElapsedTimer playTime;
    playTime.start();
    // About 10 s have already played when this starts, so 50 s more bring playback to minute one.
    settle(60000 - kCpuSeconds * 1000);
    const qint64 atMinuteOne = residentBytes();
    settle((minutes - 1) * 60000);
    const qint64 atEnd = residentBytes();
    // A clip that is buffering, for instance just after a restart, still counts as playing. This
    // is read before the view goes, because `player` must not be used after that.
    const bool stillPlaying = player->player()->isPlaying() || player->isBuffering();
    // Ends the client's playback before mpv starts, so the two do not compete for the processor.
    view.reset();

    const EngineRun engine = runEngine(url, cookie.value_or(QString()), caFile, windowSize, kCpuSeconds);
    stopService();
    if (!engine.ok)
        return 1;
    if (!stillPlaying) {
        std::fprintf(stderr, "the clip stopped playing during the memory run\n");
        return 1;
    }
    // Growth in percent of the first reading: 200 MiB rising to 207 MiB gives 3.5, printed below
    // also as the ratio 0.035. A first reading of zero gives 0 instead of a division by zero.
    const double growth = atMinuteOne > 0 ? double(atEnd - atMinuteOne) / double(atMinuteOne) * 100 : 0;
    std::printf("first frame: click to first frame %.0f ms, mpv %.0f ms, ratio %.2f (goal <= 1.3)\n", firstFrameMs, engine.firstFrameMs,
                firstFrameMs / engine.firstFrameMs);
    std::printf("cpu: %.3f s per second of playback in %dx%d, mpv %.3f s (%s), ratio %.2f (goal <= 1.5)\n", cpuPerSecond,
                windowSize.width(), windowSize.height(), engine.cpuPerSecond, qPrintable(engine.output), cpuPerSecond / engine.cpuPerSecond);
    std::printf("frames: %.1f window frames per second while the clip played (the clip has 30)\n", framesPerSecond);
    std::printf("memory growth: resident %.1f MiB at minute 1, %.1f MiB at minute %d, %.2f %% ratio %.3f (goal < 0.05)\n",
                atMinuteOne / 1048576.0, atEnd / 1048576.0, minutes, growth, growth / 100);
    // The goals are printed for the reader and not enforced: a run that misses one still exits
    // with 0.
    return 0;
}
