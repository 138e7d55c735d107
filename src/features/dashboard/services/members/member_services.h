/*
 * Declares one class per member request, each an ApiEndpoint with inherited constructors and a
 * const request method that returns a QCoro task. The classes hold no data of their own, so the
 * ids are passed with each call. Requests about the whole server take just its id, while those
 * about one person take two ids whose order differs between classes.
 */
#pragma once

#include "features/dashboard/services/members/member_responses.h"
#include "features/dashboard/services/members/server_member.h"
#include "shared/services/api_endpoint.h"

class GetServerMembersService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerMembersResponse>> request(const QString &serverId) const;
};

class GetInviteCodeService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetInviteCodeResponse>> request(const QString &serverId) const;
};

class UpdateInviteCodeService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<UpdateInviteCodeResponse>> request(const QString &serverId) const;
};

class GetServerBansService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerBansResponse>> request(const QString &serverId) const;
};

class PromoteMemberService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* The member id comes first here, as in the demote and kick requests. */
    QCoro::Task<ApiResponse<PromoteMemberResponse>> request(const QString &memberId, const QString &serverId) const;
};

class DemoteAdminService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<DemoteAdminResponse>> request(const QString &memberId, const QString &serverId) const;
};

class KickMemberService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<KickMemberResponse>> request(const QString &memberId, const QString &serverId) const;
};

class BanMemberService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* The server id comes first here and in the unban request, the reverse of promote, demote and
       kick. Both ids are QString, so the compiler will not notice a swap. */
    QCoro::Task<ApiResponse<BanMemberResponse>> request(const QString &serverId, const QString &userId) const;
};

class UnbanMemberService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<UnbanMemberResponse>> request(const QString &serverId, const QString &userId) const;
};
