/*
 * Four endpoint classes, one for each operation on a media item's comments, each add a single
 * typed request to ApiEndpoint and inherit its constructors. They declare no fields of their own,
 * so everything specific to a call comes in through the arguments of request.
 */
#pragma once

#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_responses.h"
#include "shared/services/api_endpoint.h"

class GetServerMediaCommentsService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerMediaCommentsResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class CreateServerMediaCommentService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* An empty parentCommentId counts the same as none. */
    QCoro::Task<ApiResponse<CreateServerMediaCommentResponse>> request(const QString &content, const QString &mediaId, const QString &serverId,
        const std::optional<QString> &parentCommentId = std::nullopt) const;
};

class UpdateServerMediaCommentService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* All four arguments are QStrings, so a swapped pair still compiles: the media id comes before
       the server id. */
    QCoro::Task<ApiResponse<UpdateServerMediaCommentResponse>> request(const QString &commentId, const QString &content,
                                                                    const QString &mediaId, const QString &serverId) const;
};

class DeleteServerMediaCommentService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<DeleteServerMediaCommentResponse>> request(const QString &commentId, const QString &mediaId,
                                                                    const QString &serverId) const;
};
