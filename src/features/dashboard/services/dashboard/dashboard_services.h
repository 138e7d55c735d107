/*
 * Endpoints for a server's whole dashboard and for its storage alone, so that the storage figures
 * can be refreshed without loading the media and members again.
 */
#pragma once

#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "shared/services/api_endpoint.h"

class GetServerDashboardService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerDashboardResponse>> request(const QString &serverId, const QString &mediaContext) const;
};

class GetServerStorageService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetServerStorageResponse>> request(const QString &serverId) const;
};
