/*
 * Builds comments, members and times with fixed values, and turns a comment tree back into a short
 * string that a test can compare in one line.
 */
#pragma once

#include <QStringList>

#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_node.h"

// Small comment lists for the comment tree and list tests.
namespace comment_fixtures {

inline DateTime at(int minute)
{
    // Minutes count from a fixed second, so order is reproducible: minute 1 is 1'800'000'060 s,
    // then scaled to microseconds.
    return *DateTime::fromMicrosecondsSinceEpoch((1'800'000'000LL + minute * 60LL) * 1'000'000LL, true);
}

inline ServerMediaCommentItem comment(const QString &id, const QString &parent, int minute, const QString &content = QStringLiteral("text"),
                                      bool deleted = false, const QString &author = QStringLiteral("author"))
{
    ServerMediaCommentItem made;
    made.id = id;
    made.createdBy = author;
    made.creationDate = at(minute);
    made.content = content;
    // Only a null string means a top-level comment; an empty but non-null one would be stored as a
    // parent id.
    if (!parent.isNull())
        made.parent = parent;
    made.isDeleted = deleted;
    return made;
}

inline ServerMember member(const QString &userId)
{
    return ServerMember{userId, QStringLiteral("name of ") + userId, QStringLiteral("0001"), std::nullopt, false, at(0)};
}

// "A(B(C D)) E": each node's id, its replies in brackets.
inline QString shape(const QList<CommentNode> &nodes)
{
    // Recurses into replies, so siblings are joined by spaces at each depth and an empty list
    // gives an empty string.
    QStringList parts;
    for (const CommentNode &node : nodes)
        parts.append(node.replies.isEmpty() ? node.comment.id : node.comment.id + QLatin1Char('(') + shape(node.replies) + QLatin1Char(')'));
    return parts.join(QLatin1Char(' '));
}

} // namespace comment_fixtures
