/*
 * Answers, from values passed in, whether a comment counts as deleted, what the viewer may do with
 * it, what its menu holds and how much text it may have. The functions keep no state. The menu and
 * collapse functions take plain flags, so the caller works those out first and passes them in.
 */
#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_rules.h"

namespace comment_rules {

bool isDeleted(const ServerMediaCommentItem &comment)
{
    return comment.isDeleted || comment.content.trimmed().isEmpty();
}

QString deletedMessage(const ServerMediaCommentItem &comment, const QString &mediaOwnerId)
{
    // The commenter is tested before the owner, so somebody who deletes a comment on their own
    // media reads as the commenter.
    if (!comment.deletedBy || comment.deletedBy->isEmpty())
        return QStringLiteral("Deleted");
    if (*comment.deletedBy == comment.createdBy)
        return QStringLiteral("Deleted by commenter");
    if (*comment.deletedBy == mediaOwnerId)
        return QStringLiteral("Deleted by media owner");
    return QStringLiteral("Deleted by server admin");
}

namespace {
bool isAuthor(const ServerMediaCommentItem &comment, const Viewer &viewer)
{
    // With nobody signed in this is false, whatever the comment's author field holds.
    return viewer.currentUserId && *viewer.currentUserId == comment.createdBy;
}
} // namespace

bool canEdit(const ServerMediaCommentItem &comment, const Viewer &viewer)
{
    return isAuthor(comment, viewer);
}

bool canDelete(const ServerMediaCommentItem &comment, const Viewer &viewer)
{
    const bool ownsMedia = viewer.currentUserId && *viewer.currentUserId == viewer.mediaOwnerId;
    return isAuthor(comment, viewer) || ownsMedia || viewer.isCurrentUserAdmin;
}

bool isCollapsed(bool expanded, bool collapsed, int totalResponseCount)
{
    // When both flags are set, expanded wins. With neither, 3 responses stay open and 4 collapse.
    if (expanded)
        return false;
    if (collapsed)
        return true;
    return totalResponseCount > 3;
}

QStringList menuEntries(bool includeReply, bool hasReplies, bool canEdit, bool canDelete, bool isDeleted)
{
    QStringList entries;
    if (includeReply)
        entries.append(QStringLiteral("reply"));
    if (hasReplies)
        entries.append(QStringLiteral("collapse"));
    if (canEdit && !isDeleted)
        entries.append(QStringLiteral("edit"));
    if (!isDeleted)
        entries.append(QStringLiteral("copy"));
    if (canDelete && !isDeleted)
        entries.append(QStringLiteral("delete"));
    return entries;
}

QString capped(const QString &text)
{
    // A text has at least as many UTF-16 units as code points, so this short cut cannot let a
    // longer one through.
    if (text.size() <= maxCommentLength)
        return text;
    qsizetype units = 0;
    int points = 0;
    // 3000 emoji of two units each get past the short cut with 6000 units, yet are kept whole. A
    // lone surrogate counts as one point.
    while (units < text.size() && points < maxCommentLength) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
        ++points;
    }
    return text.left(units);
}

} // namespace comment_rules
