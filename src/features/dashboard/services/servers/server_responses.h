/*
 * Result types of the server endpoints, each built by its own static fromJson. Members are
 * std::optional where the reply may leave the value out; a type without members tells the caller
 * only that the reply passed its checks. Server info and banner come in two layers, a response
 * holding an optional record that has a parser of its own.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/dashboard/models/media_ids.h"
#include "features/dashboard/services/servers/server.h"

struct GetServersResponse
{
    // nullopt means that the reply had no list, which is not the same as an empty list.
    std::optional<QList<Server>> data;
    // The media ids of every server and tab; none when any server lacks its "media_ids".
    std::optional<ServerMediaIds> mediaIds;

    static GetServersResponse fromJson(const JsonObject &json);
    // Takes an optional so that the result of a key lookup can be passed straight in, found or
    // not.
    static std::optional<ServerMediaIds> parseMediaIds(const std::optional<JsonValue> &data);
};

struct ServerInfoData
{
    QString serverName;
    QString accentColour;
    static ServerInfoData fromJson(const JsonObject &json);
};

struct GetServerInfoResponse
{
    std::optional<ServerInfoData> data;
    static GetServerInfoResponse fromJson(const JsonObject &json);
};

struct ServerBannerData
{
    // Falls back to an empty string when the reply has no id, so test it for emptiness.
    QString mediaId;
    std::optional<QString> thumbnailS3Key;
    static ServerBannerData fromJson(const JsonObject &json);
};

struct GetServerBannerResponse
{
    std::optional<ServerBannerData> banner;
    static GetServerBannerResponse fromJson(const JsonObject &json);
};

struct CreateServerResponse
{
    static CreateServerResponse fromJson(const JsonObject &json);
};

struct JoinServerResponse
{
    static JoinServerResponse fromJson(const JsonObject &json);
};

struct LeaveServerResponse
{
    static LeaveServerResponse fromJson(const JsonObject &json);
};

struct DeleteServerResponse
{
    static DeleteServerResponse fromJson(const JsonObject &json);
};

struct UpdateServerNameResponse
{
    static UpdateServerNameResponse fromJson(const JsonObject &json);
};

struct UpdateServerAccentColourResponse
{
    QString message;
    static UpdateServerAccentColourResponse fromJson(const JsonObject &json);
};
