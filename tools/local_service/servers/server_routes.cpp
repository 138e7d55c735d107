/*
 * Registers the HTTP handlers that create, list, join, rename, recolour, leave and delete servers
 * and read their banners. A request by server id first goes through guard::memberServer, which
 * yields the record for that id and user; handlers then check further rights, change the record in
 * place and build the JSON reply from it. Refusals take two forms: a returned ServiceReply
 * message, or a ServiceError thrown by the body helpers, which ends the handler before it has
 * changed anything. The handlers share one ServiceContext, so a change made by one is what the
 * next one reads.
 */
#include "servers/server_routes.h"

#include "http/router.h"
#include "media/media_json.h"
#include "servers/guard.h"
#include "servers/server_json.h"
#include "service_context.h"

#include <QRegularExpression>

using server_json::text;

namespace {

// Turns a missing or unparsable JSON object into a thrown 400, so callers can use the result
// without a check. The body is returned by value because the optional that holds it ends with this
// function.
Json requireBody(const ServiceRequest &request)
{
    const auto body = request.jsonBody();
    if (!body)
        throw ServiceError{400, QStringLiteral("Request body must be a JSON object.")};
    return *body;
}

// Both limits are inclusive: 4 and 48 pass, 3 and 49 are refused. QString::size() counts UTF-16
// units, so a character outside the basic plane, such as most emoji, counts as two. Create and
// rename share this function and so keep the same rule.
QString validServerName(const Json &body)
{
    const QString name = body_read::requiredText(body, "server_name");
    if (name.size() < 4 || name.size() > 48)
        throw ServiceError{400, QStringLiteral("Server name must be between 4 and 48 characters.")};
    return name;
}

// Drops the stored files of a server together with their records. The server record itself stays,
// so the delete handler has to remove it separately.
void removeServerMedia(ServiceContext &context, const QString &serverId)
{
    for (const MediaRecord *media : context.media.allForServer(serverId)) {
        context.blobs.remove(media->s3Key);
        if (media->thumbnailS3Key)
            context.blobs.remove(*media->thumbnailS3Key);
        // The record goes last because the blob keys above are read from it; removed first, it
        // would leave files that nothing names any more.
        context.media.remove(media->id);
    }
}

} // namespace

void addServerRoutes(Router &router, ServiceContext &context)
{
    // The handlers capture a reference, not a copy, so the context must outlive the router that
    // keeps them.
    ServiceContext &ctx = context;

    router.add("GET", QStringLiteral("/secure/servers"), [&ctx](const ServiceRequest &request, const QStringList &) {
        // Starting from an explicit array makes a user without servers get [] and not null. The
        // order is that of forMember, oldest server first.
        Json data = Json::array();
        for (const ServerRecord *server : ctx.servers.forMember(request.userId))
            data.push_back(server_json::server(ctx, *server));
        return ServiceReply::json(200, Json{{"message", "Servers retrieved successfully."}, {"data", data}});
    });

    router.add("POST", QStringLiteral("/secure/servers"), [&ctx](const ServiceRequest &request, const QStringList &) {
        const QString name = validServerName(requireBody(request));
        // The store also makes the caller the first member and admin, so the new server passes the
        // membership guard straight away.
        const ServerRecord &server = ctx.servers.create(name, request.userId);
        return ServiceReply::json(201, Json{{"message", "Server created successfully."}, {"server_id", text(server.id)}});
    });

    // The one route with a parameter that doesn't use the membership guard: the caller isn't a
    // member yet, and args[0] is an invite code, not a server id.
    router.add("POST", QStringLiteral("/secure/servers/join/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord *server = ctx.servers.byInviteCode(args[0]);
        if (!server)
            return ServiceReply::message(404, QStringLiteral("Invalid invite code."));
        // The ban is tested before membership, so a banned user gets 403 even if a membership
        // entry still exists. The 409 below keeps a user from being listed twice in members.
        if (server->isBanned(request.userId))
            return ServiceReply::message(403, QStringLiteral("You are banned from this server."));
        if (server->isMember(request.userId))
            return ServiceReply::message(409, QStringLiteral("You are already a member of this server."));
        server->members.append({request.userId, wire_time::now()});
        return ServiceReply::json(200, Json{{"message", "Joined server successfully."},
                                            {"server_id", text(server->id)},
                                            {"user_id", text(request.userId)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        return ServiceReply::json(200, Json{{"message", "Server info retrieved successfully."},
                                            {"server_id", text(server.id)},
                                            {"data", {{"server_name", text(server.name)}, {"accent_colour", text(server.accentColour)}}}});
    });

    router.add("PUT", QStringLiteral("/secure/servers/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        // The name is validated before the assignment happens, so a bad body throws and leaves the
        // old name in place.
        server.name = validServerName(requireBody(request));
        return ServiceReply::json(200, Json{{"message", "Server name updated successfully."},
                                            {"server_id", text(server.id)},
                                            {"server_name", text(server.name)},
                                            {"user_id", text(request.userId)}});
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        // Being an admin isn't enough here: the test is against creatorId, not the admins list.
        if (server.creatorId != request.userId)
            return ServiceReply::message(403, QStringLiteral("Only the creator can delete this server."));
        // The id is copied because `server` refers into the store and dangles once remove() has
        // run, while the reply still needs the id.
        const QString id = server.id;
        removeServerMedia(ctx, id);
        ctx.servers.remove(id);
        return ServiceReply::json(200, Json{{"message", "Server deleted successfully."}, {"server_id", text(id)}});
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/members/me"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        // Refusing the creator keeps creatorId pointing at a user who is still a member, and
        // deletion possible, since that route demands both.
        if (server.creatorId == request.userId)
            return ServiceReply::message(403, QStringLiteral("The creator cannot leave the server. Delete it instead."));
        server.members.removeIf([&](const Membership &m) { return m.userId == request.userId; });
        // Admin rights are kept in a separate list that isAdmin() reads alone. Without this line a
        // former admin who joined again by invite would be an admin at once.
        server.admins.removeAll(request.userId);
        return ServiceReply::json(200, Json{{"message", "You left the server."},
                                            {"server_id", text(server.id)},
                                            {"user_id", text(request.userId)}});
    });

    router.add("PUT", QStringLiteral("/secure/servers/{}/accent"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        // Static, so the pattern is compiled once and shared by later requests. Short forms such
        // as "#fff" don't match.
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        const QString colour = body_read::requiredText(requireBody(request), "accent_colour");
        if (!hex.match(colour).hasMatch())
            return ServiceReply::message(400, QStringLiteral("Accent colour must be \"#\" and six hex digits."));
        // Stored in upper case, like the "#FFFFFF" default: "#a1b2c3" is kept and sent back as
        // "#A1B2C3".
        server.accentColour = colour.toUpper();
        return ServiceReply::json(200, Json{{"message", "Accent colour updated successfully."},
                                            {"server_id", text(server.id)},
                                            {"accent_colour", text(server.accentColour)},
                                            {"user_id", text(request.userId)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/banner"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        // Stays null, still with status 200, when the server has no banner, when the id no longer
        // leads to a media record, or when that record isn't Ready.
        Json banner = nullptr;
        if (server.bannerMediaId) {
            MediaRecord *media = ctx.media.byId(*server.bannerMediaId);
            if (media && media->status == MediaRecord::Status::Ready) {
                banner = media_json::banner(*media);
                // This read changes state: each reply that finds a ready banner uses up one hidden
                // turn, whichever member asks. With a count of 2, the first two replies carry a
                // null thumbnail key (2 to 1, then 1 to 0) and the third carries the real one. The
                // key is overwritten and not erased, so the field is present either way.
                if (media->thumbnailHiddenFor > 0) {
                    --media->thumbnailHiddenFor;
                    banner["thumbnail_s3_key"] = nullptr;
                }
            }
        }
        return ServiceReply::json(200, Json{{"message", "Server banner retrieved successfully."},
                                            {"server_id", text(server.id)},
                                            {"banner", banner}});
    });
}
