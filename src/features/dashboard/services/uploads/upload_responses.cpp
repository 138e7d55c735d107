/*
 * Parses the replies of the upload endpoints. Server media and profile pictures share two
 * templates, one for reservations and one for verifications, so a change there affects both kinds.
 * Records such as the verified media are read purely as a check and leave nothing behind.
 */
#include "features/dashboard/services/uploads/upload_responses.h"

PresignedS3UrlData PresignedS3UrlData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    PresignedS3UrlData data;
    data.url = r.requiredText("url");
    // Every form field must be text. A reply with "fields": {"key": 5} raises an error located at
    // "fields.key" instead of posting an incomplete form.
    r.requiredObject("fields").forEach([&](std::string_view key, const JsonValue &value) {
        const auto text = value.toString();
        if (!text)
            throw RecordReadError(QStringLiteral("fields.") + RecordReader::keyName(key),
                                  RecordReader::wrongType("text", value));
        data.fields.append({RecordReader::keyName(key), *text});
    });
    return data;
}

namespace {
// Works for any Response with `mediaId` and `presignedS3UrlData` members. An unreadable target
// throws, and the id read just before is lost with the local object; UploadServerMediaService
// recovers it from the JSON.
template <typename Response> Response reservedUpload(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    Response response;
    response.mediaId = r.requiredText("media_id");
    response.presignedS3UrlData = r.requiredRecord<PresignedS3UrlData>("presigned_s3_url_data");
    return response;
}

// Both "message" and "media" must be readable. For server media, uploadPresignedMedia catches the
// parse failure and still counts the upload as verified, only without a message.
template <typename Response> Response verifiedUpload(const JsonObject &json)
{
    const RecordReader r(json);
    Response response;
    response.message = r.requiredText("message");
    r.requiredRecord<UploadedMedia>("media");
    return response;
}
} // namespace

UploadServerMediaResponse UploadServerMediaResponse::fromJson(const JsonObject &json)
{
    return reservedUpload<UploadServerMediaResponse>(json);
}

UploadUserProfilePictureResponse UploadUserProfilePictureResponse::fromJson(const JsonObject &json)
{
    return reservedUpload<UploadUserProfilePictureResponse>(json);
}

// The keys are matched in this capitalised spelling, unlike "media_id" in the reservation reply.
UploadedMedia UploadedMedia::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("MediaID");
    r.requiredText("Status");
    r.requiredText("S3Key");
    r.requiredText("ContentType");
    return {};
}

VerifyServerMediaUploadResponse VerifyServerMediaUploadResponse::fromJson(const JsonObject &json)
{
    return verifiedUpload<VerifyServerMediaUploadResponse>(json);
}

VerifyUserProfilePictureUploadResponse VerifyUserProfilePictureUploadResponse::fromJson(const JsonObject &json)
{
    return verifiedUpload<VerifyUserProfilePictureUploadResponse>(json);
}

// Both texts are optional, so even an empty object counts as a successful cancel.
CancelServerMediaUploadResponse CancelServerMediaUploadResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.validateOptionalTexts({"message", "media_id"});
    return {};
}

DeleteUserProfilePictureResponse DeleteUserProfilePictureResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    DeleteUserProfilePictureResponse response;
    response.message = r.text("message", QString());
    // Accepts the id under either spelling and drops it; only the message is returned.
    r.firstOptionalText({"mediaId", "media_id"});
    return response;
}
