#pragma once

#include "http/service_request.h"

struct MediaRecord;
struct ServerRecord;
struct ServiceContext;

// The JSON forms the API sends for servers and the records inside them.
namespace server_json {

std::string text(const QString &value);
Json optionalText(const std::optional<QString> &value);
Json date(wire_time::Instant instant);
Json optionalDate(const std::optional<wire_time::Instant> &instant);

// One entry of the server list, with "media_ids" per media context.
Json server(ServiceContext &context, const ServerRecord &server);
// The banner's CDN URL, or null.
Json bannerUrl(ServiceContext &context, const ServerRecord &server);

// {"members": [...], "count": n}
Json members(ServiceContext &context, const ServerRecord &server);
// The storage figures with "brivel_level" first.
Json storage(ServiceContext &context, const ServerRecord &server);
// {"invite_code", "last_regenerated_at", "last_regenerated_by"}
Json inviteCode(ServiceContext &context, const ServerRecord &server);
// {"banned_users": [...], "count": n}
Json bans(ServiceContext &context, const ServerRecord &server);

// Bytes held by ready items and by reservations of one server.
struct StorageUse
{
    qint64 occupied = 0;
    qint64 reserved = 0;
    qint64 reservedCount = 0;
};
StorageUse storageUse(ServiceContext &context, const ServerRecord &server);

} // namespace server_json
