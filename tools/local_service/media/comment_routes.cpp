/*
 * Registers the comment endpoints of a media item and keeps the comments inside the MediaRecord
 * itself. Each handler first resolves the server for the calling user, then the media item within
 * that server, and only then touches comments. Helpers throw ServiceError to abandon a request,
 * and this happens before the record is changed, so a refused request leaves it as it was.
 * Deleting only sets a mark, which keeps the parent ids of replies resolvable.
 */
#include "media/comment_routes.h"

#include "http/router.h"
#include "media/media_json.h"
#include "servers/guard.h"
#include "servers/server_json.h"
#include "service_context.h"

#include <QUuid>

using server_json::date;
using server_json::optionalText;
using server_json::text;

namespace {

// Checks the body of both new and edited comments. The text is returned as sent: trimming only
// serves the emptiness test, so surrounding spaces are stored and count towards the limit.
QString validContent(const ServiceRequest &request)
{
    const auto body = request.jsonBody();
    if (!body)
        throw ServiceError{400, QStringLiteral("Request body must be a JSON object.")};
    const QString content = body_read::requiredText(*body, "content");
    if (content.trimmed().isEmpty())
        throw ServiceError{400, QStringLiteral("Comment cannot be empty.")};
    // Counts code points, not UTF-16 units. 3000 emoji outside the basic plane pass, although
    // QString::size() would give 6000 for them.
    if (content.toUcs4().size() > 3000)
        throw ServiceError{400, QStringLiteral("Comments can be at most 3000 characters.")};
    return content;
}

// A deleted comment can still be replied to; it can no longer be edited or deleted.
Comment &findComment(MediaRecord &media, const QString &commentId, bool deletedToo = false)
{
    // The result is a reference into media.comments, so it must not be kept across an append to
    // that list. Unless deletedToo is set, a deleted comment gives the same 404 as an unknown id.
    for (Comment &comment : media.comments) {
        if (comment.id == commentId && (deletedToo || !comment.isDeleted))
            return comment;
    }
    throw ServiceError{404, QStringLiteral("Comment not found.")};
}

// Shared by the two POST routes: parent is empty for a top-level comment and holds the comment id
// from the path for a reply. The content is checked before the parent, so a request wrong in both
// gets the 400, not the 404.
ServiceReply create(ServiceContext &ctx, const ServiceRequest &request, const QStringList &args, std::optional<QString> parent)
{
    const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
    MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
    const QString content = validContent(request);
    // Called only for its 404. The search stays within this media item, so a reply cannot point to
    // a comment of another one.
    if (parent)
        findComment(media, *parent, true);
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    comment.createdBy = request.userId;
    comment.creationDate = wire_time::now();
    comment.content = content;
    comment.parent = parent;
    media.comments.append(comment);
    return ServiceReply::json(201, Json{{"message", "Comment created successfully."},
                                        {"id", text(comment.id)},
                                        {"for_server_media", text(media.id)},
                                        {"created_by", text(comment.createdBy)},
                                        {"content", text(comment.content)},
                                        {"parent", optionalText(comment.parent)},
                                        {"creation_date", date(comment.creationDate)}});
}

} // namespace

void addCommentRoutes(Router &router, ServiceContext &context)
{
    // The handlers capture this reference and run long after this function has returned, so the
    // context must outlive the router.
    ServiceContext &ctx = context;

    router.add("GET", QStringLiteral("/secure/servers/{}/media/{}/comments"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        const MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        Json comments = Json::array();
        // Deleted comments are listed too, with their mark, and count includes them: three
        // comments with one deleted give a count of 3.
        for (const Comment &comment : media.comments)
            comments.push_back(media_json::comment(media, comment));
        const qint64 count = qint64(comments.size());
        return ServiceReply::json(200, Json{{"message", "Comments retrieved successfully."}, {"count", count}, {"comments", comments}});
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/comments"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        return create(ctx, request, args, std::nullopt);
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/comments/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        return create(ctx, request, args, args[2]);
    });

    router.add("PUT", QStringLiteral("/secure/servers/{}/media/{}/comments/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        Comment &comment = findComment(media, args[2]);
        if (comment.createdBy != request.userId)
            return ServiceReply::message(403, QStringLiteral("Only the author can edit this comment."));
        // validContent throws before the assignment, so a rejected edit keeps the old text and the
        // old update date. It also runs after the author check, so someone else's edit gets 403
        // whatever its body holds.
        comment.content = validContent(request);
        comment.updateDate = wire_time::now();
        return ServiceReply::json(200, Json{{"message", "Comment updated successfully."},
                                            {"comment_id", text(comment.id)},
                                            {"content", text(comment.content)},
                                            {"update_date", date(*comment.updateDate)}});
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/media/{}/comments/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        Comment &comment = findComment(media, args[2]);
        if (comment.createdBy != request.userId && media.createdBy != request.userId && !server.isAdmin(request.userId))
            return ServiceReply::message(403, QStringLiteral("Only the author, the media's owner or an admin can delete this comment."));
        // The entry stays in the list. From here on findComment skips it for edits and deletes, so
        // a second DELETE gets 404, while replies to it are still accepted.
        comment.isDeleted = true;
        comment.deletedBy = request.userId;
        comment.deletedAt = wire_time::now();
        return ServiceReply::json(200, Json{{"message", "Comment deleted successfully."}, {"comment_id", text(comment.id)}});
    });
}
