/*
 * Data types for reading and updating the signed-in user. GetUserInfoResponse always holds a full
 * record, while an update returns only texts, not the new user data.
 */
#pragma once

#include <QString>
#include <optional>

#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

// The signed-in user's own record.
struct UserInfo
{
    QString id;
    QString email;
    QString username;
    QString identifier;
    std::optional<QString> profilePictureThumbnailS3Key;
    DateTime creationDate;
    std::optional<DateTime> usernameUpdatedAt;
    std::optional<DateTime> identifierUpdatedAt;
    qint64 videosUploaded = 0;
    qint64 imagesUploaded = 0;
    qint64 audioUploaded = 0;

    // Compares every member, so a changed upload count alone makes two records unequal; members
    // added later are included automatically.
    bool operator==(const UserInfo &) const = default;
    static UserInfo fromJson(const JsonObject &json);
};

struct GetUserInfoResponse
{
    UserInfo data;
    static GetUserInfoResponse fromJson(const JsonObject &json);
};

struct UpdateUserInfoResponse
{
    QString message;
    std::optional<QString> error;
    static UpdateUserInfoResponse fromJson(const JsonObject &json);
};
