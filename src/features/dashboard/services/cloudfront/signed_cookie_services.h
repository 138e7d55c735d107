/*
 * Endpoints for the signed cookies of one server's media and of the shared assets; callers await
 * the returned task for the reply, whose parsed body holds the expiry.
 */
#pragma once

#include "features/dashboard/services/cloudfront/signed_cookie_responses.h"
#include "shared/services/api_endpoint.h"

class GetCloudfrontSignedCookieService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetCloudfrontSignedCookieResponse>> request(const QString &serverId) const;
};

class GetAssetsCloudfrontSignedCookieService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetAssetsCloudfrontSignedCookieResponse>> request() const;
};
