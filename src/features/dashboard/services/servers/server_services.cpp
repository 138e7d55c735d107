/*
 * Maps each server operation to an HTTP verb, a path and, where needed, a small JSON body. The
 * response type given to get, post, put or del selects the reply type the caller receives. Paths
 * for one server start from serverPath(), and several operations share that path and differ only
 * in verb or suffix, so both must be changed with care.
 */
#include "features/dashboard/services/servers/server_services.h"

QCoro::Task<ApiResponse<GetServersResponse>> GetServersService::request() const
{
    return get<GetServersResponse>(QStringLiteral("/secure/servers"));
}

QCoro::Task<ApiResponse<CreateServerResponse>> CreateServerService::request(const QString &serverName) const
{
    // The nested braces make a JSON object with one key, not an array, because the inner pair
    // starts with a string. toStdString() yields UTF-8, which the JSON library expects.
    return post<CreateServerResponse>(QStringLiteral("/secure/servers"), nlohmann::ordered_json{{"server_name", serverName.toStdString()}});
}

QCoro::Task<ApiResponse<GetServerInfoResponse>> GetServerInfoService::request(const QString &serverId) const
{
    return get<GetServerInfoResponse>(serverPath(serverId));
}

QCoro::Task<ApiResponse<UpdateServerNameResponse>> UpdateServerNameService::request(const QString &serverId,
                                                                                   const QString &newName) const
{
    return put<UpdateServerNameResponse>(serverPath(serverId), nlohmann::ordered_json{{"server_name", newName.toStdString()}});
}

QCoro::Task<ApiResponse<DeleteServerResponse>> DeleteServerService::request(const QString &serverId) const
{
    return del<DeleteServerResponse>(serverPath(serverId));
}

QCoro::Task<ApiResponse<JoinServerResponse>> JoinServerService::request(const QString &inviteCode) const
{
    // The invite code alone picks the server, so no server id or body is sent; it passes through
    // segmentOf() before joining the path.
    return post<JoinServerResponse>(QStringLiteral("/secure/servers/join/") + segmentOf(inviteCode));
}

QCoro::Task<ApiResponse<LeaveServerResponse>> LeaveServerService::request(const QString &serverId) const
{
    // The suffix limits the DELETE to the caller's own membership. Without it this would be the
    // same request as DeleteServerService sends.
    return del<LeaveServerResponse>(serverPath(serverId) + QStringLiteral("/members/me"));
}

QCoro::Task<ApiResponse<UpdateServerAccentColourResponse>>
UpdateServerAccentColourService::request(const QString &accentColour, const QString &serverId) const
{
    // The suffix sets this PUT apart from the rename, which goes to the bare server path.
    return put<UpdateServerAccentColourResponse>(serverPath(serverId) + QStringLiteral("/accent"),
                                                 nlohmann::ordered_json{{"accent_colour", accentColour.toStdString()}});
}

QCoro::Task<ApiResponse<GetServerBannerResponse>> GetServerBannerService::request(const QString &serverId) const
{
    return get<GetServerBannerResponse>(serverPath(serverId) + QStringLiteral("/banner"));
}
