#include "servers/server_json.h"

#include "service_context.h"

namespace server_json {

std::string text(const QString &value)
{
    return value.toStdString();
}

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

Json bannerUrl(ServiceContext &context, const ServerRecord &server)
{
    if (!server.bannerMediaId)
        return nullptr;
    const MediaRecord *banner = context.media.byId(*server.bannerMediaId);
    if (!banner || banner->status != MediaRecord::Status::Ready)
        return nullptr;
    return text(context.cdnUrl(banner->s3Key));
}

Json server(ServiceContext &context, const ServerRecord &server)
{
    Json admins = Json::array();
    for (const QString &admin : server.admins)
        admins.push_back(text(admin));
    Json mediaIds = Json::object();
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

} // namespace server_json
