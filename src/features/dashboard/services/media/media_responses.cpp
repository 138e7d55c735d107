/*
 * Turns the JSON replies of the media endpoints into response structs. Each fromJson wraps the
 * object in a RecordReader, copies the fields the struct has and reads the rest only for the
 * check, dropping the value.
 */
#include "features/dashboard/services/media/media_responses.h"

GetSingleServerMediaResponse GetSingleServerMediaResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetSingleServerMediaResponse response;
    response.media = r.optionalRecord<ServerMediaItem>("media");
    r.optionalText("message");
    return response;
}

AddServerMediaLikeResponse AddServerMediaLikeResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // Nothing from this reply is kept, so the result is an empty struct; the call is here only to
    // check these four keys.
    r.validateOptionalTexts({"message", "server_id", "media_id", "user_id"});
    return {};
}

RemoveServerMediaLikeResponse RemoveServerMediaLikeResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.validateOptionalTexts({"message", "server_id", "media_id", "user_id"});
    return {};
}

RecordServerMediaViewResponse RecordServerMediaViewResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    RecordServerMediaViewResponse response;
    response.counted = r.optionalBool("counted");
    r.optionalText("message");
    return response;
}

DeleteServerMediaResponse DeleteServerMediaResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    DeleteServerMediaResponse response;
    response.message = r.text("message", QString());
    // The id may come under either spelling, and its value is dropped.
    r.firstOptionalText({"mediaId", "media_id"});
    return response;
}
