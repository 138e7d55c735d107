/*
 * Sends the four comment requests of a media item, one HTTP verb each, and returns the reply
 * parsed into its response type. All of them start from commentsPath; editing and deleting append
 * the comment's id as one more segment, and creating appends the parent's id when there is one.
 */
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_services.h"

namespace {
QString commentsPath(const QString &mediaId, const QString &serverId)
{
    // This is a free function, so the static helpers need the ApiEndpoint qualifier that the
    // member functions below leave out.
    return ApiEndpoint::serverPath(serverId) + QStringLiteral("/media/") + ApiEndpoint::segmentOf(mediaId)
           + QStringLiteral("/comments");
}
} // namespace

QCoro::Task<ApiResponse<GetServerMediaCommentsResponse>>
GetServerMediaCommentsService::request(const QString &mediaId, const QString &serverId) const
{
    return get<GetServerMediaCommentsResponse>(commentsPath(mediaId, serverId));
}

QCoro::Task<ApiResponse<CreateServerMediaCommentResponse>>
CreateServerMediaCommentService::request(const QString &content, const QString &mediaId, const QString &serverId,
                                         const std::optional<QString> &parentCommentId) const
{
    QString path = commentsPath(mediaId, serverId);
    // A reply is posted under its parent's id; an absent or empty id leaves the path at
    // "/comments", without a trailing slash.
    if (parentCommentId && !parentCommentId->isEmpty())
        path += u'/' + segmentOf(*parentCommentId);
    return post<CreateServerMediaCommentResponse>(path, nlohmann::ordered_json{{"content", content.toStdString()}});
}

QCoro::Task<ApiResponse<UpdateServerMediaCommentResponse>>
UpdateServerMediaCommentService::request(const QString &commentId, const QString &content, const QString &mediaId,
                                         const QString &serverId) const
{
    // The id travels in the path and the body holds only the new content.
    return put<UpdateServerMediaCommentResponse>(commentsPath(mediaId, serverId) + u'/' + segmentOf(commentId),
                                                 nlohmann::ordered_json{{"content", content.toStdString()}});
}

QCoro::Task<ApiResponse<DeleteServerMediaCommentResponse>>
DeleteServerMediaCommentService::request(const QString &commentId, const QString &mediaId, const QString &serverId) const
{
    return del<DeleteServerMediaCommentResponse>(commentsPath(mediaId, serverId) + u'/' + segmentOf(commentId));
}
