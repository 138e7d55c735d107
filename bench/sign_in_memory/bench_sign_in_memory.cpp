// Resident memory of the client idling on the sign-in screen, 10 s and 120 s after start,
// against a bare Qt Quick window of the same size with one text. Each round starts the client
// and the bare window side by side, each in a fresh process with empty per-user folders, and
// reads their resident set from /proc; prints the medians, their ratios and the client's growth
// from the first reading to the second, and the last reading's figure against its goal. Run under a display (xvfb-run with openbox) in a D-Bus
// session with an unlocked keyring, as the tests run:
//   bench_sign_in_memory [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "support/child_environment.h"
#include "support/measured_child.h"

namespace {
constexpr int kDefaultRounds = 3;
constexpr qint64 kSampleTimesMs[] = {10'000, 120'000};
constexpr int kSampleCount = std::size(kSampleTimesMs);
constexpr double kRatioGoal = 1.5;

struct Round
{
    qint64 bare[kSampleCount] = {};
    qint64 client[kSampleCount] = {};
};

bool runRound(Round &round)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    pointOffline(environment);
    MeasuredChild bare(QStringLiteral(CORVALEN_BARE_WINDOW_PATH), {}, environment);
    MeasuredChild client(QStringLiteral(CORVALEN_CLIENT_PATH), {}, environment);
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
        if (!client.videoRunning()) {
            std::fprintf(stderr, "round skipped: the client's background video was not playing at %lld s (is the machine busy?)\n",
                         static_cast<long long>(kSampleTimesMs[i] / 1000));
            return false;
        }
    }
    return round.bare[0] > 0 && round.client[0] > 0;
}

double megabytes(qint64 kb)
{
    return double(kb) / 1024.0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRounds;
    QList<double> bare[kSampleCount], client[kSampleCount], ratio[kSampleCount], growth;
    // A round that could not measure the screen is run again, a few times at most.
    for (int r = 0, attempts = 0; r < rounds; ++attempts) {
        if (attempts == 2 * rounds)
            return 1;
        Round round;
        if (!runRound(round))
            continue;
        std::printf("round %d:", ++r);
        for (int i = 0; i < kSampleCount; ++i) {
            bare[i].append(megabytes(round.bare[i]));
            client[i].append(megabytes(round.client[i]));
            ratio[i].append(double(round.client[i]) / double(round.bare[i]));
            std::printf(" at %lld s bare %.1f MB, client %.1f MB, ratio %.2f;",
                        static_cast<long long>(kSampleTimesMs[i] / 1000), bare[i].last(), client[i].last(), ratio[i].last());
        }
        growth.append(100.0 * (double(round.client[kSampleCount - 1]) / double(round.client[0]) - 1.0));
        std::printf(" client growth %+.1f %%\n", growth.last());
        std::fflush(stdout);
    }
    std::printf("sign-in screen resident memory, median of %d:", rounds);
    for (int i = 0; i < kSampleCount; ++i)
        std::printf(" at %lld s bare %.1f MB, client %.1f MB, ratio %.2f;", static_cast<long long>(kSampleTimesMs[i] / 1000),
                    median(bare[i]), median(client[i]), median(ratio[i]));
    std::printf(" client growth %+.1f %%\n", median(growth));
    std::printf("sign-in screen resident memory at %lld s, median of %d: bare window %.1f MB, client %.1f MB, ratio %.2f (goal <= %.1f)\n",
                static_cast<long long>(kSampleTimesMs[kSampleCount - 1] / 1000), rounds, median(bare[kSampleCount - 1]),
                median(client[kSampleCount - 1]), median(ratio[kSampleCount - 1]), kRatioGoal);
    return 0;
}
