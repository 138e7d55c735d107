#pragma once

#include <QString>

struct MediaRecord;
struct ServerRecord;
struct ServiceContext;

// Look-ups that end a request with the right status: 404 for what does not exist, 403 for
// what the user may not touch.
namespace guard {

ServerRecord &memberServer(ServiceContext &context, const QString &serverId, const QString &userId);
void requireAdmin(const ServerRecord &server, const QString &userId);
// A ready item of this server.
MediaRecord &serverMedia(ServiceContext &context, const ServerRecord &server, const QString &mediaId);

} // namespace guard
