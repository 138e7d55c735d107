/*
 * Sends the three account requests as JSON posts. Each method builds its body, names its path and
 * passes the matching fromJson to the API service, then returns the typed answer to the page state
 * that awaits it.
 */
#include "features/auth/services/account_services.h"

QCoro::Task<ApiResponse<LogInResponse>> LogInService::logIn(QString email, QString password)
{
    // toStdString gives UTF-8, the encoding nlohmann::json expects of its strings. The list of
    // pairs that each begin with a string becomes a JSON object, and ordered_json keeps the keys
    // in the order written.
    nlohmann::ordered_json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    co_return co_await m_api.post<LogInResponse>(QStringLiteral("/user/log-in"), &LogInResponse::fromJson,
                                                 std::move(body));
}

QCoro::Task<ApiResponse<RegisterResponse>> RegisterService::registerAccount(QString email, QString password,
                                                                           QString username)
{
    nlohmann::ordered_json body{
        {"email", email.toStdString()}, {"username", username.toStdString()}, {"password", password.toStdString()}};
    co_return co_await m_api.post<RegisterResponse>(QStringLiteral("/user/register"), &RegisterResponse::fromJson,
                                                    std::move(body));
}

QCoro::Task<ApiResponse<ForgotPasswordResponse>> ForgotPasswordService::forgotPassword(QString email)
{
    // The stage goes out as a JSON number, not as text.
    nlohmann::ordered_json body{{"email", email.toStdString()}, {"stage", 1}};
    co_return co_await m_api.post<ForgotPasswordResponse>(QStringLiteral("/user/forgot-password"),
                                                          &ForgotPasswordResponse::fromJson, std::move(body));
}
