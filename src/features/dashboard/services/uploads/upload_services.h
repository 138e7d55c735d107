/*
 * Endpoint classes for both upload kinds. An upload starts with a reservation, whose reply gives
 * the media id and the storage target; the file then goes to storage outside these classes, and
 * verify is called with the same id. Server media can also be cancelled, which
 * uploadPresignedMedia does when an attempt fails before it is verified.
 */
#pragma once

#include <optional>

#include "features/dashboard/services/uploads/upload_responses.h"
#include "shared/services/api_endpoint.h"

class UploadServerMediaService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* Five of the arguments are plain QStrings, so check their order at each call. Awaiting the
       task may raise UnreadableUploadReply, which holds the id to cancel. */
    QCoro::Task<ApiResponse<UploadServerMediaResponse>> request(const QString &contentType, qint64 fileSize, const QString &mediaContext,
                                                             const QString &fileName, const QString &serverId,
                                                             const std::optional<QString> &title = std::nullopt,
                                                             const std::optional<QString> &description = std::nullopt) const;
};

class VerifyServerMediaUploadService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<VerifyServerMediaUploadResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class CancelServerMediaUploadService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* Needs the server id as well as the media id, since both are part of the path. */
    QCoro::Task<ApiResponse<CancelServerMediaUploadResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class UploadUserProfilePictureService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<UploadUserProfilePictureResponse>> request(const QString &contentType, qint64 fileSize, const QString &fileName) const;
};

class VerifyUserProfilePictureUploadService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* `mediaId` is the one returned by UploadUserProfilePictureService. */
    QCoro::Task<ApiResponse<VerifyUserProfilePictureUploadResponse>> request(const QString &mediaId) const;
};

class DeleteUserProfilePictureService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<DeleteUserProfilePictureResponse>> request() const;
};
