/*
 * Builds the path of a media item under its server and sends a GET, DELETE or POST to it through
 * the ApiEndpoint helpers. The request methods contain no co_await of their own: they hand the
 * helper's task straight to the caller, and the template argument names the reply type.
 */
#include "features/dashboard/services/media/media_services.h"

namespace {
// Puts the server's path first, though the media id is the first parameter. Both are QString, so
// swapped arguments would still compile.
QString mediaPath(const QString &mediaId, const QString &serverId)
{
    return ApiEndpoint::serverPath(serverId) + QStringLiteral("/media/") + ApiEndpoint::segmentOf(mediaId);
}
} // namespace

QCoro::Task<ApiResponse<GetSingleServerMediaResponse>> GetSingleServerMediaService::request(const QString &mediaId,
                                                                                           const QString &serverId) const
{
    return get<GetSingleServerMediaResponse>(mediaPath(mediaId, serverId));
}

QCoro::Task<ApiResponse<DeleteServerMediaResponse>> DeleteServerMediaService::request(const QString &mediaId,
                                                                                     const QString &serverId) const
{
    return del<DeleteServerMediaResponse>(mediaPath(mediaId, serverId));
}

QCoro::Task<ApiResponse<AddServerMediaLikeResponse>> AddServerMediaLikeService::request(const QString &mediaId,
                                                                                       const QString &serverId) const
{
    // Like and unlike use the same "/likes" path; only the HTTP method tells them apart, POST here
    // and DELETE for the removal.
    return post<AddServerMediaLikeResponse>(mediaPath(mediaId, serverId) + QStringLiteral("/likes"));
}

QCoro::Task<ApiResponse<RemoveServerMediaLikeResponse>> RemoveServerMediaLikeService::request(const QString &mediaId,
                                                                                             const QString &serverId) const
{
    return del<RemoveServerMediaLikeResponse>(mediaPath(mediaId, serverId) + QStringLiteral("/likes"));
}

QCoro::Task<ApiResponse<RecordServerMediaViewResponse>> RecordServerMediaViewService::request(const QString &mediaId,
                                                                                             const QString &serverId) const
{
    return post<RecordServerMediaViewResponse>(mediaPath(mediaId, serverId) + QStringLiteral("/views"));
}
