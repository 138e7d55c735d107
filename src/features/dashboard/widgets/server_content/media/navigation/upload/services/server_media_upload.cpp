#include "features/dashboard/widgets/server_content/media/navigation/upload/services/server_media_upload.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QFileInfo>
#include <QLoggingCategory>
#include <optional>

#include "features/dashboard/services/uploads/upload_services.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/utils/transfer_rate_sampler.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/clock_timer.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcMediaUpload, "corvalen.upload")

namespace {

const QString unexpectedError = QStringLiteral("An unexpected error occurred.");

// A client-raised failure with its own text, shown as "Exception: " + the text.
class UploadFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::chrono::milliseconds monotonicNow()
{
    if (const TimerSource *source = TimerSource::installed())
        return source->now();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return std::chrono::milliseconds(clock.elapsed());
}

// Runs on its own after the attempt: the storage refresh follows the cancel either way.
QCoro::Task<void> withdrawReservation(QString mediaId, QString serverId, std::function<void()> onStorageChanged)
{
    try {
        co_await CancelServerMediaUploadService(ApiRequestService()).request(mediaId, serverId);
    } catch (const std::exception &error) {
        qCDebug(lcMediaUpload) << "Cancel upload failed:" << error.what();
    }
    if (onStorageChanged)
        onStorageChanged();
}

} // namespace

QCoro::Task<void> uploadServerMedia(QPointer<UploadTransfer> form, ServerMediaUploadInput input)
{
    if (form) {
        form->setProgress(0, 0, 0, 0);
        form->setPhase(true, false);
    }
    const QFileInfo file(input.filePath);
    if (!file.isFile()) {
        // Deleted since it was chosen, or a folder: nothing is reserved, the form only resets.
        if (form) {
            form->reportError(unexpectedError);
            form->reset();
        }
        co_return;
    }
    const qint64 fileSize = file.size();
    const SupportedMedia *known = getMediaInfo(input.fileName);
    const SupportedMedia &media = known ? *known : fallbackMediaType();

    std::optional<QString> mediaId;
    bool verified = false;
    bool conflict = false;
    try {
        try {
            const auto reply = co_await UploadServerMediaService(ApiRequestService())
                                   .request(media.contentType, fileSize, media.mediaContext, input.fileName,
                                            input.serverId, input.title, input.description);
            mediaId = reply.data.mediaId;
            const PresignedS3UrlData target = reply.data.presignedS3UrlData;
            if (!form)
                throw UploadFailure("the form was closed");
            if (input.onStorageChanged)
                input.onStorageChanged();
            if (!form)
                throw UploadFailure("the form was closed");
            form->setProgress(0, 0, fileSize, 0);
            form->setPhase(true, true);
            auto token = std::make_shared<StorageUploadCancelToken>();
            form->setCancelToken(token);

            TransferRateSampler sampler(monotonicNow());
            StorageUpload::Progress progress = [form, &sampler](qint64 sent, qint64 total) {
                if (!form || total <= 0)
                    return;
                const double speed = sampler.onProgress(monotonicNow(), sent);
                form->setProgress(double(sent) / double(total), sent, total, speed);
            };
            StorageUploadRequest request{target.url, StorageUpload::withContentType(target.fields, media.contentType), input.filePath,
                                         input.fileName, media.contentType.toUtf8()};
            co_await StorageUpload::post(std::move(request), token, std::move(progress));
            if (!form)
                throw UploadFailure("the form was closed");
            form->setPhase(true, false);

            try {
                co_await VerifyServerMediaUploadService(ApiRequestService()).request(*mediaId, input.serverId);
            } catch (const JsonError &error) {
                // A 2xx reply: the service has the upload, withdrawing it would lose it.
                qCWarning(lcMediaUpload) << "Verify reply did not parse:" << error.what();
            }
            verified = true;
            if (form)
                form->reportUploaded(media.mediaContext, *mediaId);
        } catch (const UnreadableUploadReply &error) {
            mediaId = error.mediaId();
            throw;
        }
    } catch (const HttpError &error) {
        conflict = error.statusCode() == 409;
        if (form)
            form->reportError(error.replyMessage().value_or(unexpectedError));
    } catch (const std::exception &error) {
        if (form)
            form->reportError(QStringLiteral("Exception: ") + QString::fromUtf8(error.what()));
    }

    if (form)
        form->setCancelToken(nullptr);
    if (mediaId && !verified)
        UnhandledTask::start(withdrawReservation(*mediaId, input.serverId, input.onStorageChanged));
    else if ((verified || conflict) && input.onStorageChanged)
        input.onStorageChanged();
    if (form)
        form->reset();
}
