#pragma once

#include <QList>

#include "features/dashboard/widgets/server_content/media/maximized/services/comments/server_media_comment_item.h"

struct GetServerMediaCommentsResponse
{
    QList<ServerMediaCommentItem> comments;
    static GetServerMediaCommentsResponse fromJson(const JsonObject &json);
};

// The create, edit and delete replies hold nothing: the view fetches the list again.
struct CreateServerMediaCommentResponse
{
    static CreateServerMediaCommentResponse fromJson(const JsonObject &json);
};

struct UpdateServerMediaCommentResponse
{
    static UpdateServerMediaCommentResponse fromJson(const JsonObject &json);
};

struct DeleteServerMediaCommentResponse
{
    static DeleteServerMediaCommentResponse fromJson(const JsonObject &json);
};
