/*
 * Builds the JSON forms of media records and their comments for the replies. The functions only
 * read the records they are given and return new values. An item summarises views, likes and
 * comments in one common shape, and can also carry the full comment list, built with the same
 * function the comment listing uses.
 */
#include "media/media_json.h"

#include "media/media_store.h"
#include "servers/server_json.h"

using server_json::date;
using server_json::optionalDate;
using server_json::optionalText;
using server_json::text;

namespace media_json {

namespace {

// The count is the length of the list and repeats are kept, so a user with two live comments
// appears twice and adds 2.
Json interaction(const QStringList &from)
{
    Json ids = Json::array();
    for (const QString &id : from)
        ids.push_back(text(id));
    return Json{{"count", qint64(from.size())}, {"from", ids}};
}

} // namespace

Json comment(const MediaRecord &media, const Comment &comment)
{
    return Json{{"id", text(comment.id)},
                {"for_server_media", text(media.id)},
                {"created_by", text(comment.createdBy)},
                {"creation_date", date(comment.creationDate)},
                {"update_date", optionalDate(comment.updateDate)},
                {"content", text(comment.content)},
                {"parent", optionalText(comment.parent)},
                {"is_deleted", comment.isDeleted},
                {"deleted_by", optionalText(comment.deletedBy)},
                {"deleted_at", optionalDate(comment.deletedAt)}};
}

Json item(const MediaRecord &media, bool withComments)
{
    // The summary leaves out deleted comments while comment_list below keeps them. With three
    // comments, one of them deleted, comments.count is 2 and comment_list has three entries.
    QStringList commenters;
    for (const Comment &entry : media.comments) {
        if (!entry.isDeleted)
            commenters.append(entry.createdBy);
    }
    Json result{{"id", text(media.id)},
                {"created_by", text(media.createdBy)},
                {"title", text(media.title)},
                {"description", optionalText(media.description)},
                {"content_type", text(media.contentType)},
                {"file_size_bytes", media.fileSizeBytes},
                {"s3_key", text(media.s3Key)},
                {"thumbnail_s3_key", optionalText(media.thumbnailS3Key)},
                {"metadata", media.metadata ? *media.metadata : Json(nullptr)},
                {"upload_date", date(media.uploadDate)},
                {"views", interaction(media.viewedBy)},
                {"likes", interaction(media.likedBy)},
                {"comments", interaction(commenters)}};
    if (withComments) {
        Json list = Json::array();
        // The loop variable is not called comment because that name would hide the function called
        // in the body.
        for (const Comment &entry : media.comments)
            list.push_back(comment(media, entry));
        result["comment_list"] = list;
    }
    result["original_filename"] = text(media.originalFilename);
    return result;
}

Json banner(const MediaRecord &media)
{
    // Missing metadata becomes an empty object here, whereas item() sends null for it, so the two
    // forms are not interchangeable for a client.
    return Json{{"media_id", text(media.id)},
                {"server_id", text(media.serverId)},
                {"downloads", 0},
                {"thumbnail_s3_key", optionalText(media.thumbnailS3Key)},
                {"created_by", text(media.createdBy)},
                {"original_filename", text(media.originalFilename)},
                {"file_size_bytes", media.fileSizeBytes},
                {"s3_key", text(media.s3Key)},
                {"upload_date", date(media.uploadDate)},
                {"metadata", media.metadata ? *media.metadata : Json::object()}};
}

} // namespace media_json
