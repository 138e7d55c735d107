#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "shared/services/uploads/storage_upload.h"

// One file for a server's media, sent through a pre-signed object-storage POST.
struct PresignedMediaUpload
{
    QString serverId;
    QString mediaContext;
    QString contentType;
    QString fileName;
    qint64 fileSize = 0;
    // Sent only when set (the banner sends neither key).
    std::optional<QString> title;
    std::optional<QString> description;
    // Streamed from disk while it is sent; `fileBytes` are sent when the path is empty.
    QString filePath;
    QByteArray fileBytes;
};

// What the one who started the upload sees of it. Every member may be empty but `ownerExists`.
struct PresignedMediaUploadSteps
{
    // Asked after the reservation, after `reserved` and after the storage POST: false ends the
    // attempt with UploadAbandoned (and so withdraws the reservation).
    std::function<bool()> ownerExists;
    // The API holds space for the upload.
    std::function<void()> reserved;
    // The storage POST starts; the owner keeps the token to abort it.
    std::function<void(std::shared_ptr<StorageUploadCancelToken>)> transferring;
    StorageUpload::Progress progress;
    // Storage took the file; verify runs next.
    std::function<void()> verifying;
    // A withdrawal has been answered or has failed; it may run after the owner has gone.
    std::function<void()> withdrawn;
};

struct PresignedMediaUploadResult
{
    QString mediaId;
    // Verify's "message"; none when its 2xx reply did not parse.
    std::optional<QString> message;
};

// The owner went away during the attempt.
class UploadAbandoned : public std::runtime_error
{
public:
    UploadAbandoned() : std::runtime_error("the upload's owner has gone") {}
};

// Reserve with the API, POST the file to the pre-signed storage URL, verify. Any 2xx answer of
// verify counts as verified. Raises the failure of the step that failed (HttpError,
// StorageStatusError, JsonError, UploadAbandoned); before that, a reservation that verify did
// not answer is withdrawn with cancel-upload, left running on its own.
QCoro::Task<PresignedMediaUploadResult> uploadPresignedMedia(PresignedMediaUpload upload, PresignedMediaUploadSteps steps);
