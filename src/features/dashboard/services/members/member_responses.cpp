/*
 * Turns the JSON replies about invite codes, bans and member actions into structs. Nested records
 * are read by their own fromJson, so a bans reply passes from response to data, to each banned
 * user and to that user's info. Some values are read only to check them and are not stored. The
 * member actions share one template, since the message is all they keep.
 */
#include "features/dashboard/services/members/member_responses.h"

InviteCodeUser InviteCodeUser::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    InviteCodeUser user;
    user.username = r.requiredText("username");
    user.identifier = r.requiredText("identifier");
    // The date is checked as required, but no field keeps it.
    r.requiredDateTime("creation_date");
    return user;
}

InviteCodeData InviteCodeData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    InviteCodeData data;
    data.inviteCode = r.requiredText("invite_code");
    // Both regeneration fields may be absent, each independently of the other, so a caller has to
    // test them separately.
    data.lastRegeneratedAt = r.optionalDateTime("last_regenerated_at");
    data.lastRegeneratedBy = r.optionalRecord<InviteCodeUser>("last_regenerated_by");
    return data;
}

GetInviteCodeResponse GetInviteCodeResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetInviteCodeResponse response;
    // The data record is optional although the two texts below are required, so a parsed reply can
    // still have no invite code.
    response.data = r.optionalRecord<InviteCodeData>("data");
    r.requiredText("message");
    r.requiredText("server_id");
    return response;
}

UpdateInviteCodeResponse UpdateInviteCodeResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    UpdateInviteCodeResponse response;
    response.message = r.requiredText("message");
    response.data = r.optionalRecord<InviteCodeData>("data");
    r.requiredText("server_id");
    r.optionalText("user_id");
    return response;
}

BannedUserInfo BannedUserInfo::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    BannedUserInfo info;
    info.username = r.requiredText("username");
    info.identifier = r.requiredText("identifier");
    r.requiredDateTime("creation_date");
    info.profilePictureThumbnailS3Key = r.optionalText("profile_picture_thumbnail_s3_key");
    return info;
}

BannedUser BannedUser::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    BannedUser user;
    user.userId = r.requiredText("user_id");
    user.issueDate = r.requiredDateTime("issue_date");
    user.userInfo = r.requiredRecord<BannedUserInfo>("user_info");
    return user;
}

GetServerBansData GetServerBansData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerBansData data;
    // The count comes from the reply and not from the list's size, so the two are not guaranteed
    // to agree. It falls back to 0 when the key is missing.
    data.bannedUsers = r.recordList<BannedUser>("banned_users");
    data.count = r.integer("count", 0);
    return data;
}

GetServerBansResponse GetServerBansResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerBansResponse response;
    response.data = r.optionalRecord<GetServerBansData>("data");
    r.requiredText("message");
    r.validateOptionalTexts({"server_id", "user_id"});
    return response;
}

namespace {
// Works for a Response that can be default-constructed and has a message field that takes the
// text. The message is required; the keys in validated are optional, checked and then dropped. The
// braced list of the caller lives until this call returns, which is enough because it is not
// stored.
template <typename Response> Response memberAction(const JsonObject &json, std::initializer_list<std::string_view> validated)
{
    const RecordReader r(json);
    Response response;
    response.message = r.requiredText("message");
    r.validateOptionalTexts(validated);
    return response;
}
} // namespace

PromoteMemberResponse PromoteMemberResponse::fromJson(const JsonObject &json)
{
    // The template argument is given explicitly because Response appears only as the return type
    // and cannot be deduced.
    return memberAction<PromoteMemberResponse>(json, {"requested_by", "requested_for", "server_id", "user_id"});
}

DemoteAdminResponse DemoteAdminResponse::fromJson(const JsonObject &json)
{
    return memberAction<DemoteAdminResponse>(json, {"requested_by", "requested_for", "server_id", "user_id"});
}

KickMemberResponse KickMemberResponse::fromJson(const JsonObject &json)
{
    return memberAction<KickMemberResponse>(json, {"requested_by", "requested_for", "server_id", "user_id"});
}

BanMemberResponse BanMemberResponse::fromJson(const JsonObject &json)
{
    return memberAction<BanMemberResponse>(json, {"requested_by", "requested_for", "server_id", "user_id"});
}

UnbanMemberResponse UnbanMemberResponse::fromJson(const JsonObject &json)
{
    // The list has no "user_id" here, unlike those of the four other actions, so that key is not
    // checked in this reply.
    return memberAction<UnbanMemberResponse>(json, {"requested_by", "requested_for", "server_id"});
}
