/*
 * Declares the parsed replies for invite codes, bans and member actions, each built by its static
 * fromJson. The response structs for invite codes and bans wrap an optional data record, which
 * must be tested before use. The action replies hold only a message.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

struct InviteCodeUser
{
    QString username;
    QString identifier;
    static InviteCodeUser fromJson(const JsonObject &json);
};

struct InviteCodeData
{
    QString inviteCode;
    // Empty when the reply names no last regeneration.
    std::optional<DateTime> lastRegeneratedAt;
    std::optional<InviteCodeUser> lastRegeneratedBy;
    static InviteCodeData fromJson(const JsonObject &json);
};

struct GetInviteCodeResponse
{
    std::optional<InviteCodeData> data;
    static GetInviteCodeResponse fromJson(const JsonObject &json);
};

struct UpdateInviteCodeResponse
{
    QString message;
    std::optional<InviteCodeData> data;
    static UpdateInviteCodeResponse fromJson(const JsonObject &json);
};

struct BannedUserInfo
{
    QString username;
    QString identifier;
    // Empty when the banned user's record has no thumbnail key.
    std::optional<QString> profilePictureThumbnailS3Key;
    static BannedUserInfo fromJson(const JsonObject &json);
};

struct BannedUser
{
    QString userId;
    DateTime issueDate; // when the ban was issued
    BannedUserInfo userInfo;
    static BannedUser fromJson(const JsonObject &json);
};

struct GetServerBansData
{
    QList<BannedUser> bannedUsers;
    // The number stated by the reply, 0 if it states none; use bannedUsers.size() for the entries
    // actually held.
    qint64 count = 0;
    static GetServerBansData fromJson(const JsonObject &json);
};

struct GetServerBansResponse
{
    std::optional<GetServerBansData> data;
    static GetServerBansResponse fromJson(const JsonObject &json);
};

// Replies of the member actions: the service's message.
struct PromoteMemberResponse
{
    QString message;
    static PromoteMemberResponse fromJson(const JsonObject &json);
};

// The action replies have the same shape but are separate types, so one cannot be passed in place
// of another. Each needs a field named message, because the shared parsing template assigns to it.
struct DemoteAdminResponse
{
    QString message;
    static DemoteAdminResponse fromJson(const JsonObject &json);
};

struct KickMemberResponse
{
    QString message;
    static KickMemberResponse fromJson(const JsonObject &json);
};

struct BanMemberResponse
{
    QString message;
    static BanMemberResponse fromJson(const JsonObject &json);
};

struct UnbanMemberResponse
{
    QString message;
    static UnbanMemberResponse fromJson(const JsonObject &json);
};
