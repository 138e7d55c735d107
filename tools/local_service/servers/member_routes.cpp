/*
 * Registers the routes for a server's members, admins, bans, invite code, storage and dashboard.
 * Each handler first calls guard::memberServer, so a caller who is not a member gets no further,
 * and routes that change something then check rank before touching the record. Failed guards throw
 * a ServiceError, while conflicts found by a handler itself come back as a reply. Changes are made
 * directly on the ServerRecord in the context, and replies are built from it afterwards through
 * server_json or actionReply.
 */
#include "servers/member_routes.h"

#include "http/router.h"
#include "media/media_json.h"
#include "servers/guard.h"
#include "servers/server_json.h"
#include "service_context.h"

using server_json::text;

namespace {

Json actionReply(const char *message, const ServerRecord &server, const QString &by, const QString &target)
{
    return Json{{"message", message},
                {"requested_by", text(by)},
                {"requested_for", text(target)},
                {"server_id", text(server.id)}};
}

// Admins act on plain members; only the creator acts on other admins; nobody acts on the creator.
void requireAuthorityOver(const ServerRecord &server, const QString &actor, const QString &target)
{
    // Runs before the tests on the target, so a plain member gets the same refusal whoever the
    // target is.
    guard::requireAdmin(server, actor);
    // Stands ahead of the creator test, so a creator who names themselves gets this message. It
    // also means that admins cannot demote, kick or ban themselves.
    if (target == actor)
        throw ServiceError{403, QStringLiteral("You cannot do this to yourself.")};
    if (target == server.creatorId)
        throw ServiceError{403, QStringLiteral("The server creator cannot be changed.")};
    // The target is known not to be the creator here, so this concerns the other admins. Admin A
    // may kick a plain member, but not admin B.
    if (server.isAdmin(target) && actor != server.creatorId)
        throw ServiceError{403, QStringLiteral("Only the server creator can act on admins.")};
}

void requireMember(const ServerRecord &server, const QString &userId)
{
    if (!server.isMember(userId))
        throw ServiceError{404, QStringLiteral("Member not found.")};
}

// An admin is listed in both members and admins, so both entries have to go; one left in admins
// would keep the rank of somebody who is no longer a member. Does nothing for a user who is in
// neither list.
void removeMember(ServerRecord &server, const QString &userId)
{
    server.members.removeIf([&](const Membership &m) { return m.userId == userId; });
    server.admins.removeAll(userId);
}

} // namespace

void addMemberRoutes(Router &router, ServiceContext &context)
{
    // The handlers hold this reference and run after the function has returned, so the context
    // must outlive the router.
    ServiceContext &ctx = context;

    router.add("GET", QStringLiteral("/secure/servers/{}/members"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        return ServiceReply::json(200, Json{{"message", "Members retrieved successfully."}, {"data", server_json::members(ctx, server)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/storage"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        return ServiceReply::json(200, Json{{"message", "Storage retrieved successfully."},
                                            {"storage_data", server_json::storage(ctx, server)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/dashboard"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        const QString tab = request.query.value(QStringLiteral("tab"));
        // A request without a tab yields an empty string and is refused here as well.
        if (tab != QLatin1String("server-video") && tab != QLatin1String("server-image") && tab != QLatin1String("server-audio"))
            return ServiceReply::message(400, QStringLiteral("Unknown media tab."));
        Json media = Json::array();
        const QList<MediaRecord *> items = ctx.media.forServer(server.id, tab);
        // Walks backwards, so the item that the store lists last comes first in the reply.
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            Json item = media_json::item(**it, false);
            // The key is sent as null instead of being left out. The counter is only read here,
            // not lowered.
            if ((*it)->thumbnailHiddenFor > 0)
                item["thumbnail_s3_key"] = nullptr;
            media.push_back(item);
        }
        // The count can come from the list of items because the loop above skips none of them.
        return ServiceReply::json(200, Json{{"message", "Dashboard retrieved successfully."},
                                            {"banner_url", server_json::bannerUrl(ctx, server)},
                                            {"media_data", {{"media", media}, {"count", qint64(items.size())}, {"media_context", text(tab)}}},
                                            {"members_data", server_json::members(ctx, server)},
                                            {"storage_data", server_json::storage(ctx, server)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/invite_code"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        return ServiceReply::json(200, Json{{"message", "Invite code retrieved successfully."},
                                            {"server_id", text(server.id)},
                                            {"data", server_json::inviteCode(ctx, server)}});
    });

    // Any admin may do this, not just the creator. The checks come before the cooldown, so others
    // learn nothing about when the code was last changed from this route.
    router.add("PUT", QStringLiteral("/secure/servers/{}/invite_code"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        const wire_time::Instant now = wire_time::now();
        // A server whose code was never regenerated has no time stamp and passes at once. With a
        // cooldown of 10 minutes, a change at 12:00 blocks a request at 12:09 and lets one at
        // 12:10 through, as the comparison is strict.
        if (server.inviteRegeneratedAt && now - *server.inviteRegeneratedAt < ctx.inviteCodeCooldown)
            return ServiceReply::message(429, QStringLiteral("The invite code can only be regenerated once every %1 minutes.")
                                                  .arg(std::chrono::duration_cast<std::chrono::minutes>(ctx.inviteCodeCooldown).count()));
        // Code, time and user change together, because the reply reports the three as one event
        // and the time starts the next cooldown. A refused request leaves them as they were.
        server.inviteCode = ctx.servers.freshInviteCode();
        server.inviteRegeneratedAt = now;
        server.inviteRegeneratedBy = request.userId;
        return ServiceReply::json(200, Json{{"message", "Invite code regenerated successfully."},
                                            {"server_id", text(server.id)},
                                            {"user_id", text(request.userId)},
                                            {"data", server_json::inviteCode(ctx, server)}});
    });

    router.add("GET", QStringLiteral("/secure/servers/{}/bans"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        const ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        return ServiceReply::json(200, Json{{"message", "Bans retrieved successfully."},
                                            {"server_id", text(server.id)},
                                            {"data", server_json::bans(ctx, server)}});
    });

    // Any admin may promote, but taking the rank away again needs the creator, so an admin cannot
    // undo their own promotion of somebody else.
    router.add("POST", QStringLiteral("/secure/servers/{}/admins/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        requireMember(server, args[1]);
        // Keeps each user at most once in the list of admins when it is changed here.
        if (server.isAdmin(args[1]))
            return ServiceReply::message(409, QStringLiteral("This member is already an admin."));
        server.admins.append(args[1]);
        return ServiceReply::json(200, actionReply("Member promoted to admin.", server, request.userId, args[1]));
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/admins/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        // The target is looked up before the caller's rank, so naming a non-member gives 404 even
        // to a caller who is no admin.
        requireMember(server, args[1]);
        requireAuthorityOver(server, request.userId, args[1]);
        // A plain member passes the authority check when the caller is an admin, so this case
        // needs its own answer.
        if (!server.isAdmin(args[1]))
            return ServiceReply::message(409, QStringLiteral("This member is not an admin."));
        // Takes away the rank alone; the entry in members and its join date stay.
        server.admins.removeAll(args[1]);
        return ServiceReply::json(200, actionReply("Admin demoted to member.", server, request.userId, args[1]));
    });

    router.add("DELETE", QStringLiteral("/secure/servers/{}/members/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        requireMember(server, args[1]);
        requireAuthorityOver(server, request.userId, args[1]);
        // Leaves no ban behind, unlike the ban route, which also calls this.
        removeMember(server, args[1]);
        return ServiceReply::json(200, actionReply("Member kicked from the server.", server, request.userId, args[1]));
    });

    router.add("POST", QStringLiteral("/secure/servers/{}/bans/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        // The target needs an account but no membership, so a user can be banned before ever
        // joining.
        if (!ctx.accounts.byId(args[1]))
            return ServiceReply::message(404, QStringLiteral("User not found."));
        // Comes before the test for an existing ban, so a caller without the rank is refused
        // without learning whether the user is banned.
        requireAuthorityOver(server, request.userId, args[1]);
        // Keeps one ban per user, with the date of the first.
        if (server.isBanned(args[1]))
            return ServiceReply::message(409, QStringLiteral("This user is already banned."));
        // Clears the admin rank too, so lifting the ban later does not bring it back.
        removeMember(server, args[1]);
        server.bans.append({args[1], wire_time::now()});
        return ServiceReply::json(200, actionReply("Member banned from the server.", server, request.userId, args[1]));
    });

    // Being an admin is enough here, whoever issued the ban: a ban records no issuer.
    router.add("DELETE", QStringLiteral("/secure/servers/{}/bans/{}"), [&ctx](const ServiceRequest &request, const QStringList &args) {
        ServerRecord &server = guard::memberServer(ctx, args[0], request.userId);
        guard::requireAdmin(server, request.userId);
        if (!server.isBanned(args[1]))
            return ServiceReply::message(404, QStringLiteral("This user is not banned."));
        // Lifts the ban only. The user is not put back among the members.
        server.bans.removeIf([&](const Ban &ban) { return ban.userId == args[1]; });
        Json reply = actionReply("User unbanned.", server, request.userId, args[1]);
        return ServiceReply::json(200, reply);
    });
}
