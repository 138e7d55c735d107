// One 1 GiB file uploaded through the media upload pipeline to the local service's object
// storage on loopback, against curl posting the same file with its own pre-signed fields to
// the same storage URL in the same run. The service runs on a thread of its own, so both
// clients meet the same server. Prints both throughputs and their ratio, the resident memory
// the pipeline added while it sent the file, and whether the progress it reported rose
// monotonically to 100 %. The file and the stored copies go under /work/tmp (or $BENCH_TMP)
// and are removed at the end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "features/auth/services/account_services.h"
#include "features/dashboard/services/uploads/upload_services.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/server_media_upload.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/upload_transfer.h"
#include "local_service.h"
#include "service_context.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/local_hosts.h"
#include "support/resident_memory.h"

namespace {

constexpr qint64 kFileBytes = 1024LL * 1024 * 1024;

bool writeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(block.data());
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(words, block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

// Runs `work` on the service's thread and waits for it.
template <typename Work> void onServiceThread(LocalService *service, Work work)
{
    QMetaObject::invokeMethod(service, work, Qt::BlockingQueuedConnection);
}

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
    QTemporaryDir work(base + QStringLiteral("/bench-upload-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "no work folder under %s\n", qPrintable(base));
        return 1;
    }
    // The service keeps stored objects under the temporary folder.
    qputenv("TMPDIR", work.path().toLocal8Bit());
    isolateUserFolders(work.path());
    const QString filePath = work.filePath(QStringLiteral("bench.mp4"));
    std::printf("writing %lld bytes to %s\n", kFileBytes, qPrintable(filePath));
    if (!writeFile(filePath)) {
        std::fprintf(stderr, "could not write the file\n");
        return 1;
    }

    QThread serviceThread;
    auto *service = new LocalService;
    service->moveToThread(&serviceThread);
    serviceThread.start();
    bool started = false;
    QString serverId;
    onServiceThread(service, [&] {
        started = service->start();
        if (!started)
            return;
        service->state().maxMediaBytes = 2 * kFileBytes;
        const QString me = service->addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
        ServerRecord &server = service->state().servers.create(QStringLiteral("Bench"), me);
        server.capacityBytes = 8 * kFileBytes;
        serverId = server.id;
    });
    if (!started) {
        std::fprintf(stderr, "local service: %s\n", qPrintable(service->errorString()));
        return 1;
    }
    const QString caFile = work.filePath(QStringLiteral("ca.pem"));
    service->writeCaCertificate(caFile);
    pointHostsAt(service->hostAndPort());
    trustCaFile(caFile);
    awaitTask(ApiClient::init(RefreshAccessTokenService::instance()));
    LogInService logIn;
    const auto signedIn = awaitTask(logIn.logIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse")));
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), signedIn.data.data->accessToken));

    // curl with pre-signed fields of its own reservation, to the same storage URL.
    const auto reserved = awaitTask(UploadServerMediaService(ApiRequestService())
                                        .request(QStringLiteral("video/mp4"), kFileBytes, QStringLiteral("server-video"),
                                                 QStringLiteral("bench.mp4"), serverId, QStringLiteral("curl"), QString()));
    QStringList curlArguments{QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                              QStringLiteral("%{http_code}"), QStringLiteral("--cacert"), caFile};
    for (const auto &[key, value] : reserved.data.presignedS3UrlData.fields)
        curlArguments << QStringLiteral("-F") << key + u'=' + value;
    curlArguments << QStringLiteral("-F") << QStringLiteral("Content-Type=video/mp4") << QStringLiteral("-F")
                  << QStringLiteral("file=@") + filePath << reserved.data.presignedS3UrlData.url;
    QProcess curl;
    QElapsedTimer curlClock;
    curlClock.start();
    curl.start(QStringLiteral("curl"), curlArguments);
    curl.waitForFinished(-1);
    const qint64 curlMs = curlClock.elapsed();
    const QByteArray curlStatus = curl.readAllStandardOutput();
    awaitTask(CancelServerMediaUploadService(ApiRequestService()).request(reserved.data.mediaId, serverId));

    // The pipeline, sampling its memory and checking its progress while it sends.
    UploadTransfer form;
    bool monotonic = true;
    double lastProgress = 0;
    double highestProgress = 0;
    QElapsedTimer pipelineClock;
    qint64 transferMs = 0;
    qint64 baseline = 0;
    qint64 peak = 0;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
    QObject::connect(&form, &UploadTransfer::changed, [&] {
        if (form.isTransferring() && !pipelineClock.isValid()) {
            baseline = residentBytes();
            peak = baseline;
            sampler.start();
            pipelineClock.start();
        }
        if (!form.isTransferring() && pipelineClock.isValid() && transferMs == 0) {
            transferMs = pipelineClock.elapsed();
            sampler.stop();
        }
    });
    // Progress events announce only the figures, the phase changes above do not repeat them.
    QObject::connect(&form, &UploadTransfer::progressChanged, [&] {
        if (!form.isTransferring())
            return;
        monotonic = monotonic && form.uploadProgress() >= lastProgress;
        lastProgress = form.uploadProgress();
        highestProgress = std::max(highestProgress, lastProgress);
    });
    QString failure;
    QObject::connect(&form, &UploadTransfer::errorReported, [&](const QString &message) { failure = message; });
    awaitTask(uploadServerMedia(&form, {serverId, QStringLiteral("pipeline"), QString(), filePath, QStringLiteral("bench.mp4"), {}}));

    const double pipelineRate = mebibytesPerSecond(kFileBytes, transferMs);
    const double curlRate = mebibytesPerSecond(kFileBytes, curlMs);
    std::printf("pipeline: %s, %.0f MiB/s (%lld ms)\n", failure.isEmpty() ? "stored" : qPrintable(failure), pipelineRate, transferMs);
    std::printf("curl -F: HTTP %s, %.0f MiB/s (%lld ms)\n", curlStatus.constData(), curlRate, curlMs);
    std::printf("throughput ratio pipeline / curl: %.2f (goal >= 0.80)\n", curlRate > 0 ? pipelineRate / curlRate : 0.0);
    std::printf("resident memory rise while sending: %.1f MiB (goal <= 32 MiB)\n", double(peak - baseline) / (1024.0 * 1024.0));
    std::printf("progress monotonic: %s, highest %.1f %% (goal: monotonic, 100 %%)\n", monotonic ? "yes" : "no",
                highestProgress * 100.0);

    onServiceThread(service, [service] { delete service; });
    serviceThread.quit();
    serviceThread.wait();
    QFile::remove(filePath);
    return failure.isEmpty() && curlStatus == "204" ? 0 : 1;
}
