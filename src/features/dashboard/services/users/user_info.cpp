/*
 * Parses the signed-in user's record and the reply to changing it. Reading the user is strict: one
 * missing required field fails the whole reply. The update reply is looser, since its data and
 * error may both be absent.
 */
#include "features/dashboard/services/users/user_info.h"

UserInfo UserInfo::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    UserInfo user;
    user.id = r.requiredText("id");
    user.email = r.requiredText("email");
    user.username = r.requiredText("username");
    user.identifier = r.requiredText("identifier");
    user.profilePictureThumbnailS3Key = r.optionalText("profile_picture_thumbnail_s3_key");
    // Required, whereas the two update times below may be missing and then stay nullopt.
    user.creationDate = r.requiredDateTime("creation_date");
    user.usernameUpdatedAt = r.optionalDateTime("username_updated_at");
    user.identifierUpdatedAt = r.optionalDateTime("identifier_updated_at");
    // The counts have no fallback here: the zeros in the struct are only for a default-constructed
    // UserInfo.
    user.videosUploaded = r.requiredInteger("videos_uploaded");
    user.imagesUploaded = r.requiredInteger("images_uploaded");
    user.audioUploaded = r.requiredInteger("audio_uploaded");
    return user;
}

GetUserInfoResponse GetUserInfoResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetUserInfoResponse response;
    response.data = r.requiredRecord<UserInfo>("data");
    r.requiredText("message");
    return response;
}

namespace {
// The changed names of an update; read only to check the reply.
struct UpdateUserInfoData
{
    // Both names are required once "data" is present, even if only one of them was changed; a
    // reply without "data" skips this check.
    static UpdateUserInfoData fromJson(const JsonObject &json)
    {
        const RecordReader r(json);
        r.requiredText("username");
        r.requiredText("identifier");
        return {};
    }
};
} // namespace

UpdateUserInfoResponse UpdateUserInfoResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    UpdateUserInfoResponse response;
    response.message = r.requiredText("message");
    r.optionalRecord<UpdateUserInfoData>("data");
    // An error text is returned as a value and does not throw, so callers have to look at it even
    // when parsing succeeded.
    response.error = r.optionalText("error");
    return response;
}
