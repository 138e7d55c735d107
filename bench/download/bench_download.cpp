// One 1 GiB object fetched from the local CDN on loopback by the maximized view's download,
// against curl fetching the same URL with the same Cookie to a file in the same folder, in
// the same run. The service runs on a thread of its own and streams the object from disk.
// Prints both throughputs and their ratio, the resident memory the download added while it
// ran, and whether its progress rose monotonically to 100 %. Files go under /work/tmp (or
// $BENCH_TMP) and are removed at the end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/download/media_download.h"
#include "local_service.h"
#include "service_context.h"
#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/resident_memory.h"

namespace {

// 1,073,741,824 bytes, an exact multiple of the 1 MiB block in writeFile, whose loop therefore
// ends on this size after 1,024 blocks.
constexpr qint64 kFileBytes = 1024LL * 1024 * 1024;

bool writeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // May start uninitialized because each pass overwrites the whole block: 1,048,576 / 4 =
    // 262,144 random words.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(block.data());
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(words, block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

// Returns only after `work` has run on the service's thread, so the lambda may capture the
// caller's locals by reference. That thread's event loop must be running, and a call from that
// same thread would deadlock.
template <typename Work> void onServiceThread(LocalService *service, Work work)
{
    QMetaObject::invokeMethod(service, work, Qt::BlockingQueuedConnection);
}

// 1 GiB in 2,000 ms gives 1024 / 2 = 512 MiB/s. A time of 0 ms gives 0 instead of a division by
// zero.
double mebibytesPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppServices services;
    const QString base = qEnvironmentVariable("BENCH_TMP", QStringLiteral("/work/tmp"));
    QDir().mkpath(base);
    QTemporaryDir work(base + QStringLiteral("/bench-download-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "no work folder under %s\n", qPrintable(base));
        return 1;
    }
    // Set before curl starts, which inherits it, and before the download, so temporary files that
    // follow TMPDIR land in the work folder.
    qputenv("TMPDIR", work.path().toLocal8Bit());
    isolateUserFolders(work.path());
    const QString objectFile = work.filePath(QStringLiteral("object.mp4"));
    std::printf("writing %lld bytes to %s\n", kFileBytes, qPrintable(objectFile));
    if (!writeFile(objectFile)) {
        std::fprintf(stderr, "could not write the file\n");
        return 1;
    }

    QThread serviceThread;
    // Has no parent, since moveToThread refuses an object with one. It is deleted by hand on its
    // own thread at the end.
    auto *service = new LocalService;
    service->moveToThread(&serviceThread);
    serviceThread.start();
    bool started = false;
    QString serverId;
    QString key;
    // Started on the service's thread so that QObjects made along the way belong to it. The
    // results go into plain locals, which are read only after the blocking call has returned.
    onServiceThread(service, [&] {
        started = service->start();
        if (!started)
            return;
        const QString me = service->addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
        ServerRecord &server = service->state().servers.create(QStringLiteral("Bench"), me);
        serverId = server.id;
        // The same key ends the URL below, so the stored object and the requested path cannot
        // drift apart.
        key = QStringLiteral("media/server/") + serverId + QStringLiteral("/bench/object.mp4");
        service->state().blobs.putFile(key, objectFile, kFileBytes, "video/mp4");
    });
    if (!started) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(service->errorString()));
        return 1;
    }
    const QString caFile = work.filePath(QStringLiteral("ca.pem"));
    service->writeCaCertificate(caFile);
    // The hosts and the certificate are set before the first request, which is the log-in. curl
    // gets the same certificate through --cacert.
    pointHostsAt(service->hostAndPort());
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    // The steps depend on each other: the log-in yields the token, the token is stored, the signed
    // cookie is requested for this server, and only then is its header read.
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));
    DashboardRequests requests;
    awaitTask(requests.getCloudfrontSignedCookieService.request(serverId));
    const QString cookie = awaitTask(ApiClient::getCloudfrontCookiesHeader(serverId)).value_or(QString());
    const QString url = QStringLiteral("https://") + AppHosts::cdn() + u'/' + key;

    const QString curlTarget = work.filePath(QStringLiteral("curl.mp4"));
    QProcess curl;
    // What the service itself adds while it streams to curl: it runs in this process.
    const qint64 serviceBaseline = residentBytes();
    qint64 servicePeak = serviceBaseline;
    QTimer serviceSampler;
    // The timer fires on this thread, so it samples only while an event loop runs here. A peak
    // shorter than 20 ms can slip between two samples.
    serviceSampler.setInterval(20);
    QObject::connect(&serviceSampler, &QTimer::timeout, [&] { servicePeak = std::max(servicePeak, residentBytes()); });
    serviceSampler.start();
    QElapsedTimer curlClock;
    // Started before the process, so curl's time includes its launch.
    curlClock.start();
    // With -o the body goes to the file, which leaves standard output to the -w status code alone;
    // the final check compares that output with "200".
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), curlTarget, QStringLiteral("-w"),
                                        QStringLiteral("%{http_code}"), QStringLiteral("--cacert"), caFile, QStringLiteral("-H"),
                                        QStringLiteral("Cookie: ") + cookie, url});
    // An event loop rather than a blocking wait keeps the sampler's ticks coming while curl runs.
    QEventLoop curlLoop;
    QObject::connect(&curl, &QProcess::finished, &curlLoop, &QEventLoop::quit);
    // A process that is already over will not emit finished again, and the loop would then never
    // quit.
    if (curl.state() != QProcess::NotRunning)
        curlLoop.exec();
    const qint64 curlMs = curlClock.elapsed();
    serviceSampler.stop();
    const QByteArray curlStatus = curl.readAllStandardOutput();
    // Taken before the file is removed. A missing file has size 0, which fails the final check.
    const qint64 curlBytes = QFileInfo(curlTarget).size();
    QFile::remove(curlTarget);

    const QString target = work.filePath(QStringLiteral("download.mp4"));
    bool monotonic = true;
    double last = 0;
    // Measured afresh after curl, so what the service still holds from that transfer is not
    // counted as the download's. What it adds while streaming this time is.
    const qint64 baseline = residentBytes();
    qint64 peak = baseline;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    sampler.start();
    MediaDownloadRequest request;
    request.url = QUrl(url);
    request.cookie = cookie;
    request.targetPath = target;
    request.cancelToken = std::make_shared<MediaDownloadCancelToken>();
    // 256 MiB of 1 GiB gives 0.25. Equal fractions in a row pass, but one drop clears `monotonic`
    // for good. An unknown total counts as 0, so after any progress it is a drop.
    request.onProgress = [&](qint64 received, qint64 total) {
        const double fraction = total > 0 ? double(received) / double(total) : 0;
        monotonic = monotonic && fraction >= last;
        last = fraction;
    };
    QElapsedTimer clock;
    clock.start();
    // The callback refers to locals of main, which stay alive because the task is awaited here.
    const MediaDownloadResult result = awaitTask(MediaDownload::run(std::move(request)));
    const qint64 downloadMs = clock.elapsed();
    sampler.stop();
    // One more sample by hand, for growth since the last tick.
    peak = std::max(peak, residentBytes());
    const qint64 downloaded = QFileInfo(target).size();
    QFile::remove(target);

    // Both rates assume the full size, so they hold only for complete transfers; the exit code
    // checks both sizes.
    const double rate = mebibytesPerSecond(kFileBytes, downloadMs);
    const double curlRate = mebibytesPerSecond(kFileBytes, curlMs);
    std::printf("download: %s, status %d, %lld bytes, %.0f MiB/s (%lld ms)\n", result.complete ? "complete" : "failed",
                result.status.value_or(0), downloaded, rate, downloadMs);
    std::printf("curl: HTTP %s, %lld bytes, %.0f MiB/s (%lld ms)\n", curlStatus.constData(), curlBytes, curlRate, curlMs);
    std::printf("throughput ratio download / curl: %.2f (goal >= 0.80)\n", curlRate > 0 ? rate / curlRate : 0.0);
    std::printf("resident memory rise of the in-process service while it streams to curl: %.1f MiB\n",
                double(servicePeak - serviceBaseline) / (1024.0 * 1024.0));
    std::printf("resident memory rise while downloading: %.1f MiB (goal <= 32 MiB)\n", double(peak - baseline) / (1024.0 * 1024.0));
    std::printf("progress monotonic: %s, highest %.1f %% (goal: monotonic, 100 %%)\n", monotonic ? "yes" : "no", last * 100.0);

    // Deleted while its thread's event loop still runs: after quit() the blocking call would have
    // nobody to serve it. wait() then makes sure the thread has ended before the QThread is
    // destroyed.
    onServiceThread(service, [service] { delete service; });
    serviceThread.quit();
    serviceThread.wait();
    QFile::remove(objectFile);
    // Success needs both transfers whole. The throughput, memory and progress goals are only
    // printed.
    return result.complete && curlStatus == "200" && downloaded == kFileBytes && curlBytes == kFileBytes ? 0 : 1;
}
