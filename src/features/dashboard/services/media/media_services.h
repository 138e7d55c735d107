/*
 * Declares one small class per media request, each an ApiEndpoint with inherited constructors and
 * a single const request method. Awaiting the returned task yields an ApiResponse of the matching
 * reply type. The classes add no data members, so anything a request needs beyond its ids comes
 * from the base.
 */
#pragma once

#include "features/dashboard/services/media/media_responses.h"
#include "shared/services/api_endpoint.h"

class GetSingleServerMediaService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* The media id comes before the server id here and in the other media requests. */
    QCoro::Task<ApiResponse<GetSingleServerMediaResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class DeleteServerMediaService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<DeleteServerMediaResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class AddServerMediaLikeService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<AddServerMediaLikeResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class RemoveServerMediaLikeService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<RemoveServerMediaLikeResponse>> request(const QString &mediaId, const QString &serverId) const;
};

class RecordServerMediaViewService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<RecordServerMediaViewResponse>> request(const QString &mediaId, const QString &serverId) const;
};
