/*
 * Serves the signed-in user's own record, username and identifier changes, and the profile
 * picture. Handlers find the account through request.userId and change it in place in the account
 * store, so a later GET shows the result. A picture takes two calls. The first reserves a media
 * record and returns presigned upload data; after the upload, verify-upload makes a thumbnail,
 * drops the previous picture and points the account at the new one. Replacing and deleting share
 * removePicture, which keeps the account's picture fields in step with the media and blob stores.
 */
#include "accounts/me_routes.h"

#include "http/router.h"
#include "media/media_processing.h"
#include "servers/server_json.h"
#include "service_context.h"

#include <QUuid>

using server_json::date;
using server_json::optionalDate;
using server_json::optionalText;
using server_json::text;

namespace {

// Upload totals are recounted from the media records on each call, so no stored counter has to be
// kept in step when media is added or removed.
Json userInfo(ServiceContext &ctx, const Account &account)
{
    qint64 counts[3] = {0, 0, 0};
    // Each comparison adds 0 or 1, so a record raises at most one total. Records with another
    // context, such as "profile-picture", are not counted.
    for (const MediaRecord *media : ctx.media.byCreator(account.id)) {
        counts[0] += media->mediaContext == QLatin1String("server-video");
        counts[1] += media->mediaContext == QLatin1String("server-image");
        counts[2] += media->mediaContext == QLatin1String("server-audio");
    }
    return Json{{"id", text(account.id)},
                {"email", text(account.email)},
                {"username", text(account.username)},
                {"identifier", text(account.identifier)},
                {"profile_picture_thumbnail_s3_key", optionalText(account.profilePictureThumbnailS3Key)},
                {"creation_date", date(account.creationDate)},
                {"username_updated_at", optionalDate(account.usernameUpdatedAt)},
                {"identifier_updated_at", optionalDate(account.identifierUpdatedAt)},
                {"videos_uploaded", counts[0]},
                {"images_uploaded", counts[1]},
                {"audio_uploaded", counts[2]}};
}

// A field with no change time is never on cooldown. The comparison is strict: with a 7-day
// cooldown, a change made 6 days ago still blocks, while one made exactly 7 days ago does not.
bool onCooldown(const ServiceContext &ctx, const std::optional<wire_time::Instant> &changedAt)
{
    return changedAt && wire_time::now() - *changedAt < ctx.profileChangeCooldown;
}

// Removes the media record and both blobs, then clears the account's fields, so no id or key is
// left pointing at something removed. Without a picture it does nothing. Anything the caller still
// needs from these fields must be copied first.
void removePicture(ServiceContext &ctx, Account &account)
{
    if (account.profilePictureMediaId)
        ctx.media.remove(*account.profilePictureMediaId);
    if (account.profilePictureS3Key)
        ctx.blobs.remove(*account.profilePictureS3Key);
    if (account.profilePictureThumbnailS3Key)
        ctx.blobs.remove(*account.profilePictureThumbnailS3Key);
    account.profilePictureMediaId.reset();
    account.profilePictureS3Key.reset();
    account.profilePictureThumbnailS3Key.reset();
}

// Applies one requested change; the reason it was refused, or empty when it was applied.
QString applyChange(ServiceContext &ctx, Account &account, const QString *username, const QString *identifier)
{
    // Exactly one of the two pointers should be set. A non-null username makes the identifier
    // ignored, and with both null the code below would dereference a null identifier.
    const bool isUsername = username != nullptr;
    if (onCooldown(ctx, isUsername ? account.usernameUpdatedAt : account.identifierUpdatedAt))
        return isUsername ? QStringLiteral("Username can only be changed once every 7 days.")
                          : QStringLiteral("Identifier can only be changed once every 7 days.");
    if (isUsername && !AccountStore::validUsername(*username))
        return QStringLiteral("Username must be 3-32 characters: letters, numbers, . _ -");
    if (!isUsername && !AccountStore::validIdentifier(*identifier))
        return QStringLiteral("Identifier must be 4 capital letters or numbers.");
    // The tag is checked as a pair, with the unchanged half taken from the account as it stands.
    // When a PATCH turns Ann#AB12 into Bob#CD34, the first call checks Bob#AB12 and, once that is
    // applied, the second checks Bob#CD34.
    const QString newUsername = isUsername ? *username : account.username;
    const QString newIdentifier = isUsername ? account.identifier : *identifier;
    if (ctx.accounts.tagTaken(newUsername, newIdentifier, account.id))
        return QStringLiteral("The name %1#%2 is already taken.").arg(newUsername, newIdentifier);
    if (isUsername) {
        account.username = newUsername;
        // The time is set only once the change has passed every check, so a refused attempt does
        // not start a cooldown. Username and identifier have separate times, and changing one does
        // not block the other.
        account.usernameUpdatedAt = wire_time::now();
    } else {
        account.identifier = newIdentifier;
        account.identifierUpdatedAt = wire_time::now();
    }
    return {};
}

} // namespace

void addMeRoutes(Router &router, ServiceContext &context)
{
    // The handlers run long after this function returns and hold a reference to the context
    // itself, so the context must outlive the router.
    ServiceContext &ctx = context;

    router.add("GET", QStringLiteral("/secure/users/me"), [&ctx](const ServiceRequest &request, const QStringList &) {
        return ServiceReply::json(200, Json{{"message", "User retrieved successfully."},
                                            {"data", userInfo(ctx, *ctx.accounts.byId(request.userId))}});
    });

    // Each given field is applied on its own: when one of two is refused, the other still
    // changes and the refusal comes back as "error" beside the success message.
    router.add("PATCH", QStringLiteral("/secure/users/me"), [&ctx](const ServiceRequest &request, const QStringList &) {
        const auto body = request.jsonBody();
        if (!body)
            return ServiceReply::message(400, QStringLiteral("Request body must be a JSON object."));
        // The result is dereferenced unchecked, so the route depends on request.userId naming an
        // existing account.
        Account &account = *ctx.accounts.byId(request.userId);
        const auto username = body_read::optionalText(*body, "username");
        const auto identifier = body_read::optionalText(*body, "identifier");
        QStringList refused;
        int applied = 0;
        if (username) {
            const QString reason = applyChange(ctx, account, &*username, nullptr);
            // The cast to void gives both branches of the conditional the same type, since
            // append() returns nothing.
            reason.isEmpty() ? void(++applied) : refused.append(reason);
        }
        if (identifier) {
            const QString reason = applyChange(ctx, account, nullptr, &*identifier);
            reason.isEmpty() ? void(++applied) : refused.append(reason);
        }
        // An error status is sent only when nothing was applied. It follows the first reason alone
        // and is picked by looking for "taken" in its text, so rewording that message in
        // applyChange would turn the 409 into a 400.
        if (applied == 0 && !refused.isEmpty())
            return ServiceReply::message(refused.first().contains(QLatin1String("taken")) ? 409 : 400, refused.join(QLatin1Char(' ')));
        // A body with neither field also ends here, with status 200 and "Nothing to update."
        Json reply{{"message", applied ? "Profile updated successfully." : "Nothing to update."},
                   {"data", {{"username", text(account.username)}, {"identifier", text(account.identifier)}}}};
        if (!refused.isEmpty())
            reply["error"] = text(refused.join(QLatin1Char(' ')));
        return ServiceReply::json(200, reply);
    });

    router.add("POST", QStringLiteral("/secure/users/me/profile-picture"), [&ctx](const ServiceRequest &request, const QStringList &) {
        const auto body = request.jsonBody();
        if (!body)
            return ServiceReply::message(400, QStringLiteral("Request body must be a JSON object."));
        const QString contentType = body_read::requiredText(*body, "content_type");
        const QString fileName = body_read::requiredText(*body, "original_filename");
        const qint64 size = body_read::requiredInteger(*body, "file_size");
        if (!contentType.startsWith(QLatin1String("image/")))
            return ServiceReply::message(400, QStringLiteral("Profile pictures must be images."));
        // This is the size the client declares, from 0 up to and including the limit.
        // verify-upload later replaces it with the size of the stored blob.
        if (size < 0 || size > ctx.maxPictureBytes)
            return ServiceReply::message(400, QStringLiteral("Profile pictures can be at most 10 MB."));
        MediaRecord media;
        media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        media.createdBy = request.userId;
        media.contentType = contentType;
        media.mediaContext = QStringLiteral("profile-picture");
        media.originalFilename = fileName;
        media.fileSizeBytes = size;
        media.uploadDate = wire_time::now();
        // The fresh media id is part of the key, so two uploads of the same file name do not
        // collide: user u1 and media m1 give "media/users/u1/m1/" plus the object name.
        media.s3Key = QStringLiteral("media/users/") + request.userId + QLatin1Char('/') + media.id + QLatin1Char('/')
            + objectFileName(fileName);
        // This must come before the record is moved into the store, because it still reads
        // media.s3Key. For the same reason the id is then taken from the stored record.
        const Json presigned = ctx.uploads.presign(ctx.storageUrl(), media.s3Key, size);
        const QString id = ctx.media.add(std::move(media)).id;
        return ServiceReply::json(200, Json{{"message", "Upload reserved."}, {"media_id", text(id)}, {"presigned_s3_url_data", presigned}});
    });

    router.add("POST", QStringLiteral("/secure/users/me/profile-picture/{}/verify-upload"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        MediaRecord *media = ctx.media.byId(args[0]);
        // An unknown id, another user's upload and media of another kind all get the same 404, so
        // the answer does not tell them apart.
        if (!media || media->createdBy != request.userId || media->mediaContext != QLatin1String("profile-picture"))
            return ServiceReply::message(404, QStringLiteral("Upload not found."));
        // A repeat must stop here: the upload may already be the current picture, and
        // removePicture would then delete the very blob being verified.
        if (media->status != MediaRecord::Status::Pending)
            return ServiceReply::message(409, QStringLiteral("This upload has already been verified."));
        const auto blob = ctx.blobs.get(media->s3Key);
        if (!blob)
            return ServiceReply::message(400, QStringLiteral("The file has not been uploaded yet."));
        // The thumbnail is made before anything changes, so an unreadable image leaves the upload
        // pending and the current picture in place.
        const QByteArray thumbnail = MediaProcessor::imageThumbnail(*blob, nullptr);
        if (thumbnail.isEmpty())
            return ServiceReply::message(400, QStringLiteral("The uploaded file is not a readable image."));
        media->status = MediaRecord::Status::Ready;
        media->fileSizeBytes = blob->size();
        const Json verified{{"MediaID", text(media->id)}, {"Status", "uploaded"}, {"S3Key", text(media->s3Key)},
                            {"ContentType", text(media->contentType)}};
        Account &account = *ctx.accounts.byId(request.userId);
        // The id and key are copied, and the reply built above, before removePicture deletes from
        // the media store, so nothing afterwards reads through the media pointer.
        const QString mediaId = media->id;
        const QString key = media->s3Key;
        // This has to run before the new values are assigned, since it deletes whatever the
        // account's fields name at that moment.
        removePicture(ctx, account);
        const QString thumbnailKey = MediaProcessor::thumbnailKeyFor(key);
        ctx.blobs.put(thumbnailKey, thumbnail, "image/jpeg");
        account.profilePictureMediaId = mediaId;
        account.profilePictureS3Key = key;
        account.profilePictureThumbnailS3Key = thumbnailKey;
        return ServiceReply::json(200, Json{{"message", "Profile picture updated successfully."}, {"media", verified}});
    });

    router.add("DELETE", QStringLiteral("/secure/users/me/profile-picture"), [&ctx](const ServiceRequest &request, const QStringList &) {
        Account &account = *ctx.accounts.byId(request.userId);
        if (!account.profilePictureMediaId)
            return ServiceReply::message(404, QStringLiteral("You have no profile picture."));
        // Copied first, because removePicture resets the optional it comes from.
        const QString id = *account.profilePictureMediaId;
        removePicture(ctx, account);
        return ServiceReply::json(200, Json{{"message", "Profile picture deleted successfully."}, {"mediaId", text(id)}});
    });
}
