/*
 * Declares the parsed form of each media reply, built by its static fromJson. The two like replies
 * have no fields, so a value of those types says only that the reply was parsed.
 */
#pragma once

#include <QString>
#include <optional>

#include "features/dashboard/services/media/server_media_item.h"

struct GetSingleServerMediaResponse
{
    // Empty when the reply has no media record.
    std::optional<ServerMediaItem> media;
    static GetSingleServerMediaResponse fromJson(const JsonObject &json);
};

struct AddServerMediaLikeResponse
{
    static AddServerMediaLikeResponse fromJson(const JsonObject &json);
};

struct RemoveServerMediaLikeResponse
{
    static RemoveServerMediaLikeResponse fromJson(const JsonObject &json);
};

struct RecordServerMediaViewResponse
{
    std::optional<bool> counted; // whether the server counted this view
    static RecordServerMediaViewResponse fromJson(const JsonObject &json);
};

struct DeleteServerMediaResponse
{
    QString message;
    static DeleteServerMediaResponse fromJson(const JsonObject &json);
};
