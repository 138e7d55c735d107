#include "features/auth/services/account_responses.h"

namespace {

QString requiredText(const JsonObject &json, std::string_view key)
{
    const auto value = json.value(key);
    const auto text = value ? value->toString() : std::nullopt;
    if (!text)
        throw JsonError(QStringLiteral("\"%1\" must be text").arg(QString::fromUtf8(key.data(), key.size())));
    return *text;
}

} // namespace

LogInData LogInData::fromJson(const JsonObject &json) { return LogInData{requiredText(json, "access_token")}; }

LogInResponse LogInResponse::fromJson(const JsonObject &json)
{
    requiredText(json, "message");
    LogInResponse response;
    const auto data = json.value("data");
    if (!data || data->isNull())
        return response;
    const auto object = data->toObject();
    if (!object)
        throw JsonError(QStringLiteral("\"data\" must be an object"));
    response.data = LogInData::fromJson(*object);
    return response;
}

RegisterResponse RegisterResponse::fromJson(const JsonObject &json) { return {requiredText(json, "message")}; }

ForgotPasswordResponse ForgotPasswordResponse::fromJson(const JsonObject &json)
{
    return {requiredText(json, "message")};
}
