/*
 * Defines the typed answers of the log-in, registration and password-reset requests, each built by
 * its own fromJson.
 */
#pragma once

#include <QString>
#include <optional>

#include "shared/services/json/json_value.h"

struct LogInData
{
    QString accessToken;
    static LogInData fromJson(const JsonObject &json);
};

struct LogInResponse
{
    /* May be empty even in a parsed answer; LogInScreenState treats that as an error. */
    std::optional<LogInData> data;
    static LogInResponse fromJson(const JsonObject &json);
};

struct RegisterResponse
{
    QString message;
    static RegisterResponse fromJson(const JsonObject &json);
};

struct ForgotPasswordResponse
{
    QString message;
    static ForgotPasswordResponse fromJson(const JsonObject &json);
};
