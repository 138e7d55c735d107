// Resident memory of the client idling signed in, with the sample data's 1,000-item server
// ("Archive") open on its videos tab and the thumbnails in sight drawn, 60 s and 300 s after it
// got there, against a bare Qt Quick window of the same size with one text (bench_bare_window)
// started beside it.
// Each round starts both in fresh processes with empty per-user folders; the client shows its
// sign-in screen with the background video, signs in through the log-in form against the local
// service (on a thread of this process) and opens the server. Prints each round, then one line
// per figure with the medians. A round whose client never got there is run again, a few times
// at most; the run fails when no round could measure. Run under a display (xvfb-run with
// openbox) in a D-Bus session with an unlocked keyring, as the tests run:
//   bench_signed_in_memory [rounds]
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "features/auth/screens/log_in_screen_state.h"
#include "features/auth/widgets/video_background_state.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "service_context.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/bench_client.h"
#include "support/bench_service.h"
#include "support/measured_child.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
constexpr int kDefaultRounds = 3;
constexpr qint64 kSampleTimesMs[] = {60'000, 300'000};
constexpr int kSampleCount = std::size(kSampleTimesMs);
constexpr double kRatioGoal = 1.6;
constexpr double kGrowthGoal = 1.02;
// From the start to the server shown with its thumbnails, on a loaded machine.
constexpr int kReadyWaitMs = 180'000;
// The sample data's account, a member of the "Archive" server.
const QString kEmail = QStringLiteral("demo@corvalen.test");
const QString kPassword = QStringLiteral("corvalen-demo");

template <typename T> T *findInWindow(QQuickWindow *window)
{
    if (T *found = window->findChild<T *>())
        return found;
    return window->contentItem()->findChild<T *>();
}

// The pictures of the cards in sight: every one drawn, and at least a row of them.
bool thumbnailsShown(QQuickWindow *window)
{
    const QRectF shown(QPointF(0, 0), window->size());
    int ready = 0;
    std::function<bool(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return true;
        if (auto *image = qobject_cast<ControlledGifImage *>(item)) {
            if (!item->mapRectToScene(item->boundingRect()).intersects(shown))
                return true;
            if (image->status() != ControlledGifImage::Status::Ready)
                return false;
            ++ready;
            return true;
        }
        for (QQuickItem *child : item->childItems())
            if (!walk(child))
                return false;
        return true;
    };
    return walk(window->contentItem()) && ready >= 3;
}

// Drives the client as a user would: waits for the sign-in screen's video, logs in through the
// form, selects the server, its videos tab, and prints "ready" once the thumbnails are drawn.
// A step that never comes ends the run with status 3.
class Driver : public QObject
{
public:
    // Owned by the window, so it goes with it.
    Driver(QQuickWindow *window, QString serverId) : QObject(window), m_window(window), m_serverId(std::move(serverId))
    {
        connect(&m_poll, &QTimer::timeout, this, &Driver::step);
        m_poll.start(100);
        m_clock.start();
    }

private:
    void step()
    {
        if (!m_window)
            return fail("the window is gone");
        if (m_clock.elapsed() > kReadyWaitMs)
            return fail(m_stage);
        if (m_stage == "sign-in screen") {
            auto *video = findInWindow<VideoBackgroundState>(m_window);
            auto *form = findInWindow<LogInScreenState>(m_window);
            if (!video || !form || !video->started())
                return;
            form->emailController()->setText(kEmail);
            form->passwordController()->setText(kPassword);
            m_stage = "log-in form valid";
        } else if (m_stage == "log-in form valid") {
            auto *form = findInWindow<LogInScreenState>(m_window);
            if (!form || !form->canLogIn())
                return;
            form->logIn();
            m_stage = "dashboard";
        } else if (m_stage == "dashboard") {
            auto *dashboard = findInWindow<DashboardScreenState>(m_window);
            if (!dashboard || dashboard->serversLoading() || !dashboard->hasUser())
                return;
            dashboard->selectServer(m_serverId);
            m_stage = "server";
        } else if (m_stage == "server") {
            auto *dashboard = findInWindow<DashboardScreenState>(m_window);
            SelectedServerState *server = dashboard->selectedServer();
            if (!server->hasTabMedia() || server->mediaLoading() || server->cookieHeader().isEmpty())
                return;
            if (server->tabIndex() != 0) {
                dashboard->changeTab(0);
                return;
            }
            m_stage = "thumbnails";
        } else if (m_stage == "thumbnails") {
            if (!thumbnailsShown(m_window))
                return;
            m_poll.stop();
            std::puts("ready");
            std::fflush(stdout);
        }
    }

    void fail(const char *what)
    {
        m_poll.stop();
        std::fprintf(stderr, "client: no %s after %d s\n", what, int(m_clock.elapsed() / 1000));
        QCoreApplication::exit(3);
    }

    QPointer<QQuickWindow> m_window;
    QString m_serverId;
    QTimer m_poll;
    QElapsedTimer m_clock;
    const char *m_stage = "sign-in screen";
};

QCoro::Task<void> startAndDrive(StartUp &startUp, QString serverId)
{
    co_await startUp.run();
    if (startUp.window())
        new Driver(startUp.window(), std::move(serverId));
}

// What the client's main() does, with the driver beside it.
int runClient(int argc, char **argv, const QString &serverId)
{
    return runBenchClient(argc, argv, [&](StartUp &startUp) {
        startAndDrive(startUp, serverId);
        return 0;
    });
}

struct Round
{
    qint64 bare[kSampleCount] = {};
    qint64 client[kSampleCount] = {};
};

bool runRound(Round &round, const QProcessEnvironment &environment, const QString &serverId)
{
    MeasuredChild bare(QStringLiteral(CORVALEN_BARE_WINDOW_PATH), {}, environment);
    MeasuredChild client(QCoreApplication::applicationFilePath(), {QStringLiteral("client"), serverId}, environment,
                         MeasuredChild::Output::Read);
    if (!client.waitForLine("ready", kReadyWaitMs + 10'000)) {
        std::fprintf(stderr, "round skipped: the client did not show the server's thumbnails\n");
        return false;
    }
    std::fprintf(stderr, "client %lld and bare window %lld shown\n", client.pid(), bare.pid());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kSampleCount; ++i) {
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, kSampleTimesMs[i] - clock.elapsed())));
        if (!bare.running() || !client.running()) {
            std::fprintf(stderr, "a process ended before %lld s\n", static_cast<long long>(kSampleTimesMs[i] / 1000));
            return false;
        }
        round.bare[i] = bare.residentKb();
        round.client[i] = client.residentKb();
    }
    return round.bare[0] > 0 && round.client[0] > 0;
}

double mebibytes(qint64 kb)
{
    return double(kb) / 1024.0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "client") == 0)
        return runClient(argc, argv, QString::fromLatin1(argv[2]));

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRounds;
    BenchService bench;
    if (!bench.start())
        return 1;
    LocalService *service = bench.service();
    QString serverId;
    bench.thread().run([&] {
        if (const Account *demo = service->state().accounts.byEmail(kEmail)) {
            for (const ServerRecord *server : service->state().servers.forMember(demo->id))
                if (server->name == QLatin1String("Archive"))
                    serverId = server->id;
        }
    });
    if (serverId.isEmpty()) {
        std::fprintf(stderr, "local service: no \"Archive\" server in the sample data\n");
        return 1;
    }
    const QProcessEnvironment &environment = bench.environment();

    QList<double> bare[kSampleCount], client[kSampleCount], ratio[kSampleCount], growth;
    for (int r = 0, attempts = 0; r < rounds; ++attempts) {
        if (attempts == 2 * rounds) {
            std::printf("FAILED: %d of %d rounds measured\n", r, rounds);
            return 1;
        }
        Round round;
        if (!runRound(round, environment, serverId))
            continue;
        std::printf("round %d:", ++r);
        for (int i = 0; i < kSampleCount; ++i) {
            bare[i].append(mebibytes(round.bare[i]));
            client[i].append(mebibytes(round.client[i]));
            ratio[i].append(double(round.client[i]) / double(round.bare[i]));
            std::printf(" at %lld s bare %.1f MiB, client %.1f MiB, ratio %.2f;",
                        static_cast<long long>(kSampleTimesMs[i] / 1000), bare[i].last(), client[i].last(), ratio[i].last());
        }
        growth.append(double(round.client[kSampleCount - 1]) / double(round.client[0]));
        std::printf(" client growth %+.1f %%\n", 100.0 * (growth.last() - 1.0));
        std::fflush(stdout);
    }
    for (int i = 0; i < kSampleCount; ++i)
        std::printf("signed-in resident memory at %lld s, median of %d: bare window %.1f MiB, client %.1f MiB, ratio %.2f (goal <= %.1f)\n",
                    static_cast<long long>(kSampleTimesMs[i] / 1000), rounds, median(bare[i]), median(client[i]),
                    median(ratio[i]), kRatioGoal);
    std::printf("signed-in client growth from %lld s to %lld s, median of %d: %+.1f %%, ratio %.3f (goal <= %.2f)\n",
                static_cast<long long>(kSampleTimesMs[0] / 1000), static_cast<long long>(kSampleTimesMs[kSampleCount - 1] / 1000),
                rounds, 100.0 * (median(growth) - 1.0), median(growth), kGrowthGoal);
    return 0;
}
