#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/services/comments/server_media_comment_item.h"

// What a comment's row shows and allows, worked out from the comment and the viewer alone.
namespace comment_rules {

// Deleted-looking: flagged deleted, or nothing but white space.
bool isDeleted(const ServerMediaCommentItem &comment);

// The note shown in place of a deleted comment's text.
QString deletedMessage(const ServerMediaCommentItem &comment, const QString &mediaOwnerId);

struct Viewer
{
    std::optional<QString> currentUserId;
    QString mediaOwnerId;
    bool isCurrentUserAdmin = false;
};

bool canEdit(const ServerMediaCommentItem &comment, const Viewer &viewer);
bool canDelete(const ServerMediaCommentItem &comment, const Viewer &viewer);

// Replies start collapsed from four on, unless the user chose otherwise for this comment.
bool isCollapsed(bool expanded, bool collapsed, int totalResponseCount);

// The options menu's entries, in order: "reply", "collapse" (read "Expand" or "Collapse"),
// "edit", "copy", "delete". A deleted comment offers only replying and collapsing.
QStringList menuEntries(bool includeReply, bool hasReplies, bool canEdit, bool canDelete, bool isDeleted);

// The longest comment a field takes, in code points.
inline constexpr int maxCommentLength = 3000;

// `text` cut to `maxCommentLength` code points, never inside a surrogate pair.
QString capped(const QString &text);

} // namespace comment_rules
