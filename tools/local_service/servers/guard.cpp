/*
 * Turns ids from a request into records or throws a ServiceError with the status to send.
 * memberServer comes first, as the other two need the server it returns.
 */
#include "servers/guard.h"

#include "service_context.h"

namespace guard {

ServerRecord &memberServer(ServiceContext &context, const QString &serverId, const QString &userId)
{
    ServerRecord *server = context.servers.byId(serverId);
    if (!server)
        throw ServiceError{404, QStringLiteral("Server not found.")};
    if (!server->isMember(userId))
        throw ServiceError{403, QStringLiteral("You are not a member of this server.")};
    return *server;
}

void requireAdmin(const ServerRecord &server, const QString &userId)
{
    if (!server.isAdmin(userId))
        throw ServiceError{403, QStringLiteral("Only admins can do this.")};
}

MediaRecord &serverMedia(ServiceContext &context, const ServerRecord &server, const QString &mediaId)
{
    MediaRecord *media = context.media.byId(mediaId);
    // An item of another server or one not yet ready gets the same answer as an unknown id.
    if (!media || media->serverId != server.id || media->status != MediaRecord::Status::Ready)
        throw ServiceError{404, QStringLiteral("Media not found.")};
    return *media;
}

} // namespace guard
