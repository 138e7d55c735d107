// The dashboard fed hostile input by the local service, one case per child process so each
// case has a peak of its own: a server of 50,000 items, 10,000 servers, JSON 100,000 levels
// deep, 10 MB strings, invalid UTF-8, a 1 MB Set-Cookie, a PNG bomb, a 26-byte GIF stating
// 65535 x 65535 and a truncated JPEG as every thumbnail; and, to tell their cost from the
// grid's own, the same server with ordinary thumbnails. The service runs in this process,
// seeded for the case, so the child's memory is the client's alone. While each case loads and
// shows (a selected server on its pictures' tab), a thread of its own pings the window's thread
// every 50 ms, from the window's first frame on. Prints per case the peak resident memory of the
// client's process, the slowest answer to a ping with the step it came in, and what the window
// showed. Run under a display (xvfb-run) with the OpenGL scene graph. Exits non-zero when a case
// did not run to its end: a child that crashed or hung, a service that did not start, a
// dashboard that never listed its servers, or a selected server whose grid made no card.
#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#include "features/auth/services/refresh_access_token_service.h"
#include "core/startup/app_fonts.h"
#include "features/auth/services/account_services.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "http/http_date.h"
#include "support/image_fixtures.h"
#include "local_service.h"
#include "seed/sample_archive.h"
#include "service_context.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/heap_settings.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/bench_service.h"
#include "support/qml_view.h"
#include "support/resident_memory.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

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

const QStringList kCases{QStringLiteral("50,000-item dashboard"), QStringLiteral("10,000 servers"),
                         QStringLiteral("JSON 100,000 levels deep"), QStringLiteral("10 MB strings"),
                         QStringLiteral("invalid UTF-8"), QStringLiteral("1 MB Set-Cookie"), QStringLiteral("PNG bomb"),
                         QStringLiteral("26-byte GIF"), QStringLiteral("truncated JPEG"),
                         QStringLiteral("ordinary pictures")};

// Whether the condition came true within the time.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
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
    if (!condition())
        loop.exec();
    return condition();
}

// Pings the UI thread from a thread of its own; the slowest answer, counting one still
// unanswered by the time it is read, and the step of the case it came in.
class Pinger
{
public:
    // What the case does from now on; an answer counts for the step in force when it comes.
    void setStep(const char *step) { m_step = step; }
    const char *slowestStep() const { return m_slowestStep; }

    explicit Pinger(QObject *ui) : m_ui(ui)
    {
        m_thread.start();
        m_timer.setInterval(50);
        m_timer.moveToThread(&m_thread);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_pending.exchange(true))
                return;
            m_clock.restart();
            QMetaObject::invokeMethod(m_ui, [this] {
                if (m_clock.elapsed() > m_slowest) {
                    m_slowest = m_clock.elapsed();
                    m_slowestStep = m_step;
                }
                m_pending = false;
            }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(&m_timer, qOverload<>(&QTimer::start), Qt::BlockingQueuedConnection);
    }
    ~Pinger()
    {
        QMetaObject::invokeMethod(&m_timer, &QTimer::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    qint64 slowestMs() const { return std::max<qint64>(m_slowest, m_pending ? m_clock.elapsed() : 0); }

private:
    QObject *m_ui;
    QThread m_thread;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::atomic<bool> m_pending = false;
    std::atomic<qint64> m_slowest = 0;
    // Set and read on the UI thread.
    const char *m_step = "listing the servers";
    const char *m_slowestStep = "none";
};

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QString addMedia(ServiceContext &context, const QString &serverId, const QString &creator, const QString &title)
{
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = serverId;
    media.createdBy = creator;
    media.title = title;
    media.contentType = QStringLiteral("image/jpeg");
    media.mediaContext = QStringLiteral("server-image");
    media.originalFilename = QStringLiteral("sample.jpg");
    media.fileSizeBytes = 1000;
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/sample.jpg");
    media.thumbnailS3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/thumbnail.jpg");
    context.blobs.put(*media.thumbnailS3Key, jpeg(320, 180), "image/jpeg");
    return context.media.add(std::move(media)).id;
}

// Every thumbnail of the server answered with these bytes.
void answerThumbnailsWith(LocalService &service, const QString &serverId, const QByteArray &bytes)
{
    FaultRule rule;
    rule.method = "GET";
    rule.path = QStringLiteral("/media/server/") + serverId + u'/';
    rule.match = FaultRule::Match::Prefix;
    rule.status = 200;
    rule.body = bytes;
    rule.contentType = "image/png";
    service.faults().add(rule);
}

// Seeds the service for the case; the server the case selects, if any.
QString seedCase(LocalService &service, const QString &name)
{
    ServiceContext &context = service.state();
    const QString me = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    const QString other = service.addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    const auto withMedia = [&](const QString &serverName, const QString &title, int items = 30) {
        ServerRecord &server = context.servers.create(serverName, other);
        server.members.append({me, wire_time::now()});
        for (int i = 0; i < items; ++i)
            addMedia(context, server.id, other, title + QString::number(i));
        return server.id;
    };
    if (name == kCases[0])
        return addArchiveServer(context, QStringLiteral("Archive"), other, {me}, 50000, {}, {}, QStringLiteral("server-image")).id;
    if (name == kCases[1]) {
        for (int i = 0; i < 10000; ++i)
            context.servers.create(QStringLiteral("Server %1").arg(i), me);
        return {};
    }
    if (name == kCases[2]) {
        service.faults().failWith(QStringLiteral("/secure/servers"), 200, QByteArray(100000, '[') + QByteArray(100000, ']'));
        return {};
    }
    if (name == kCases[3]) {
        const QString huge(10 * 1024 * 1024, QLatin1Char('w'));
        return withMedia(huge, huge, 1);
    }
    if (name == kCases[4]) {
        service.faults().failWith(QStringLiteral("/secure/servers"), 200,
                                  "{\"message\":\"Servers fetched.\",\"data\":[{\"server_id\":\"\xff\xfe\",\"server_name\":\"\xc3\x28\"}]}");
        return {};
    }
    if (name == kCases[5]) {
        withMedia(QStringLiteral("Cookies"), QStringLiteral("Item "));
        FaultRule rule;
        rule.path = QStringLiteral("/secure/servers");
        rule.action = FaultRule::Action::Status;
        rule.status = 200;
        rule.times = 1;
        rule.headers.append({"set-cookie", "big=" + QByteArray(1024 * 1024, 'c') + "; Path=/; Secure"});
        rule.body = "{\"message\":\"Servers fetched.\",\"data\":[]}";
        service.faults().add(rule);
        return {};
    }
    const QString selected = withMedia(name, QStringLiteral("Item "));
    // The baseline: the same server with its own thumbnails.
    if (name == kCases[9])
        return selected;
    const QByteArray bytes = name == kCases[6] ? ImageFixtures::pngBomb(30000, 30000)
        : name == kCases[7]                    ? ImageFixtures::statedSizeGif(65535, 65535)
                                               : jpeg(320, 180).left(300);
    answerThumbnailsWith(service, selected, bytes);
    return selected;
}

// The client's side of a case (this program started with the case and the server it selects,
// "-" for none), pointed at the service by its environment.
int runCase(const QString &name, const QString &selectedServer)
{
    HeapSettings::apply();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    int argc = 1;
    char program[] = "bench_hostile_input";
    char *argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);
    AppServices services;
    QTemporaryDir home;
    QCoreApplication::setApplicationName(QStringLiteral("Corvalen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalen"));
    isolateUserFolders(home.path());
    AppFonts::load();

    if (!trustCaFile(qEnvironmentVariable("CORVALEN_EXTRA_CA_FILE")))
        return 2;
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
    const QString selected = selectedServer == u'-' ? QString() : selectedServer;

    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));

    QObject uiAnchor;
    resetResidentPeak();
    std::unique_ptr<QQuickView> view = createQmlView(kScreen);
    if (!view)
        return 2;
    view->show();
    // From the first frame on: making the scene is not the input's doing.
    waitFor([&] { return view->isExposed(); }, 60000);
    Pinger pinger(&uiAnchor);
    const auto find = [&](const QString &objectName) { return findItemBelow(view->rootObject(), objectName); };
    auto *dashboard = qobject_cast<DashboardScreenState *>(find(QStringLiteral("dashboardScreen")));
    if (!dashboard || !waitFor([&] { return !dashboard->serversLoading(); }, 120000)) {
        std::fprintf(stderr, "%s: the dashboard never listed its servers\n", qPrintable(name));
        return 3;
    }
    if (!selected.isEmpty()) {
        // Its items are pictures: the server opens on its videos, then the pictures' tab is chosen.
        SelectedServerState *server = dashboard->selectedServer();
        pinger.setStep("opening the server");
        dashboard->selectServer(selected);
        const bool opened = waitFor([&] { return server->hasTabMedia() && !server->mediaLoading(); }, 120000);
        if (opened) {
            pinger.setStep("opening its pictures");
            dashboard->changeTab(ServerMediaTab(ServerMediaTab::images).index());
        }
        if (!opened || !waitFor([&] { return server->tab() == ServerMediaTab::images && server->mediaCount() > 0 && !server->mediaLoading(); },
                                120000)) {
            std::fprintf(stderr, "%s: the selected server's pictures never came\n", qPrintable(name));
            return 3;
        }
    }
    // Time for thumbnails and decodes to come in, and a scroll through the sidebar.
    pinger.setStep("pictures coming in");
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 3000; }, 10000);
    pinger.setStep("scrolling the servers");
    if (QQuickItem *list = find(QStringLiteral("serverList")))
        list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toReal() - list->height()));
    settle.restart();
    waitFor([&] { return settle.elapsed() > 2000; }, 10000);

    QStringList shown;
    shown.append(QStringLiteral("%1 servers listed").arg(dashboard->servers()->rowCount()));
    if (QQuickItem *empty = find(QStringLiteral("noServers")); empty && empty->isVisible())
        shown.append(QStringLiteral("\"You are not in any servers.\""));
    int cardsMade = 0;
    if (!selected.isEmpty()) {
        int cards = 0;
        int errors = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->property("mediaId").isValid() && item->isVisible())
                ++cards;
            if (item->inherits("ControlledGifImage") && !item->property("errorString").toString().isEmpty())
                ++errors;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view->rootObject());
        cardsMade = cards;
        shown.append(QStringLiteral("%1 cards made, %2 images in their error state").arg(cards).arg(errors));
    }
    const qint64 peak = residentPeakBytes();
    std::printf("%s|%.0f|%lld (%s)|%s\n", qPrintable(name), peak / 1048576.0, qint64(pinger.slowestMs()), pinger.slowestStep(),
                qPrintable(shown.join(u", ")));
    std::fflush(stdout);
    // A case that selects a server measures its grid: without a card, it measured nothing.
    return selected.isEmpty() || cardsMade > 0 ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3)
        return runCase(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    // The service makes pictures (thumbnails, the hostile ones); it shows no window.
    int appArgc = 3;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char *appArgv[] = {argv[0], platform, offscreen, nullptr};
    QGuiApplication app(appArgc, appArgv);
    bool valid = true;
    for (const QString &name : kCases) {
        BenchService service;
        if (!service.start(BenchService::Data::None)) {
            std::printf("%s: the local service did not start\n", qPrintable(name));
            valid = false;
            continue;
        }
        QString selected;
        service.thread().run([&] { selected = seedCase(*service.service(), name); });
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setProcessEnvironment(service.environment());
        child.start(QCoreApplication::applicationFilePath(), {name, selected.isEmpty() ? QStringLiteral("-") : selected});
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) {
            std::printf("%s: crashed or did not end\n", qPrintable(name));
            valid = false;
            continue;
        }
        const QByteArray line = child.readAllStandardOutput().trimmed();
        const QList<QByteArray> fields = line.split('|');
        if (child.exitCode() != 0 || fields.size() != 4) {
            std::printf("%s: did not run (exit %d)%s%s\n", qPrintable(name), child.exitCode(), line.isEmpty() ? "" : ": ",
                        line.constData());
            valid = false;
            continue;
        }
        const double peak = fields[1].toDouble();
        const double ping = fields[2].split(' ').first().toDouble();
        std::printf("%s peak resident memory: %.0f MiB ratio %.2f (goal <= 1)\n", fields[0].constData(), peak, peak / 400);
        std::printf("%s slowest ping: %.0f ms ratio %.2f (goal <= 1), %s; shown: %s\n", fields[0].constData(), ping,
                    ping / 200, fields[2].mid(fields[2].indexOf(' ') + 1).constData(), fields[3].constData());
        std::fflush(stdout);
    }
    return valid ? 0 : 1;
}
