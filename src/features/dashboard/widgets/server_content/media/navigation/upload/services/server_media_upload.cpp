/*
 * Runs one upload as a coroutine: checks the file, picks its media type, then hands the work to
 * uploadPresignedMedia() with callbacks that write phase and figures into the form. The form can
 * vanish at any suspension, so it is held weakly and tested again after the await. Both outcomes
 * meet at the end, where the token is dropped, the storage refreshed and the form reset.
 */
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/server_media_upload.h"

#include <QFileInfo>
#include <optional>

#include "features/dashboard/services/uploads/presigned_media_upload.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/utils/transfer_rate_sampler.h"
#include "shared/services/http/http_error.h"

namespace {

const QString unexpectedError = QStringLiteral("An unexpected error occurred.");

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

    // Lives in the coroutine frame, so the callbacks may refer to it during the await; it stays
    // empty until the transfer starts.
    std::optional<TransferRateSampler> sampler;
    PresignedMediaUploadSteps steps;
    steps.ownerExists = [form] { return !form.isNull(); };
    steps.reserved = input.onStorageChanged;
    steps.transferring = [form, fileSize, &sampler](std::shared_ptr<StorageUploadCancelToken> token) {
        form->setProgress(0, 0, fileSize, 0);
        form->setPhase(true, true);
        form->setCancelToken(std::move(token));
        sampler.emplace(TransferRateSampler::clockNow());
    };
    steps.progress = [form, &sampler](qint64 sent, qint64 total) {
        // A total of zero would make the fraction below a division by zero; 50 of 200 bytes gives
        // 0.25.
        if (!form || total <= 0 || !sampler)
            return;
        const double speed = sampler->onProgress(TransferRateSampler::clockNow(), sent);
        form->setProgress(double(sent) / double(total), sent, total, speed);
    };
    steps.verifying = [form] { form->setPhase(true, false); };
    steps.withdrawn = input.onStorageChanged;
    PresignedMediaUpload upload{input.serverId, media.mediaContext, media.contentType, input.fileName, fileSize,
                                input.title, input.description, input.filePath, {}};

    bool verified = false;
    bool conflict = false;
    try {
        const PresignedMediaUploadResult result = co_await uploadPresignedMedia(std::move(upload), std::move(steps));
        verified = true;
        if (form)
            form->reportUploaded(media.mediaContext, result.mediaId);
    } catch (const HttpError &error) {
        // A 409 refreshes the storage figures below although nothing was verified.
        conflict = error.statusCode() == 409;
        if (form)
            form->reportError(error.replyMessage().value_or(unexpectedError));
    } catch (const std::exception &error) {
        if (form)
            form->reportError(QStringLiteral("Exception: ") + QString::fromUtf8(error.what()));
    }

    // The request is over, so closing the form later must not cancel through this token.
    if (form)
        form->setCancelToken(nullptr);
    // A withdrawal refreshes the storage once it has been answered.
    if ((verified || conflict) && input.onStorageChanged)
        input.onStorageChanged();
    if (form)
        form->reset();
}
