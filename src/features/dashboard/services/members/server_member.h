/*
 * Declares a server member and the two wrappers in which the member list arrives.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

// One member of a server.
struct ServerMember
{
    QString memberId;
    QString username;
    QString identifier;
    std::optional<QString> profilePictureThumbnailS3Key;
    bool isAdmin = false;
    DateTime joinDate;

    // Compares all fields, so a changed name or admin flag makes two records of the same member
    // unequal.
    bool operator==(const ServerMember &) const = default;
    static ServerMember fromJson(const JsonObject &json);
};

struct GetServerMembersData
{
    QList<ServerMember> members;
    qint64 count = 0;

    static GetServerMembersData fromJson(const JsonObject &json);
};

struct GetServerMembersResponse
{
    // Empty when the reply carries only its message.
    std::optional<GetServerMembersData> data;
    static GetServerMembersResponse fromJson(const JsonObject &json);
};
