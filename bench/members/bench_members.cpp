// A server of 10,000 members, served by the local service in a child process: the right
// sidebar's members list and the Server Settings dialog's Members tab, each from its start (the
// server selected, from a server of two members whose view and Members tab were already shown;
// the tab chosen) to
// the first frame that shows the loaded, sorted list, then scrolled from top to bottom at a
// steady speed; each against a plain ListView of 10,000 rows of the same height from a plain
// model, made and scrolled the same way in the same run. Prints the first-frame times, the
// 95th-percentile frame times and their ratios, and the resident memory the loading and
// scrolling added to the client's process; apart, the service's answer to the same requests
// (which the plain list has no counterpart for) and the costs that a server of two members
// has as well. Run under a display (xvfb-run) with the OpenGL scene graph, under the client's
// own heap settings. Exits non-zero when the service does not start or does not exit.
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

#include "core/startup/app_fonts.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_title_state.h"
#include "local_service.h"
#include "seed/crowd_server.h"
#include "servers/server_store.h"
#include "service_context.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

constexpr int kMembers = 10000;
// Pixels per frame: about 7,200 px/s at 60 frames a second, a fast fling through the list.
constexpr double kStep = 120;

const char *const kScreen = R"(WindowContentScaleScope {
    width: 1280; height: 720
    factor: 1
    DashboardScreen { id: screen; anchors.fill: parent }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        backdrop: screen
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";

// A plain ListView of 10,000 rows of the given height and spacing, made when `shown` is set.
QByteArray baselineScene(double width, double height, double rowHeight, double spacing)
{
    return "Item {\n    width: 1280; height: 720\n    property bool shown: false\n    Loader {\n        active: parent.shown\n"
           "        sourceComponent: ListView {\n            objectName: \"baselineList\"\n            width: "
        + QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n            model: " + QByteArray::number(kMembers)
        + "\n            spacing: " + QByteArray::number(spacing) + "\n            clip: true\n            boundsBehavior: Flickable.StopAtBounds\n"
          "            delegate: Rectangle {\n                required property int index\n                width: ListView.view.width\n"
          "                height: "
        + QByteArray::number(rowHeight) + R"(
                radius: 5
                color: Qt.hsla((index * 47 % 360) / 360, 0.3, 0.2, 1)
                Text { x: 50; y: 10; color: "white"; text: "member " + parent.index }
            }
        }
    }
})";
}

// The first item of that name below `root`, shown or not when `visibleOnly` is false.
QQuickItem *findItem(QQuickItem *root, const QString &name, bool visibleOnly = true)
{
    if (root->objectName() == name && (!visibleOnly || root->isVisible()))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

// Sleeps in the event loop between checks: a loop spinning on processEvents() would take a
// core from the rasteriser's threads and add its contention to the frame times.
void waitFor(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    if (condition())
        return;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
}

// The local service in a child process of its own (this program started with "--service"):
// it stands for a remote host, so neither its time nor its heap is counted with the client's.
// It writes its CA to the given file and one line "host crowd-server-id small-server-id" to its
// output once it is seeded, and stops when its input closes.
int runService(const QString &caFile)
{
    LocalService service;
    if (!service.start() || !service.writeCaCertificate(caFile)) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const QString me = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    CrowdOptions crowd;
    crowd.members = kMembers - 1;
    crowd.admins = 20;
    crowd.pictureEvery = 10;
    const QString serverId = addCrowdServer(service.state(), QStringLiteral("Crowd"), me, crowd).id;
    CrowdOptions few;
    few.members = 1;
    few.admins = 0;
    // Its member has a picture: the first picture on a tile or a card is paid with this server.
    few.pictureEvery = 1;
    const QString smallId = addCrowdServer(service.state(), QStringLiteral("Hearth"), me, few).id;
    std::printf("%s %s %s\n", qPrintable(service.hostAndPort()), qPrintable(serverId), qPrintable(smallId));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input] {
        char buffer[256];
        if (::read(0, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

// From `start` (which begins the work) to the first frame on screen that was made with `ready`
// holding, in ms. `ready` is asked as each frame is made and, between frames, every
// millisecond (then it asks for a frame): a frame that already shows the list is not followed
// by one more before the clock stops.
double timeToFirstFrame(QQuickView &view, const std::function<void()> &start, const std::function<bool()> &ready)
{
    bool shown = false;
    bool swapped = false;
    const auto sync = QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&] { shown = shown || ready(); },
                                       Qt::DirectConnection);
    const auto swap = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = swapped || shown; });
    QElapsedTimer clock;
    clock.start();
    start();
    waitFor([&] {
        if (!shown && ready())
            view.update();
        return swapped;
    });
    const double elapsed = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(sync);
    QObject::disconnect(swap);
    return elapsed;
}

// Scrolls the list from top to bottom, one step per frame; each frame's time from the step to
// the frame on screen, in milliseconds.
QList<double> scrollThrough(QQuickView &view, QQuickItem *list)
{
    const double end = list->property("contentHeight").toDouble() + list->property("topMargin").toDouble()
        + list->property("bottomMargin").toDouble() - list->height();
    const double origin = list->property("contentY").toDouble();
    QList<double> frames;
    QElapsedTimer clock;
    double target = 0;
    bool done = false;
    const auto step = [&] {
        target = std::min(end, target + kStep);
        done = target >= end;
        // The clock starts before the move: the view makes the rows that come into sight inside
        // it, and that belongs to the frame as much as drawing them does.
        clock.restart();
        list->setProperty("contentY", origin + target);
        view.update();
    };
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        frames.append(clock.nsecsElapsed() / 1e6);
        if (!done)
            step();
    });
    step();
    waitFor([&] { return done; }, 900000);
    QObject::disconnect(connection);
    return frames;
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

struct Baseline
{
    double firstFrame = 0;
    QList<double> frames;
};

// The plain ListView of the given geometry: made to its first frame, then scrolled through
// unless `scrolled` is false.
Baseline runBaseline(double width, double height, double rowHeight, double spacing, bool scrolled = true)
{
    Baseline baseline;
    std::unique_ptr<QQuickView> view = show(baselineScene(width, height, rowHeight, spacing));
    if (!view)
        return baseline;
    waitFor([] { return false; }, 500);
    QQuickItem *root = view->rootObject();
    baseline.firstFrame = timeToFirstFrame(*view, [&] { root->setProperty("shown", true); },
                                           [&] { return findItem(root, QStringLiteral("baselineList")) != nullptr; });
    if (scrolled)
        baseline.frames = scrollThrough(*view, findItem(root, QStringLiteral("baselineList")));
    return baseline;
}

void printSpread(const char *what, const QList<double> &values)
{
    std::printf("%s: %lld frames, p50 %.2f, p90 %.2f, p99 %.2f ms\n", what, qint64(values.size()), percentile(values, 0.5),
                percentile(values, 0.9), percentile(values, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--service") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runService(QString::fromLocal8Bit(argv[2]));
    }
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

    const QString caFile = home.filePath(QStringLiteral("ca.pem"));
    QProcess serviceProcess;
    serviceProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    serviceProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--service"), caFile});
    if (!serviceProcess.waitForStarted() || !serviceProcess.waitForReadyRead(300000) || !serviceProcess.canReadLine()) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    const QList<QByteArray> started = serviceProcess.readLine().trimmed().split(' ');
    if (started.size() != 3) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    const QString host = QString::fromLatin1(started[0]);
    const QString serverId = QString::fromLatin1(started[1]);
    const QString smallId = QString::fromLatin1(started[2]);
    pointHostsAt(host);
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));

    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));

    // The sidebar's list: 40 px tiles; the tab's: 56 px cards 10 px apart (their geometry below).
    std::unique_ptr<QQuickView> view = show(kScreen);
    if (!view)
        return 1;
    QQuickItem *root = view->rootObject();
    auto *dashboard = qobject_cast<DashboardScreenState *>(findItem(root, QStringLiteral("dashboardScreen")));
    if (!dashboard) {
        std::fprintf(stderr, "no dashboard\n");
        return 1;
    }
    waitFor([&] { return !dashboard->serversLoading() && dashboard->hasUser() && dashboard->newMediaTracker().isLoaded(); });
    waitFor([] { return false; }, 1000);

    // The checks run every millisecond on the UI thread: a walk through the whole scene each
    // time would add its own cost to the frame, so each item is looked for only until found.
    QPointer<QQuickItem> sidebar;
    const auto sidebarShows = [&](int members) {
        if (!sidebar)
            sidebar = findItem(root, QStringLiteral("membersListView"), false);
        return sidebar && sidebar->isVisible() && !dashboard->selectedServer()->sidebarLoading()
            && sidebar->property("count").toInt() == members && dashboard->serverTitleKey()->currentState();
    };
    // The Server Settings dialog of the selected server, open on its first tab; null without.
    const auto openDialog = [&]() -> ServerSettingsDialogState * {
        ServerSettingsDialogState *dialog = dashboard->serverTitleKey()->currentState()->openServerSettings(dashboard);
        if (!dialog)
            return nullptr;
        waitFor([&] { return dialog->route() && dialog->route()->property("t").toReal() == 1.0; });
        waitFor([] { return false; }, 1000);
        return dialog;
    };
    // From the choice of the Members tab to the first frame with its list of `members` cards.
    QPointer<ServerSettingsMembersTabContentState> tabState;
    QPointer<QQuickItem> tab;
    const auto showMembersTab = [&](int members) {
        auto *menu = qobject_cast<CentralMenuState *>(findItem(root, QStringLiteral("serverSettingsMenu")));
        if (!menu)
            return -1.0;
        tabState = nullptr;
        tab = nullptr;
        return timeToFirstFrame(*view, [&] { menu->selectTab(1); }, [&] {
            if (!tabState) {
                QQuickItem *content = findItem(root, QStringLiteral("membersTab"));
                tabState = content ? content->property("tabState").value<ServerSettingsMembersTabContentState *>() : nullptr;
                tab = content ? findItem(content, QStringLiteral("memberList"), false) : nullptr;
            }
            return tabState && !tabState->loading() && tab && tab->isVisible() && tab->property("count").toInt() == members;
        });
    };

    // The server's view (media area, navigation, sidebar) is made on the first selection and
    // costs the same for a server of two members: that one is shown first, timed and weighed
    // apart, and the crowd's server is chosen from it. So is the Members tab on its first
    // showing (its files' types made, its renderer's materials compiled): opened and closed
    // over the small server first.
    const qint64 empty = residentBytes();
    const double viewFirst = timeToFirstFrame(*view, [&] { dashboard->selectServer(smallId); }, [&] { return sidebarShows(2); });
    waitFor([&] { return !dashboard->selectedServer()->mediaLoading(); });
    waitFor([] { return false; }, 1000);
    QPointer<ServerSettingsDialogState> smallDialog = openDialog();
    if (!smallDialog) {
        std::fprintf(stderr, "no Server Settings dialog\n");
        return 1;
    }
    const double smallTabFirst = showMembersTab(2);
    waitFor([] { return false; }, 1000);
    const QPointer<QObject> smallRoute = smallDialog->route();
    smallDialog->requestClose();
    waitFor([&] { return !smallRoute || !findItem(root, QStringLiteral("serverSettingsDialog")); });
    waitFor([] { return false; }, 1000);
    const qint64 before = residentBytes();

    // The sidebar: from the selection to the first frame with its 10,000 tiles' list.
    const double sidebarFirst = timeToFirstFrame(*view, [&] { dashboard->selectServer(serverId); }, [&] { return sidebarShows(kMembers); });
    waitFor([&] { return !dashboard->selectedServer()->mediaLoading(); });
    waitFor([] { return false; }, 1000);
    const double sidebarWidth = sidebar->width();
    const double sidebarHeight = sidebar->height();
    const QList<double> sidebarFrames = scrollThrough(*view, sidebar);
    waitFor([] { return false; }, 1000);
    const qint64 sidebarDone = residentBytes();

    // The Members tab: the dialog open on its first tab, then from the choice of the tab to the
    // first frame with its 10,000 cards' list. The dialog's own cost (its blurred backdrop, the
    // first tab) is the same for a server of one member and is told apart.
    ServerSettingsDialogState *dialog = openDialog();
    if (!dialog) {
        std::fprintf(stderr, "no Server Settings dialog\n");
        return 1;
    }
    const qint64 dialogOpen = residentBytes();
    const double tabFirst = showMembersTab(kMembers);
    waitFor([] { return false; }, 1000);
    const double tabWidth = tab->width();
    const double tabHeight = tab->height();
    const QList<double> tabFrames = scrollThrough(*view, tab);
    waitFor([] { return false; }, 1000);
    const qint64 after = residentBytes();

    // The service's answers to the two loads, timed apart (over TLS, the JSON decoded): a part
    // of each first frame above that the plain list has no counterpart for. The middle of three.
    const auto answerTime = [](const QString &path) {
        QList<double> times;
        for (int i = 0; i < 3; ++i) {
            HttpRequest request;
            request.method = "GET";
            request.path = path;
            QElapsedTimer clock;
            clock.start();
            awaitTask(ApiClient::httpClient()->send(std::move(request)));
            times.append(clock.nsecsElapsed() / 1e6);
        }
        return percentile(times, 0.5);
    };
    const QString serverPath = QStringLiteral("/secure/servers/") + serverId;
    const double dashboardAnswer = answerTime(serverPath + QStringLiteral("/dashboard?tab=server-video"));
    const double membersAnswer = answerTime(serverPath + QStringLiteral("/members"));
    view.reset();

    // The first view of a kind pays once for what every later one reuses (the renderer's shaders
    // for its window): a view that is not counted goes first.
    runBaseline(sidebarWidth, sidebarHeight, 40, 0, false);
    const Baseline sidebarBaseline = runBaseline(sidebarWidth, sidebarHeight, 40, 0);
    const Baseline tabBaseline = runBaseline(tabWidth, tabHeight, 56, 10);

    printSpread("sidebar scroll frame time", sidebarFrames);
    printSpread("plain ListView (40 px rows) frame time", sidebarBaseline.frames);
    printSpread("Members tab scroll frame time", tabFrames);
    printSpread("plain ListView (56 px rows, 10 apart) frame time", tabBaseline.frames);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("first frame: sidebar %.1f ms, plain ListView %.1f ms, ratio %.2f (goal <= 3)\n", sidebarFirst,
                sidebarBaseline.firstFrame, ratio(sidebarFirst, sidebarBaseline.firstFrame));
    std::printf("first frame: Members tab %.1f ms, plain ListView %.1f ms, ratio %.2f (goal <= 3)\n", tabFirst,
                tabBaseline.firstFrame, ratio(tabFirst, tabBaseline.firstFrame));
    std::printf("the service's answer to the same request, timed apart (in the first frames above): dashboard %.1f ms, "
                "members %.1f ms\n", dashboardAnswer, membersAnswer);
    std::printf("first frame less that answer: sidebar %.1f ms (%.2f times the plain ListView), Members tab %.1f ms (%.2f times)\n",
                sidebarFirst - dashboardAnswer, ratio(sidebarFirst - dashboardAnswer, sidebarBaseline.firstFrame),
                tabFirst - membersAnswer, ratio(tabFirst - membersAnswer, tabBaseline.firstFrame));
    const double sidebarP95 = percentile(sidebarFrames, 0.95);
    const double sidebarBaseP95 = percentile(sidebarBaseline.frames, 0.95);
    const double tabP95 = percentile(tabFrames, 0.95);
    const double tabBaseP95 = percentile(tabBaseline.frames, 0.95);
    std::printf("p95 scroll frame time: sidebar %.2f ms, plain ListView %.2f ms, ratio %.2f (goal <= 2)\n", sidebarP95,
                sidebarBaseP95, ratio(sidebarP95, sidebarBaseP95));
    std::printf("p95 scroll frame time: Members tab %.2f ms, plain ListView %.2f ms, ratio %.2f (goal <= 2)\n", tabP95,
                tabBaseP95, ratio(tabP95, tabBaseP95));
    std::printf("server view and its Members tab on their first showing, with a server of 2 members (not counted): first "
                "frames %.1f ms and %.1f ms, %.1f MiB\n", viewFirst, smallTabFirst, (before - empty) / 1048576.0);
    std::printf("Server Settings dialog open on its first tab (not counted below): %.1f MiB\n",
                (dialogOpen - sidebarDone) / 1048576.0);
    std::printf("resident memory rise: %.1f MiB (goal <= 24)\n", (sidebarDone - before + after - dialogOpen) / 1048576.0);
    serviceProcess.closeWriteChannel();
    if (!serviceProcess.waitForFinished(60000) || serviceProcess.exitStatus() != QProcess::NormalExit
        || serviceProcess.exitCode() != 0) {
        std::fprintf(stderr, "the local service did not exit cleanly\n");
        return 1;
    }
    return 0;
}
