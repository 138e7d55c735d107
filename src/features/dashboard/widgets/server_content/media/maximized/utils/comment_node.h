#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "features/dashboard/services/members/server_member.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/server_media_comment_item.h"

// One comment as the comments page shows it, with its replies in display order. Replies nest
// at most three levels deep: everything below a second-level comment is flattened into its
// replies, oldest first. Nodes are rebuilt on every build and never compared by identity.
struct CommentNode
{
    ServerMediaCommentItem comment;
    ServerMember member;
    QList<CommentNode> replies;

    // Nodes below this one at any depth.
    int totalResponseCount() const;

    using MemberLookup = std::function<ServerMember(const QString &userId)>;

    // The visible top-level comments, newest first. A record whose id comes again later in the
    // list is dropped for the later one; a reply whose parent is not in the list is top level;
    // without `showDeleted` a deleted or blank comment hides itself and everything below it.
    // A parent chain that runs in a circle is not shown. Linear apart from the sorts, and no
    // walk recurses, so a chain of any depth is safe.
    static QList<CommentNode> buildTree(const QList<ServerMediaCommentItem> &comments, const MemberLookup &getMember,
                                        bool showDeleted);

    // The comments below `root` at every depth in pre-order, children in the order of
    // `children`, which maps a comment's index in `comments` to its children's indices. A
    // comment met twice ends that branch.
    static QList<int> collectAllDescendants(int root, const QList<QList<int>> &children);
};
