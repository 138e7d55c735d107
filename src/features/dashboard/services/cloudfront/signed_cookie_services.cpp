/*
 * Each request passes one path to the endpoint's get, which names the response type to parse: one
 * path is built from the server id, the other is fixed.
 */
#include "features/dashboard/services/cloudfront/signed_cookie_services.h"

QCoro::Task<ApiResponse<GetCloudfrontSignedCookieResponse>>
GetCloudfrontSignedCookieService::request(const QString &serverId) const
{
    return get<GetCloudfrontSignedCookieResponse>(serverPath(serverId) + QStringLiteral("/cloudfront-signed-cookie"));
}

QCoro::Task<ApiResponse<GetAssetsCloudfrontSignedCookieResponse>> GetAssetsCloudfrontSignedCookieService::request() const
{
    return get<GetAssetsCloudfrontSignedCookieResponse>(QStringLiteral("/secure/assets/cloudfront-signed-cookie"));
}
