#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_node.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

int CommentNode::totalResponseCount() const
{
    int count = int(replies.size());
    for (const CommentNode &reply : replies)
        count += reply.totalResponseCount();
    return count;
}

namespace {

// Not deleted and not only white space; looks at the text without copying it.
bool isShowable(const ServerMediaCommentItem &comment)
{
    if (comment.isDeleted)
        return false;
    return std::any_of(comment.content.cbegin(), comment.content.cend(), [](QChar c) { return !c.isSpace(); });
}

enum class Visibility : quint8 { Unknown, Walking, Visible, Hidden };

// Index of the comment's parent, or -1 when it has none that is in the list.
int parentIndex(const ServerMediaCommentItem &comment, const QHash<QString, int> &index)
{
    if (!comment.parent || comment.parent->isEmpty())
        return -1;
    return index.value(*comment.parent, -1);
}

// Marks each kept comment visible when it and every ancestor are intact. Each walk goes up
// until it meets a comment already decided, the top, or one it is walking through (a cycle:
// the walk ends there as at the top), then settles the whole path on the way back.
void decideVisibility(const QList<ServerMediaCommentItem> &comments, const std::vector<int> &parents,
                      std::vector<Visibility> &visibility)
{
    std::vector<int> path;
    for (int start = 0; start < int(comments.size()); ++start) {
        if (visibility[start] != Visibility::Unknown)
            continue;
        path.clear();
        int at = start;
        bool aboveVisible = true;
        while (at >= 0) {
            if (visibility[at] == Visibility::Visible || visibility[at] == Visibility::Hidden) {
                aboveVisible = visibility[at] == Visibility::Visible;
                break;
            }
            if (visibility[at] == Visibility::Walking)
                break;
            visibility[at] = Visibility::Walking;
            path.push_back(at);
            at = parents[at];
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            aboveVisible = aboveVisible && isShowable(comments[*it]);
            visibility[*it] = aboveVisible ? Visibility::Visible : Visibility::Hidden;
        }
    }
}

} // namespace

QList<int> CommentNode::collectAllDescendants(int root, const QList<QList<int>> &children)
{
    QList<int> collected;
    // Holds only what this walk met, so a walk costs what it collects.
    QSet<int> met{root};
    // Pending children, pushed in reverse so the first child comes off first.
    std::vector<int> stack(children[root].rbegin(), children[root].rend());
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        if (met.contains(at))
            continue;
        met.insert(at);
        collected.append(at);
        const QList<int> &below = children[at];
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            stack.push_back(*it);
    }
    return collected;
}

QList<CommentNode> CommentNode::buildTree(const QList<ServerMediaCommentItem> &comments, const MemberLookup &getMember,
                                          bool showDeleted)
{
    const int count = int(comments.size());
    if (count == 0)
        return {};

    QHash<QString, int> index;
    index.reserve(count);
    for (int i = 0; i < count; ++i)
        index.insert(comments[i].id, i);

    std::vector<int> parents(count);
    for (int i = 0; i < count; ++i)
        parents[i] = parentIndex(comments[i], index);

    // Only the last record of an id takes part; the others are treated as already decided.
    std::vector<Visibility> visibility(count, Visibility::Unknown);
    for (int i = 0; i < count; ++i) {
        if (index.value(comments[i].id) != i)
            visibility[i] = Visibility::Hidden;
    }
    if (showDeleted) {
        for (Visibility &v : visibility) {
            if (v == Visibility::Unknown)
                v = Visibility::Visible;
        }
    } else {
        decideVisibility(comments, parents, visibility);
    }

    QList<QList<int>> children(count);
    QList<int> topLevel;
    for (int i = 0; i < count; ++i) {
        if (visibility[i] != Visibility::Visible)
            continue;
        if (parents[i] >= 0)
            children[parents[i]].append(i);
        else
            topLevel.append(i);
    }
    if (topLevel.isEmpty())
        return {};

    const auto time = [&comments](int i) { return comments[i].creationDate.microsecondsSinceEpoch(); };
    const auto oldestFirst = [&time](int a, int b) { return time(a) < time(b); };
    for (QList<int> &below : children) {
        if (below.size() > 1)
            std::stable_sort(below.begin(), below.end(), oldestFirst);
    }
    std::stable_sort(topLevel.begin(), topLevel.end(), [&time](int a, int b) { return time(a) > time(b); });

    // Nodes are made in place: a node is a large value, and moving it into a list costs more
    // than the walk that found it.
    const auto fill = [&comments, &getMember](CommentNode &made, int i) {
        made.comment = comments[i];
        made.member = getMember(comments[i].createdBy);
    };

    QList<CommentNode> result(topLevel.size());
    for (qsizetype t = 0; t < topLevel.size(); ++t) {
        CommentNode &first = result[t];
        fill(first, topLevel[t]);
        const QList<int> &second = children[topLevel[t]];
        first.replies.resize(second.size());
        for (qsizetype r = 0; r < second.size(); ++r) {
            CommentNode &middle = first.replies[r];
            fill(middle, second[r]);
            // Pre-order over children in their sorted order, then by time; the stable sort
            // keeps the pre-order among equal times.
            QList<int> below = collectAllDescendants(second[r], children);
            std::stable_sort(below.begin(), below.end(), oldestFirst);
            middle.replies.resize(below.size());
            for (qsizetype d = 0; d < below.size(); ++d)
                fill(middle.replies[d], below[d]);
        }
    }
    return result;
}
