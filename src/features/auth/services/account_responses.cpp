/*
 * Builds the typed account answers from JSON objects, reading each field through RecordReader.
 */
#include "features/auth/services/account_responses.h"

#include "shared/services/json/record_reader.h"

LogInData LogInData::fromJson(const JsonObject &json) { return {RecordReader(json).requiredText("access_token")}; }

LogInResponse LogInResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // The value is dropped because LogInResponse has no field for it; the call only applies the
    // reader's requirement that a message is there.
    r.requiredText("message");
    return {r.optionalRecord<LogInData>("data")};
}

RegisterResponse RegisterResponse::fromJson(const JsonObject &json) { return {RecordReader(json).requiredText("message")}; }

ForgotPasswordResponse ForgotPasswordResponse::fromJson(const JsonObject &json)
{
    return {RecordReader(json).requiredText("message")};
}
