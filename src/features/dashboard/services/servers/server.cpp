/*
 * Builds a Server from its JSON record and turns the banner value into a full URL on the way.
 */
#include "features/dashboard/services/servers/server.h"

#include "shared/services/app_hosts.h"

std::optional<QString> bannerUrlFromValue(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    if (value->startsWith(QLatin1String("http://")) || value->startsWith(QLatin1String("https://")))
        return value;
    return QStringLiteral("https://") + AppHosts::cdn() + u'/' + *value;
}

Server Server::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    Server server;
    server.id = r.requiredText("id");
    server.serverName = r.requiredText("server_name");
    server.creator = r.requiredText("creator");
    server.creationDate = r.requiredDateTime("creation_date");
    server.admins = r.textList("admins");
    server.bannerUrl = bannerUrlFromValue(r.optionalText("banner_url"));
    // A server without a colour gets white.
    server.accentColour = r.text("accent_colour", QStringLiteral("#FFFFFF"));
    return server;
}
