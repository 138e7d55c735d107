/*
 * Registers the HTTP handlers for a server's media. A new item passes through two steps: a
 * reservation stores a pending record and answers with presigned upload data, and verification
 * finds the uploaded blob and makes the record ready, while cancelling drops a record that is
 * still pending. Handlers look up the server through the guard first and then the media under it,
 * so an item is reached through its own server. Records live in the context's media store and
 * bytes in its blob store, and removal has to clear both. Refusals leave either as a thrown
 * ServiceError or as a returned message reply.
 */
#include "media/media_routes.h"

#include "http/router.h"
#include "media/media_json.h"
#include "media/media_processing.h"
#include "servers/guard.h"
#include "servers/server_json.h"
#include "service_context.h"

#include <QUuid>

using server_json::text;

namespace {

// Checks the declared type against the declared context, not the bytes. Video also accepts
// application/octet-stream, while a context outside these four, such as "profile-picture", fits
// nothing and is refused.
bool contentTypeFits(const QString &mediaContext, const QString &contentType)
{
    if (mediaContext == QLatin1String("server-video"))
        return contentType.startsWith(QLatin1String("video/")) || contentType == QLatin1String("application/octet-stream");
    if (mediaContext == QLatin1String("server-image") || mediaContext == QLatin1String("server-banner"))
        return contentType.startsWith(QLatin1String("image/"));
    if (mediaContext == QLatin1String("server-audio"))
        return contentType.startsWith(QLatin1String("audio/"));
    return false;
}

// Throws instead of returning an empty value, so handlers can read fields from the result without
// checking it again.
Json requireBody(const ServiceRequest &request)
{
    const auto body = request.jsonBody();
    if (!body)
        throw ServiceError{400, QStringLiteral("Request body must be a JSON object.")};
    return *body;
}

// The status here is fixed text, not read from the record, so call this only once the record has
// been made ready.
Json verifiedMedia(const MediaRecord &media)
{
    return Json{{"MediaID", text(media.id)}, {"Status", "uploaded"}, {"S3Key", text(media.s3Key)}, {"ContentType", text(media.contentType)}};
}

// The record goes last because its keys are needed to remove the blobs. The reference passed in
// points into the store, so it dangles once this returns: callers must copy whatever they still
// need beforehand.
void removeMedia(ServiceContext &context, const MediaRecord &media)
{
    context.blobs.remove(media.s3Key);
    if (media.thumbnailS3Key)
        context.blobs.remove(*media.thumbnailS3Key);
    context.media.remove(media.id);
}

// A pending upload of this server that this user reserved.
MediaRecord &pendingUpload(ServiceContext &context, const ServerRecord &server, const QString &mediaId, const QString &userId)
{
    // An unknown id, an item of another server and another user's upload give the same 404, so the
    // answer does not reveal that the item exists. Only the user who reserved it gets as far as
    // the 409 for an upload that is already verified.
    MediaRecord *media = context.media.byId(mediaId);
    if (!media || media->serverId != server.id || media->createdBy != userId)
        throw ServiceError{404, QStringLiteral("Upload not found.")};
    if (media->status != MediaRecord::Status::Pending)
        throw ServiceError{409, QStringLiteral("This upload has already been verified.")};
    return *media;
}

} // namespace

void addMediaRoutes(Router &router, ServiceContext &context)
{
    // The handlers run long after this function has returned. Capturing this reference binds them
    // to the caller's context object, which must therefore outlive the router.
    ServiceContext &ctx = context;

    router.add("POST", QStringLiteral("/secure/servers/{}/media"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        const Json body = requireBody(request);
        const auto title = body_read::optionalText(body, "title");
        const auto description = body_read::optionalText(body, "description");
        const QString mediaContext = body_read::requiredText(body, "media_context");
        const QString contentType = body_read::requiredText(body, "content_type");
        const QString fileName = body_read::requiredText(body, "original_filename");
        const qint64 size = body_read::requiredInteger(body, "file_size");
        // Banners differ from other uploads in three ways: they need an admin, have their own size
        // limit and go under their own key prefix.
        const bool banner = mediaContext == QLatin1String("server-banner");
        if (banner)
            guard::requireAdmin(server, request.userId);
        if (!contentTypeFits(mediaContext, contentType))
            return ServiceReply::message(400, QStringLiteral("Unsupported media type for this upload."));
        // Zero bytes and a size exactly at the limit both pass. The size is what the client
        // declares, and verification later replaces it with the stored one.
        if (size < 0 || size > (banner ? ctx.maxBannerBytes : ctx.maxMediaBytes))
            return ServiceReply::message(400, banner ? QStringLiteral("Banner images can be at most 10 MB.")
                                                     : QStringLiteral("Files can be at most 500 MB."));
        const server_json::StorageUse use = server_json::storageUse(ctx, server);
        // Pending reservations count as used, so several uploads started together cannot each
        // claim the same free space. With a capacity of 1000, 600 occupied and 300 reserved, a
        // file of 100 fits exactly and one of 101 gets the 409.
        if (use.occupied + use.reserved + size > server.capacityBytes)
            return ServiceReply::message(409, QStringLiteral("Not enough storage space left on this server."));

        MediaRecord media;
        media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        media.serverId = server.id;
        media.createdBy = request.userId;
        media.title = title.value_or(QString());
        media.description = description;
        media.contentType = contentType;
        media.mediaContext = mediaContext;
        media.originalFilename = fileName;
        media.fileSizeBytes = size;
        media.uploadDate = wire_time::now();
        // The media id in the key keeps two uploads with the same file name apart. A file "my
        // clip.mp4" ends up as media/server/, the server id, the media id and then my_clip.mp4.
        media.s3Key = (banner ? QStringLiteral("media/banners/") : QStringLiteral("media/server/")) + server.id
            + QLatin1Char('/') + media.id + QLatin1Char('/') + objectFileName(fileName);
        // Presigning reads the key from the local record, so it has to come before the record is
        // moved into the store. The id is then taken from the stored record.
        const Json presigned = ctx.uploads.presign(ctx.storageUrl(), media.s3Key, size);
        const QString id = ctx.media.add(std::move(media)).id;
        return ServiceReply::json(200, Json{{"message", "Upload reserved."}, {"media_id", text(id)}, {"presigned_s3_url_data", presigned}});
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/verify-upload"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = pendingUpload(ctx, server, args[1], request.userId);
        const bool banner = media.mediaContext == QLatin1String("server-banner");
        // One demoted since the reservation does not set the banner.
        if (banner)
            guard::requireAdmin(server, request.userId);
        // Without a blob the record stays pending, so the client can finish the upload and verify
        // again.
        const auto blob = ctx.blobs.get(media.s3Key);
        if (!blob)
            return ServiceReply::message(400, QStringLiteral("The file has not been uploaded yet."));
        // From here on the measured size counts, not the one declared at the reservation.
        media.fileSizeBytes = blob->size();
        media.status = MediaRecord::Status::Ready;
        media.uploadDate = wire_time::now();
        if (banner) {
            // A server keeps one banner, so the previous one is deleted with its blobs. Comparing
            // ids keeps the new banner from removing itself, and the media reference survives the
            // removal because the store is node-based.
            if (server.bannerMediaId && *server.bannerMediaId != media.id) {
                if (const MediaRecord *old = ctx.media.byId(*server.bannerMediaId))
                    removeMedia(ctx, *old);
            }
            server.bannerMediaId = media.id;
        }
        // The processor is optional; without one the upload still becomes ready, but nothing is
        // worked out from its bytes here.
        if (ctx.processor)
            ctx.processor->process(media);
        // Sets how many item requests will answer without a thumbnail, as if it were still being
        // made. Audio keeps the default of 0.
        if (media.mediaContext == QLatin1String("server-video") || media.mediaContext == QLatin1String("server-image"))
            media.thumbnailHiddenFor = ctx.thumbnailAfterRequests;
        else if (banner)
            media.thumbnailHiddenFor = ctx.bannerThumbnailAfterRequests;
        return ServiceReply::json(200, Json{{"message", "Upload verified successfully."}, {"media", verifiedMedia(media)}});
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/cancel-upload"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        const MediaRecord &media = pendingUpload(ctx, server, args[1], request.userId);
        // Copied because removing the record destroys the string that the reply needs.
        const QString id = media.id;
        removeMedia(ctx, media);
        return ServiceReply::json(200, Json{{"message", "Upload cancelled."}, {"media_id", text(id)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/media/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        // Each request uses up one hidden answer. With a count of 2, the first two requests get a
        // null thumbnail key and the third gets whatever the record holds; the record's own key is
        // never changed here.
        const bool hidden = media.thumbnailHiddenFor > 0;
        if (hidden)
            --media.thumbnailHiddenFor;
        Json item = media_json::item(media, true);
        if (hidden)
            item["thumbnail_s3_key"] = nullptr;
        return ServiceReply::json(200, Json{{"message", "Media retrieved successfully."}, {"media", item}});
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/media/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        const MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        const bool banner = media.mediaContext == QLatin1String("server-banner");
        if (banner)
            guard::requireAdmin(server, request.userId);
        else if (media.createdBy != request.userId && !server.isAdmin(request.userId))
            return ServiceReply::message(403, QStringLiteral("Only the uploader or an admin can delete this media."));
        // A banner that was reserved but never verified is not the server's current one, so
        // deleting it leaves the current banner in place. The reference is cleared before the
        // record goes, since the comparison reads its id.
        if (banner && server.bannerMediaId == media.id)
            server.bannerMediaId.reset();
        const QString id = media.id;
        removeMedia(ctx, media);
        return ServiceReply::json(200, Json{{"message", "Media deleted successfully."}, {"mediaId", text(id)}});
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/likes"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        // Liking twice keeps one entry and gives the same reply, so a client can repeat the
        // request.
        if (!media.likedBy.contains(request.userId))
            media.likedBy.append(request.userId);
        return ServiceReply::json(200, Json{{"message", "Like added."}, {"server_id", text(server.id)},
                                            {"media_id", text(media.id)}, {"user_id", text(request.userId)}});
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/media/{}/likes"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        // Removing a like that was never given changes nothing and still succeeds.
        media.likedBy.removeAll(request.userId);
        return ServiceReply::json(200, Json{{"message", "Like removed."}, {"server_id", text(server.id)},
                                            {"media_id", text(media.id)}, {"user_id", text(request.userId)}});
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/media/{}/views"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        MediaRecord &media = guard::serverMedia(ctx, server, args[1]);
        // Decided before the append, since afterwards the user would be found in every case. A
        // repeated view is a success with counted set to false.
        const bool counted = !media.viewedBy.contains(request.userId);
        if (counted)
            media.viewedBy.append(request.userId);
        return ServiceReply::json(200, Json{{"message", counted ? "View recorded." : "View already recorded."}, {"counted", counted}});
    });
}
