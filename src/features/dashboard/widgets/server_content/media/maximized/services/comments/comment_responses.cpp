/*
 * Each fromJson reads its reply through a RecordReader, and only the comment list is carried into
 * a result. The create, update and delete variants read their fields and drop the values.
 */
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_responses.h"

GetServerMediaCommentsResponse GetServerMediaCommentsResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerMediaCommentsResponse response;
    r.optionalText("message");
    // Each entry becomes a ServerMediaCommentItem; message and count are read around it but not
    // stored.
    response.comments = r.recordList<ServerMediaCommentItem>("comments");
    r.optionalInteger("count");
    return response;
}

CreateServerMediaCommentResponse CreateServerMediaCommentResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // The returned struct is empty, so a caller can take no new id or content from it.
    r.validateOptionalTexts({"message", "id", "for_server_media", "created_by", "content", "parent"});
    r.optionalDateTime("creation_date");
    return {};
}

UpdateServerMediaCommentResponse UpdateServerMediaCommentResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.validateOptionalTexts({"message", "comment_id", "content"});
    r.optionalDateTime("update_date");
    return {};
}

DeleteServerMediaCommentResponse DeleteServerMediaCommentResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.validateOptionalTexts({"message", "comment_id"});
    return {};
}
