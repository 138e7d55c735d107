/*
 * Both requests build a path below the server's own and name the response type to parse. The media
 * context goes through segmentOf before it joins the query, so that it is not inserted raw.
 */
#include "features/dashboard/services/dashboard/dashboard_services.h"

QCoro::Task<ApiResponse<GetServerDashboardResponse>> GetServerDashboardService::request(const QString &serverId,
                                                                                       const QString &mediaContext) const
{
    return get<GetServerDashboardResponse>(serverPath(serverId) + QStringLiteral("/dashboard?tab=") + segmentOf(mediaContext));
}

QCoro::Task<ApiResponse<GetServerStorageResponse>> GetServerStorageService::request(const QString &serverId) const
{
    return get<GetServerStorageResponse>(serverPath(serverId) + QStringLiteral("/storage"));
}
