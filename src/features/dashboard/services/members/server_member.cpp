/*
 * Reads the member list reply from the outside in: the response holds optional data, the data
 * holds the list, and each entry becomes a ServerMember.
 */
#include "features/dashboard/services/members/server_member.h"

ServerMember ServerMember::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    ServerMember member;
    member.memberId = r.requiredText("member_id");
    member.username = r.requiredText("username");
    member.identifier = r.requiredText("identifier");
    member.profilePictureThumbnailS3Key = r.optionalText("profile_picture_thumbnail_s3_key");
    member.isAdmin = r.requiredBool("is_admin");
    member.joinDate = r.requiredDateTime("join_date");
    // This date and the three upload counts are required in the reply but have no field, so they
    // are only checked.
    r.requiredDateTime("creation_date");
    r.requiredInteger("videos_uploaded");
    r.requiredInteger("images_uploaded");
    r.requiredInteger("audio_uploaded");
    return member;
}

GetServerMembersData GetServerMembersData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerMembersData data;
    data.members = r.requiredRecordList<ServerMember>("members");
    // Taken from the reply as stated and not compared with the length of the list.
    data.count = r.requiredInteger("count");
    return data;
}

GetServerMembersResponse GetServerMembersResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerMembersResponse response;
    response.data = r.optionalRecord<GetServerMembersData>("data");
    r.requiredText("message");
    return response;
}
