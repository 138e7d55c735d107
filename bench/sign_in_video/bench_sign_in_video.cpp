// CPU time per second of wall time while the sign-in screen shows its looping background video,
// against the command-line player (mpv) looping the same clip scaled to the same window size, in
// the same run. Each round starts the client in a fresh process with empty per-user folders and
// offline, waits until its video plays and has faded in, and reads its CPU time from /proc over
// the same span as the player's, which runs next. Prints each round and the medians. Run under a
// display (xvfb-run with openbox) in a D-Bus session with an unlocked keyring, as the tests run:
//   bench_sign_in_video [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

#include "support/child_environment.h"
#include "support/measured_child.h"

namespace {
constexpr int kDefaultRounds = 3;
constexpr double kGoal = 1.5;
// The client's window when nothing is stored.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// From the video's start: its fade-in (900 ms) is over, and the measured span.
constexpr int kWarmUpMs = 3000;
constexpr int kSpanMs = 10000;

// User and system time of a running process in seconds, from /proc; nothing when it is gone.
std::optional<double> cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold spaces, from the state on.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool waitUntil(QProcess &process, const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs || process.waitForFinished(50))
            return false;
    }
    return true;
}

// Cores the process spent over kSpanMs once `ready` holds and kWarmUpMs more have passed.
std::optional<double> measure(QProcess &process, const char *name, const std::function<bool()> &ready)
{
    if (!process.waitForStarted(30000) || !waitUntil(process, ready, 60000)) {
        std::fprintf(stderr, "%s did not start playing\n", name);
        return std::nullopt;
    }
    QThread::msleep(kWarmUpMs);
    const std::optional<double> before = cpuSeconds(process.processId());
    QElapsedTimer span;
    span.start();
    QThread::msleep(kSpanMs);
    const std::optional<double> after = cpuSeconds(process.processId());
    const double seconds = span.nsecsElapsed() / 1e9;
    if (!before || !after || process.state() != QProcess::Running) {
        std::fprintf(stderr, "%s ended while it was measured\n", name);
        return std::nullopt;
    }
    return (*after - *before) / seconds;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

std::optional<double> runClient()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    giveUserFolders(env, home.path());
    pointOffline(env);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral(CORVALEN_CLIENT_PATH), {});
    const std::optional<double> cores = measure(client, "the client", [&] { return MeasuredChild::videoOutputRunning(client.processId()); });
    stop(client);
    return cores;
}

std::optional<double> runPlayer(const QString &mpv)
{
    QProcess player;
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--loop-file=inf"), QStringLiteral("--no-audio"),
                       QStringLiteral("--geometry=%1x%2").arg(kWidth).arg(kHeight), QStringLiteral(CORVALEN_BACKGROUND_CLIP)});
    const std::optional<double> cores = measure(player, "mpv", [&] { return MeasuredChild::videoOutputRunning(player.processId()); });
    stop(player);
    return cores;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRounds;
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        std::fprintf(stderr, "mpv is not installed (scripts/setup installs it)\n");
        return 1;
    }
    QList<double> client, player, ratio;
    for (int r = 1; r <= rounds; ++r) {
        const std::optional<double> c = runClient();
        const std::optional<double> p = runPlayer(mpv);
        if (!c || !p || *p <= 0)
            return 1;
        client.append(*c);
        player.append(*p);
        ratio.append(*c / *p);
        std::printf("round %d: client %.3f cores, mpv %.3f cores, ratio %.2f\n", r, *c, *p, ratio.last());
        std::fflush(stdout);
    }
    std::printf("sign-in background video cpu per second, median of %d: client %.3f cores, mpv %.3f cores at %dx%d, "
                "ratio %.2f (goal <= %.2f)\n",
                rounds, median(client), median(player), kWidth, kHeight, median(ratio), kGoal);
    return 0;
}
