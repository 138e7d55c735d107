/*
 * Declares one small service per account request, each with its own ApiRequestService.
 */
#pragma once

#include "features/auth/services/account_responses.h"
#include "shared/services/api_request_service.h"

class LogInService
{
public:
    /* The texts are taken by value so that the coroutine owns them while suspended; a reference
       could outlive the caller's string. */
    QCoro::Task<ApiResponse<LogInResponse>> logIn(QString email, QString password);

private:
    ApiRequestService m_api;
};

class RegisterService
{
public:
    QCoro::Task<ApiResponse<RegisterResponse>> registerAccount(QString email, QString password, QString username);

private:
    ApiRequestService m_api;
};

class ForgotPasswordService
{
public:
    QCoro::Task<ApiResponse<ForgotPasswordResponse>> forgotPassword(QString email);

private:
    ApiRequestService m_api;
};
