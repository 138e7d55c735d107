/*
 * Runs one upload as a coroutine: reserve a media id, post the file to storage, then verify.
 * Between the steps it asks whether the owner still exists and reports progress through the
 * optional callbacks. Any failure is held until the end, where a reservation that was not verified
 * is withdrawn in a separate task before the failure is raised again.
 */
#include "features/dashboard/services/uploads/presigned_media_upload.h"

#include <QLoggingCategory>

#include "features/dashboard/services/uploads/upload_services.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcMediaUpload, "corvalen.upload")

namespace {

// The parameters are taken by value because this task outlives the upload that starts it;
// references would dangle once that frame is gone.
QCoro::Task<void> withdrawReservation(QString mediaId, QString serverId, std::function<void()> withdrawn)
{
    try {
        const CancelServerMediaUploadService cancel{ApiRequestService()};
        co_await cancel.request(mediaId, serverId);
    } catch (const std::exception &error) {
        // A failed cancel is only logged, so that `withdrawn` below still runs.
        qCDebug(lcMediaUpload) << "Cancel upload failed:" << error.what();
    }
    if (withdrawn)
        withdrawn();
}

// Lets callers leave steps unset: invoking an empty std::function would throw
// std::bad_function_call.
void call(const std::function<void()> &step)
{
    if (step)
        step();
}

} // namespace

QCoro::Task<PresignedMediaUploadResult> uploadPresignedMedia(PresignedMediaUpload upload, PresignedMediaUploadSteps steps)
{
    // Throws instead of returning, so an absent owner takes the same withdrawal path as any other
    // failure.
    const auto stopUnlessOwned = [&steps] {
        if (!steps.ownerExists())
            throw UploadAbandoned();
    };
    PresignedMediaUploadResult result;
    std::optional<QString> mediaId;
    bool verified = false;
    std::exception_ptr failure;
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        const UploadServerMediaService reserve{ApiRequestService()};
        const auto reply = co_await reserve.request(upload.contentType, upload.fileSize, upload.mediaContext, upload.fileName,
                                                    upload.serverId, upload.title, upload.description);
        // Recorded before the first owner check, because from here on every early exit must
        // withdraw this id.
        mediaId = reply.data.mediaId;
        const PresignedS3UrlData target = reply.data.presignedS3UrlData;
        stopUnlessOwned();
        call(steps.reserved);
        // Asked again because the `reserved` callback may itself have ended the owner.
        stopUnlessOwned();

        // Shared, since the owner may hold on to the token while the transfer uses it.
        auto token = std::make_shared<StorageUploadCancelToken>();
        if (steps.transferring)
            steps.transferring(token);
        StorageUploadRequest request{target.url, StorageUpload::withContentType(target.fields, upload.contentType), upload.filePath,
                                     upload.fileName, upload.contentType.toUtf8(), upload.fileBytes};
        co_await StorageUpload::post(std::move(request), token, steps.progress);
        stopUnlessOwned();
        call(steps.verifying);

        try {
            const VerifyServerMediaUploadService verify{ApiRequestService()};
            const auto answer = co_await verify.request(*mediaId, upload.serverId);
            result.message = answer.data.message;
        } catch (const JsonError &error) {
            // A 2xx reply: the service has the upload, withdrawing it would lose it.
            qCWarning(lcMediaUpload) << "Verify reply did not parse:" << error.what();
        }
        // Reached after a parsed or an unparsable verify reply. Any other error, such as an HTTP
        // failure, skips this line and leads to withdrawal.
        verified = true;
        result.mediaId = *mediaId;
    } catch (const UnreadableUploadReply &error) {
        // The reserve call threw, so the id was never assigned above; the exception carries it.
        // This handler must stay ahead of the catch-all.
        mediaId = error.mediaId();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Not awaited, so the caller gets the failure without waiting for the cancel reply. When the
    // reservation failed without naming an id, there is nothing to withdraw.
    if (mediaId && !verified)
        UnhandledTask::start(withdrawReservation(*mediaId, upload.serverId, steps.withdrawn));
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}
