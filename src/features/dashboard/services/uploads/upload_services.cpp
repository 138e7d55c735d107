/*
 * Builds the requests that reserve, verify, cancel and delete uploads, for server media and for
 * the user's profile picture. Reserving sends the file's description as JSON and yields a media
 * id; the later calls put that id in the path and send no body. Reserving server media also
 * installs its own reply parser, so that an id can be saved from a reply that otherwise fails to
 * parse.
 */
#include "features/dashboard/services/uploads/upload_services.h"

namespace {
// Shared by verify and cancel so that both address the same item: the server's path, "/media/",
// then the media id as a segment.
QString mediaPath(const QString &mediaId, const QString &serverId)
{
    return ApiEndpoint::serverPath(serverId) + QStringLiteral("/media/") + ApiEndpoint::segmentOf(mediaId);
}
} // namespace

QCoro::Task<ApiResponse<UploadServerMediaResponse>>
UploadServerMediaService::request(const QString &contentType, qint64 fileSize, const QString &mediaContext,
                                  const QString &fileName, const QString &serverId, const std::optional<QString> &title,
                                  const std::optional<QString> &description) const
{
    // ordered_json writes keys in the order they are assigned, so a title and description come
    // first when given. An unset one is left out altogether, not sent as null, while an empty but
    // set text is still sent.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    if (title)
        body["title"] = title->toStdString();
    if (description)
        body["description"] = description->toStdString();
    body["media_context"] = mediaContext.toStdString();
    body["content_type"] = contentType.toStdString();
    body["original_filename"] = fileName.toStdString();
    // qint64 and std::int64_t may be distinct types of the same width; the cast hands the JSON
    // library its own integer type.
    body["file_size"] = static_cast<std::int64_t>(fileSize);
    // A plain parse error would lose the id of a reservation the API has already made. This parser
    // passes it on, so uploadPresignedMedia can withdraw it.
    ApiRequestService::Parser<UploadServerMediaResponse> parser = [](const JsonObject &json) {
        try {
            return UploadServerMediaResponse::fromJson(json);
        } catch (const JsonError &error) {
            const std::optional<JsonValue> id = json.value("media_id");
            const std::optional<QString> text = id ? id->toString() : std::nullopt;
            // An absent, non-text or empty id names nothing that could be withdrawn, so the
            // original error goes on unchanged.
            if (text && !text->isEmpty())
                throw UnreadableUploadReply(error, *text);
            // The bare throw keeps the exception's actual type; `throw error` would copy it down
            // to JsonError.
            throw;
        }
    };
    return post<UploadServerMediaResponse>(serverPath(serverId) + QStringLiteral("/media"), std::move(parser), std::move(body));
}

QCoro::Task<ApiResponse<VerifyServerMediaUploadResponse>>
VerifyServerMediaUploadService::request(const QString &mediaId, const QString &serverId) const
{
    return post<VerifyServerMediaUploadResponse>(mediaPath(mediaId, serverId) + QStringLiteral("/verify-upload"));
}

QCoro::Task<ApiResponse<CancelServerMediaUploadResponse>>
CancelServerMediaUploadService::request(const QString &mediaId, const QString &serverId) const
{
    return post<CancelServerMediaUploadResponse>(mediaPath(mediaId, serverId) + QStringLiteral("/cancel-upload"));
}

QCoro::Task<ApiResponse<UploadUserProfilePictureResponse>>
UploadUserProfilePictureService::request(const QString &contentType, qint64 fileSize, const QString &fileName) const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["content_type"] = contentType.toStdString();
    body["original_filename"] = fileName.toStdString();
    body["file_size"] = static_cast<std::int64_t>(fileSize);
    // Uses the standard parser, so an unreadable reply surfaces as an ordinary parse error without
    // a media id.
    return post<UploadUserProfilePictureResponse>(QStringLiteral("/secure/users/me/profile-picture"), std::move(body));
}

QCoro::Task<ApiResponse<VerifyUserProfilePictureUploadResponse>>
VerifyUserProfilePictureUploadService::request(const QString &mediaId) const
{
    return post<VerifyUserProfilePictureUploadResponse>(QStringLiteral("/secure/users/me/profile-picture/")
                                                        + segmentOf(mediaId) + QStringLiteral("/verify-upload"));
}

QCoro::Task<ApiResponse<DeleteUserProfilePictureResponse>> DeleteUserProfilePictureService::request() const
{
    // No media id is needed, because the path already means the signed-in user's picture.
    return del<DeleteUserProfilePictureResponse>(QStringLiteral("/secure/users/me/profile-picture"));
}
