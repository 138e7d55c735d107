/*
 * Sends the requests for a server's members, invite code and bans. Paths start from the server's
 * path and add a collection name, with a user's segment after it when the request concerns one
 * person. The HTTP method then selects the action, so several requests share a path, and each
 * method returns the helper's task directly.
 */
#include "features/dashboard/services/members/member_services.h"

namespace {
// The collection is inserted as Latin-1 text without further encoding, so pass a plain literal
// such as "bans"; only the user id goes through segmentOf. The server id comes first here, the
// reverse of the order in some of the callers below.
QString userPath(const QString &serverId, const char *collection, const QString &userId)
{
    return ApiEndpoint::serverPath(serverId) + u'/' + QLatin1String(collection) + u'/' + ApiEndpoint::segmentOf(userId);
}
} // namespace

QCoro::Task<ApiResponse<GetServerMembersResponse>> GetServerMembersService::request(const QString &serverId) const
{
    return get<GetServerMembersResponse>(serverPath(serverId) + QStringLiteral("/members"));
}

QCoro::Task<ApiResponse<GetInviteCodeResponse>> GetInviteCodeService::request(const QString &serverId) const
{
    return get<GetInviteCodeResponse>(serverPath(serverId) + QStringLiteral("/invite_code"));
}

QCoro::Task<ApiResponse<UpdateInviteCodeResponse>> UpdateInviteCodeService::request(const QString &serverId) const
{
    // Uses the same path as the GET above; PUT makes it an update, and no body is passed.
    return put<UpdateInviteCodeResponse>(serverPath(serverId) + QStringLiteral("/invite_code"));
}

QCoro::Task<ApiResponse<GetServerBansResponse>> GetServerBansService::request(const QString &serverId) const
{
    return get<GetServerBansResponse>(serverPath(serverId) + QStringLiteral("/bans"));
}

QCoro::Task<ApiResponse<PromoteMemberResponse>> PromoteMemberService::request(const QString &memberId,
                                                                             const QString &serverId) const
{
    return post<PromoteMemberResponse>(userPath(serverId, "admins", memberId));
}

QCoro::Task<ApiResponse<DemoteAdminResponse>> DemoteAdminService::request(const QString &memberId,
                                                                         const QString &serverId) const
{
    // Addresses the entry under "admins", the same path that promotion posts to. Kicking uses
    // "members" instead, so the collection name decides which of the two a DELETE performs.
    return del<DemoteAdminResponse>(userPath(serverId, "admins", memberId));
}

QCoro::Task<ApiResponse<KickMemberResponse>> KickMemberService::request(const QString &memberId,
                                                                       const QString &serverId) const
{
    return del<KickMemberResponse>(userPath(serverId, "members", memberId));
}

QCoro::Task<ApiResponse<BanMemberResponse>> BanMemberService::request(const QString &serverId, const QString &userId) const
{
    // Ban and unban share this path, POST to add the entry and DELETE to remove it.
    return post<BanMemberResponse>(userPath(serverId, "bans", userId));
}

QCoro::Task<ApiResponse<UnbanMemberResponse>> UnbanMemberService::request(const QString &serverId,
                                                                         const QString &userId) const
{
    return del<UnbanMemberResponse>(userPath(serverId, "bans", userId));
}
