/*
 * Builds the dashboard and storage records from JSON, each fromJson reading its fields by name
 * through a RecordReader. The dashboard reply nests the media, members and storage records, and
 * the storage reply uses the same storage record, so both sources fill the same fields.
 */
#include "features/dashboard/services/dashboard/server_dashboard_records.h"

#include "features/dashboard/services/servers/server.h"

GetServerMediaData GetServerMediaData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerMediaData data;
    data.media = r.recordList<ServerMediaItem>("media");
    // The count is read on its own and not taken from the list; without one it is 0 even if the
    // list has items.
    data.count = r.integer("count", 0);
    data.mediaContext = r.sharedText("media_context", QString());
    return data;
}

GetServerStorageData GetServerStorageData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // Read as required like the figures below, but not kept, as the record has no field for it.
    r.requiredInteger("brivel_level");
    GetServerStorageData data;
    data.capacityBytes = r.requiredInteger("capacity_bytes");
    data.occupiedBytes = r.requiredInteger("occupied_bytes");
    data.reservedBytes = r.requiredInteger("reserved_bytes");
    data.reservedCount = r.requiredInteger("reserved_count");
    data.videosBytes = r.requiredInteger("videos_bytes");
    data.imagesBytes = r.requiredInteger("images_bytes");
    data.audioBytes = r.requiredInteger("audio_bytes");
    data.videosCount = r.requiredInteger("videos_count");
    data.imagesCount = r.requiredInteger("images_count");
    data.audioCount = r.requiredInteger("audio_count");
    return data;
}

GetServerStorageResponse GetServerStorageResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerStorageResponse response;
    // The section may be absent, which leaves the optional empty, while the message beside it is
    // read as required.
    response.storageData = r.optionalRecord<GetServerStorageData>("storage_data");
    r.requiredText("message");
    return response;
}

GetServerDashboardResponse GetServerDashboardResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerDashboardResponse response;
    response.bannerUrl = bannerUrlFromValue(r.optionalText("banner_url"));
    r.text("message", QString());
    // The three sections are optional independently of each other, so a reply can carry members
    // without media, and the caller has to test each one.
    response.mediaData = r.optionalRecord<GetServerMediaData>("media_data");
    response.membersData = r.optionalRecord<GetServerMembersData>("members_data");
    response.storageData = r.optionalRecord<GetServerStorageData>("storage_data");
    return response;
}
