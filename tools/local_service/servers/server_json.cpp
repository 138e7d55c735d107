/*
 * Builds the JSON that server routes send, from a ServerRecord and what the context holds about
 * its media and accounts. Nothing here changes a record; the totals are counted afresh on each
 * call. Small converters turn Qt strings and times into JSON values, with null for what is absent,
 * and the larger functions use them for whole replies. Members and bans whose account is gone are
 * left out and not counted.
 */
#include "servers/server_json.h"

#include "service_context.h"

namespace server_json {

// The JSON library takes std::string and expects UTF-8, which is what toStdString gives.
std::string text(const QString &value)
{
    return value.toStdString();
}

// Writes null for an unset value, so the key is still present for the reader. A set but empty
// string stays an empty string.
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json date(wire_time::Instant instant)
{
    return wire_time::iso(instant).toStdString();
}

Json optionalDate(const std::optional<wire_time::Instant> &instant)
{
    return instant ? date(*instant) : Json(nullptr);
}

// Null in three cases: no banner chosen, its item gone, or the item not ready.
Json bannerUrl(ServiceContext &context, const ServerRecord &server)
{
    if (!server.bannerMediaId)
        return nullptr;
    const MediaRecord *banner = context.media.byId(*server.bannerMediaId);
    if (!banner || banner->status != MediaRecord::Status::Ready)
        return nullptr;
    // The signer gets both the full address and the path with its leading slash. The end of
    // validity counts from now, so the link is made for each reply and should not be stored.
    return text(context.signer.signUrl(context.cdnUrl(banner->s3Key), u'/' + banner->s3Key,
                                       wire_time::now() + context.signedUrlLifetime));
}

Json server(ServiceContext &context, const ServerRecord &server)
{
    Json admins = Json::array();
    for (const QString &admin : server.admins)
        admins.push_back(text(admin));
    Json mediaIds = Json::object();
    // Each kind gets its key even when it has no items, so a reader finds an empty array and not a
    // gap.
    for (const char *mediaContext : {"server-video", "server-image", "server-audio"}) {
        Json ids = Json::array();
        for (const MediaRecord *media : context.media.forServer(server.id, QLatin1String(mediaContext)))
            ids.push_back(text(media->id));
        mediaIds[mediaContext] = ids;
    }
    return Json{{"id", text(server.id)},
                {"server_name", text(server.name)},
                {"creator", text(server.creatorId)},
                {"creation_date", date(server.creationDate)},
                {"admins", admins},
                {"banner_url", bannerUrl(context, server)},
                {"accent_colour", text(server.accentColour)},
                {"media_ids", mediaIds}};
}

namespace {

// The zeros matter: members looks up users without uploads and gets a default value of this type.
struct UploadCounts
{
    qint64 videos = 0, images = 0, audio = 0;
};

// Works on its own copy of the record and returns it, so the call can wrap a literal.
Json withUploadCounts(Json record, const UploadCounts &counts)
{
    record["videos_uploaded"] = counts.videos;
    record["images_uploaded"] = counts.images;
    record["audio_uploaded"] = counts.audio;
    return record;
}

} // namespace

Json members(ServiceContext &context, const ServerRecord &server)
{
    // One walk over the server's items, not one per member: servers of many thousand members.
    QHash<QString, UploadCounts> uploads;
    for (const MediaRecord *item : context.media.allForServer(server.id)) {
        // Uploads still in progress do not count towards a member's figures.
        if (item->status != MediaRecord::Status::Ready)
            continue;
        // Creates a zeroed entry at a user's first item. The comparisons below add 1 for the
        // matching kind and 0 for the others.
        UploadCounts &counts = uploads[item->createdBy];
        counts.videos += item->mediaContext == QLatin1String("server-video");
        counts.images += item->mediaContext == QLatin1String("server-image");
        counts.audio += item->mediaContext == QLatin1String("server-audio");
    }
    Json list = Json::array();
    for (const Membership &membership : server.members) {
        const Account *account = context.accounts.byId(membership.userId);
        // The count below is taken from the finished list, so it always agrees with the entries
        // sent, even where server.members is longer.
        if (!account)
            continue;
        list.push_back(withUploadCounts(Json{{"member_id", text(account->id)},
                                         {"username", text(account->username)},
                                         {"identifier", text(account->identifier)},
                                         {"profile_picture_thumbnail_s3_key", optionalText(account->profilePictureThumbnailS3Key)},
                                         {"is_admin", server.isAdmin(account->id)},
                                         {"join_date", date(membership.joinDate)},
                                         {"creation_date", date(account->creationDate)}},
                                    uploads.value(account->id)));
    }
    const qint64 count = qint64(list.size());
    return Json{{"members", list}, {"count", count}};
}

// Splits the bytes by status: whatever is not ready counts as reserved. Ready items of 300 and 200
// bytes with a pending one of 50 give 500 occupied, 50 reserved and a reserved count of 1.
StorageUse storageUse(ServiceContext &context, const ServerRecord &server)
{
    StorageUse use;
    for (const MediaRecord *item : context.media.allForServer(server.id)) {
        if (item->status == MediaRecord::Status::Ready) {
            use.occupied += item->fileSizeBytes;
        } else {
            use.reserved += item->fileSizeBytes;
            ++use.reservedCount;
        }
    }
    return use;
}

Json storage(ServiceContext &context, const ServerRecord &server)
{
    qint64 bytes[3] = {0, 0, 0};
    qint64 counts[3] = {0, 0, 0};
    // The position ties the three arrays together: index 0 is video, 1 images and 2 audio, and the
    // reply below relies on that order.
    const char *contexts[3] = {"server-video", "server-image", "server-audio"};
    for (int i = 0; i < 3; ++i) {
        for (const MediaRecord *item : context.media.forServer(server.id, QLatin1String(contexts[i]))) {
            bytes[i] += item->fileSizeBytes;
            ++counts[i];
        }
    }
    // These totals ignore the media context, so an item of a kind not listed above counts here but
    // in none of the three parts.
    const StorageUse use = storageUse(context, server);
    return Json{{"brivel_level", 0},
                {"capacity_bytes", server.capacityBytes},
                {"occupied_bytes", use.occupied},
                {"reserved_bytes", use.reserved},
                {"reserved_count", use.reservedCount},
                {"videos_bytes", bytes[0]},
                {"images_bytes", bytes[1]},
                {"audio_bytes", bytes[2]},
                {"videos_count", counts[0]},
                {"images_count", counts[1]},
                {"audio_count", counts[2]}};
}

Json inviteCode(ServiceContext &context, const ServerRecord &server)
{
    // Stays null if the code was never regenerated or the account of whoever did it is gone. In
    // the second case the date is still sent.
    Json by = nullptr;
    if (server.inviteRegeneratedBy) {
        if (const Account *account = context.accounts.byId(*server.inviteRegeneratedBy)) {
            by = Json{{"username", text(account->username)},
                      {"identifier", text(account->identifier)},
                      {"creation_date", date(account->creationDate)}};
        }
    }
    return Json{{"invite_code", text(server.inviteCode)},
                {"last_regenerated_at", optionalDate(server.inviteRegeneratedAt)},
                {"last_regenerated_by", by}};
}

Json bans(ServiceContext &context, const ServerRecord &server)
{
    Json list = Json::array();
    for (const Ban &ban : server.bans) {
        const Account *account = context.accounts.byId(ban.userId);
        // The ban itself stays in force in the record; it is just not shown, as there is no user
        // information to send with it.
        if (!account)
            continue;
        list.push_back(Json{{"user_id", text(ban.userId)},
                            {"issue_date", date(ban.issueDate)},
                            {"user_info",
                             {{"username", text(account->username)},
                              {"identifier", text(account->identifier)},
                              {"creation_date", date(account->creationDate)},
                              {"profile_picture_thumbnail_s3_key", optionalText(account->profilePictureThumbnailS3Key)}}}});
    }
    const qint64 count = qint64(list.size());
    return Json{{"banned_users", list}, {"count", count}};
}

} // namespace server_json
