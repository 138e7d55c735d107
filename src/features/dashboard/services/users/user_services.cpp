/*
 * Reads and updates the signed-in user through one path, with GET and PATCH.
 */
#include "features/dashboard/services/users/user_services.h"

QCoro::Task<ApiResponse<GetUserInfoResponse>> GetUserInfoService::request() const
{
    return get<GetUserInfoResponse>(QStringLiteral("/secure/users/me"));
}

QCoro::Task<ApiResponse<UpdateUserInfoResponse>> UpdateUserInfoService::request(const std::optional<QString> &identifier,
                                                                               const std::optional<QString> &username) const
{
    // The body names the username first, whatever the argument order.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // Unset values are left out, so the PATCH names only what should change. With neither set the
    // body is {}, because it starts as an object and not as null.
    if (username)
        body["username"] = username->toStdString();
    if (identifier)
        body["identifier"] = identifier->toStdString();
    return patch<UpdateUserInfoResponse>(QStringLiteral("/secure/users/me"), std::move(body));
}
