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

} // namespace server_json
