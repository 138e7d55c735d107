/*
 * Declares one endpoint class per server operation, all of one shape: inherited ApiEndpoint
 * constructors and a const request() whose task yields the parsed reply. The classes add no
 * members, so everything specific to a call is in its arguments. request() is a plain function
 * that returns a helper's task, so path and body are built when it is called, not when the task is
 * awaited.
 */
#pragma once

#include "features/dashboard/services/servers/server_responses.h"
#include "shared/services/api_endpoint.h"

class GetServersService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServersResponse>> request() const;
};

class CreateServerService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<CreateServerResponse>> request(const QString &serverName) const;
};

class GetServerInfoService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerInfoResponse>> request(const QString &serverId) const;
};

class UpdateServerNameService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<UpdateServerNameResponse>> request(const QString &serverId, const QString &newName) const;
};

class DeleteServerService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<DeleteServerResponse>> request(const QString &serverId) const;
};

class JoinServerService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* Takes the invite code, not a server id; the two are both QString, so the compiler will not
       catch a mix-up. */
    QCoro::Task<ApiResponse<JoinServerResponse>> request(const QString &inviteCode) const;
};

class LeaveServerService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<LeaveServerResponse>> request(const QString &serverId) const;
};

class UpdateServerAccentColourService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* The colour comes before the server id, whereas UpdateServerNameService takes the id first.
       Swapped arguments would compile. */
    QCoro::Task<ApiResponse<UpdateServerAccentColourResponse>> request(const QString &accentColour,
                                                                       const QString &serverId) const;
};

class GetServerBannerService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerBannerResponse>> request(const QString &serverId) const;
};
