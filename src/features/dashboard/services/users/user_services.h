/*
 * Endpoint classes for fetching and changing the signed-in user.
 */
#pragma once

#include <optional>

#include "features/dashboard/services/users/user_info.h"
#include "shared/services/api_endpoint.h"

class GetUserInfoService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    QCoro::Task<ApiResponse<GetUserInfoResponse>> request() const;
};

class UpdateUserInfoService : public ApiEndpoint
{
public:
    using ApiEndpoint::ApiEndpoint;
    /* Both arguments have the same type, identifier first, so a swap would compile and exchange
       the two names. */
    QCoro::Task<ApiResponse<UpdateUserInfoResponse>> request(const std::optional<QString> &identifier, const std::optional<QString> &username) const;
};
