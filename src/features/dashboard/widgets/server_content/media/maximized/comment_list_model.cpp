/*
 * Keeps a comment tree as nested list models, one per level, and passes the items' requests on to
 * callbacks. New inputs or callbacks on the root rebuild the node tree; each level is then turned
 * into rows, merged into the rows already there, and followed by its child models. Inputs,
 * callbacks, cookie header and draft are read from the root, so a nested model works only with its
 * own rows and children, and the setters do nothing on it. A callback that is not set makes its
 * request do nothing or yield false.
 */
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"

#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_rules.h"
#include "shared/utils/app_formatters.h"

#include <QDateTime>

#include <algorithm>

CommentListModel::CommentListModel(QObject *parent) : QAbstractListModel(parent) {}

// The parent owns this model, while the root supplies the shared state. Every depth is given the
// top model itself, so root() takes a single step.
CommentListModel::CommentListModel(CommentListModel *root, QObject *parent) : QAbstractListModel(parent), m_root(root) {}

int CommentListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat for the views: nesting goes through RepliesRole, not through child indexes.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CommentRow &row = m_rows[index.row()];
    switch (role) {
    case CommentIdRole: return row.id;
    case LevelRole: return row.level;
    case UsernameRole: return row.username;
    case TimeTextRole: return row.timeText;
    case ContentRole: return row.content;
    case IsDeletedRole: return row.isDeleted;
    case DeletedMessageRole: return row.deletedMessage;
    case ProfilePictureUrlRole: return row.profilePictureUrl;
    case CanEditRole: return row.canEdit;
    case CanDeleteRole: return row.canDelete;
    case HasRepliesRole: return row.hasReplies;
    case IsCollapsedRole: return row.isCollapsed;
    case ReplyCountRole: return row.replyCount;
    case IsActionOpenRole: return row.isActionOpen;
    case ActionModeRole: return static_cast<int>(row.actionMode);
    // Null while the comment has no replies model. Once made, the model stays until the row is
    // removed, so it may also be an empty one.
    case RepliesRole: return QVariant::fromValue(static_cast<QObject *>(m_children.value(row.id)));
    default: return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {{CommentIdRole, "commentId"},
            {LevelRole, "level"},
            {UsernameRole, "username"},
            {TimeTextRole, "timeText"},
            {ContentRole, "content"},
            {IsDeletedRole, "isDeleted"},
            {DeletedMessageRole, "deletedMessage"},
            {ProfilePictureUrlRole, "profilePictureUrl"},
            {CanEditRole, "canEdit"},
            {CanDeleteRole, "canDelete"},
            {HasRepliesRole, "hasReplies"},
            {IsCollapsedRole, "isCollapsed"},
            {ReplyCountRole, "replyCount"},
            {IsActionOpenRole, "isActionOpen"},
            {ActionModeRole, "actionMode"},
            {RepliesRole, "replies"}};
}

void CommentListModel::setInputs(CommentListInputs inputs)
{
    if (m_root)
        return;
    // An empty id counts as no id, so later comparisons need to handle only the absent case.
    if (inputs.currentUserId && inputs.currentUserId->isEmpty())
        inputs.currentUserId.reset();
    if (inputs.activeCommentId && inputs.activeCommentId->isEmpty())
        inputs.activeCommentId.reset();
    m_inputs = std::move(inputs);
    // The draft belongs to one comment and one mode. It goes before the rebuild, so nothing that
    // reacts to the row signals can read text from an action that is no longer the active one.
    if (m_draft && (m_inputs.activeCommentId != m_draft->commentId || m_inputs.activeActionMode != m_draft->mode))
        m_draft.reset();
    rebuild();
}

void CommentListModel::setCallbacks(CommentListCallbacks callbacks)
{
    if (m_root)
        return;
    m_callbacks = std::move(callbacks);
    rebuild();
}

void CommentListModel::setCookieHeader(const QString &header)
{
    if (m_root || m_cookieHeader == header)
        return;
    m_cookieHeader = header;
    emit cookieHeaderChanged();
}

void CommentListModel::rebuild()
{
    // Stands in until a member lookup is set, so that the tree can still be built with a name for
    // each author.
    const CommentNode::MemberLookup fallback = [](const QString &userId) {
        return ServerMember{userId, QStringLiteral("Unknown"), QStringLiteral("0000"), std::nullopt, false, DateTime::currentLocal()};
    };
    const QList<CommentNode> tree = CommentNode::buildTree(m_inputs.comments, m_callbacks.getMember ? m_callbacks.getMember : fallback,
                                                           m_inputs.showDeleted);
    apply(tree, 1);
}

CommentRow CommentListModel::rowFor(const CommentNode &node, int level) const
{
    const CommentListInputs &in = root()->m_inputs;
    const CommentListCallbacks &calls = root()->m_callbacks;
    const ServerMediaCommentItem &comment = node.comment;
    const comment_rules::Viewer viewer{in.currentUserId, in.mediaOwnerId, in.isCurrentUserAdmin};

    CommentRow row;
    row.id = comment.id;
    row.level = level;
    row.username = node.member.username;
    row.timeText = AppFormatters::formatLocalTime(comment.creationDate.toQDateTime());
    row.content = comment.content;
    row.isDeleted = comment_rules::isDeleted(comment);
    row.deletedMessage = row.isDeleted ? comment_rules::deletedMessage(comment, in.mediaOwnerId) : QString();
    row.profilePictureUrl = calls.profilePictureUrlFor ? calls.profilePictureUrlFor(node.member) : QString();
    row.canEdit = comment_rules::canEdit(comment, viewer);
    row.canDelete = comment_rules::canDelete(comment, viewer);
    row.hasReplies = !node.replies.isEmpty();
    row.replyCount = node.totalResponseCount();
    row.isCollapsed = comment_rules::isCollapsed(in.expandedIds.contains(comment.id), in.collapsedIds.contains(comment.id), row.replyCount);
    // A deleted comment can only have its reply card open. If it is active in another mode, its
    // row reports a closed card and the mode None.
    row.isActionOpen = in.activeCommentId == comment.id
                       && (!row.isDeleted || in.activeActionMode == CommentActionMode::Reply);
    row.actionMode = row.isActionOpen ? in.activeActionMode : CommentActionMode::None;
    return row;
}

void CommentListModel::apply(const QList<CommentNode> &nodes, int level)
{
    QList<CommentRow> next;
    next.reserve(nodes.size());
    for (const CommentNode &node : nodes) {
        next.append(rowFor(node, level));
        // The replies' model exists before its row does, so a new delegate finds it.
        if (next.last().hasReplies && !m_children.contains(node.comment.id))
            m_children.insert(node.comment.id, new CommentListModel(root(), this));
    }
    // Rows go in before the descent into the children, and applyRows may drop the child models of
    // removed rows, so the loop below meets only children that are still wanted. It also visits
    // comments whose replies are gone, and the empty list clears their model.
    applyRows(std::move(next));
    for (const CommentNode &node : nodes) {
        if (CommentListModel *child = m_children.value(node.comment.id))
            child->apply(node.replies, level + 1);
    }
}

// Turns the current rows into the new ones in three passes: removals, then inserts and moves, then
// changed contents. Ids must be unique within a level, as they are the only key. For example, A B
// C D becoming C A E D removes B, moves C from 1 to 0, finds A in place, inserts E at 2 and finds
// D in place.
void CommentListModel::applyRows(QList<CommentRow> next)
{
    const int before = int(m_rows.size());
    QSet<QString> nextIds;
    nextIds.reserve(next.size());
    for (const CommentRow &row : next)
        nextIds.insert(row.id);

    // Removals, each run of neighbours at once, from the end so indices stay valid.
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (nextIds.contains(m_rows[last].id))
            continue;
        int first = last;
        while (first > 0 && !nextIds.contains(m_rows[first - 1].id))
            --first;
        beginRemoveRows({}, first, last);
        for (int i = first; i <= last; ++i)
            dropChild(m_rows[i].id);
        // Taken out between the begin and end calls, as the item model contract requires; the same
        // holds for the inserts and moves below.
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // Inserts and moves, front to back; afterwards the ids stand in the new order.
    QSet<QString> present;
    // Holds the ids that survived the removals. An id outside it needs an insert, and one inside
    // it but out of place needs a move.
    present.reserve(m_rows.size());
    for (const CommentRow &row : m_rows)
        present.insert(row.id);
    QList<bool> inserted(next.size(), false);
    for (int at = 0; at < next.size(); ++at) {
        if (at < m_rows.size() && m_rows[at].id == next[at].id)
            continue;
        if (!present.contains(next[at].id)) {
            // Extends over the following new ids too, so a block of new comments is announced as
            // one insert.
            int end = at;
            while (end + 1 < next.size() && !present.contains(next[end + 1].id))
                ++end;
            beginInsertRows({}, at, end);
            for (int i = at; i <= end; ++i) {
                m_rows.insert(i, next[i]);
                inserted[i] = true;
            }
            endInsertRows();
            at = end;
            continue;
        }
        // Everything before this position already matches the new order, so the row can only stand
        // further back. The move therefore always goes towards the front, where the destination
        // index needs no adjustment for the row taken out.
        const auto found = std::find_if(m_rows.begin() + at + 1, m_rows.end(),
                                        [&id = next[at].id](const CommentRow &row) { return row.id == id; });
        const int from = int(found - m_rows.begin());
        beginMoveRows({}, from, from, {}, at);
        m_rows.move(from, at);
        endMoveRows();
    }

    // Changes, one signal per run of changed neighbours.
    int runStart = -1;
    // Runs one step past the last row, where nothing counts as changed, so that a run reaching the
    // end of the list is still announced.
    for (int i = 0; i <= next.size(); ++i) {
        // Inserted rows already carry their new contents and were announced by the insert.
        const bool changed = i < next.size() && !inserted[i] && !(m_rows[i] == next[i]);
        if (changed) {
            m_rows[i] = next[i];
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
    // Compares only the totals: one comment removed and another inserted leaves the count
    // unchanged and emits nothing.
    if (before != m_rows.size())
        emit countChanged();
}

void CommentListModel::dropChild(const QString &commentId)
{
    // Leaves the map at once but is destroyed later from the event loop, since delegates may still
    // be using it while the removal is handled. Deeper reply models go with it as its QObject
    // children.
    if (CommentListModel *child = m_children.take(commentId))
        child->deleteLater();
}

void CommentListModel::toggleCollapse(const QString &commentId)
{
    CommentListModel *top = root();
    const auto &calls = top->m_callbacks;
    if (!calls.onToggleCollapse)
        return;
    // The row's own collapse decides, wherever it lies in the tree.
    const std::function<std::optional<bool>(const CommentListModel *)> find = [&](const CommentListModel *model) -> std::optional<bool> {
        for (const CommentRow &row : model->m_rows) {
            if (row.id == commentId)
                return row.isCollapsed;
        }
        for (const CommentListModel *child : model->m_children) {
            if (const auto collapsed = find(child))
                return collapsed;
        }
        return std::nullopt;
    };
    // An id found at no level asks for nothing. The callback gets the state before the toggle; the
    // row itself changes only with the next inputs.
    if (const auto collapsed = find(top))
        calls.onToggleCollapse(commentId, *collapsed);
}

void CommentListModel::requestActionMode(const QString &commentId, CommentActionModes::Mode mode)
{
    if (const auto &call = root()->m_callbacks.onActionModeChanged)
        call(commentId, mode);
}

void CommentListModel::actionClosed()
{
    if (const auto &call = root()->m_callbacks.onActionClosed)
        call();
}

void CommentListModel::optionsMenuOpened(const QJSValue &closeMenu)
{
    const auto &call = root()->m_callbacks.onOptionsMenuOpened;
    if (!call)
        return;
    // The value comes from QML and may not be a function, so it is checked when the menu is to be
    // closed.
    call([closeMenu]() mutable {
        if (closeMenu.isCallable())
            closeMenu.call();
    });
}

void CommentListModel::optionsMenuClosed()
{
    if (const auto &call = root()->m_callbacks.onOptionsMenuClosed)
        call();
}

void CommentListModel::saveDraft(const QString &commentId, CommentActionModes::Mode mode, const QString &text)
{
    CommentListModel *top = root();
    // Accepts text only for the action that is active now, so a late save from a closing card
    // cannot replace the draft of the next one.
    if (top->m_inputs.activeCommentId != commentId || top->m_inputs.activeActionMode != mode)
        return;
    top->m_draft = Draft{commentId, mode, text};
}

std::optional<QString> CommentListModel::draft(const QString &commentId, CommentActionMode mode) const
{
    const auto &kept = root()->m_draft;
    if (!kept || kept->commentId != commentId || kept->mode != mode)
        return std::nullopt;
    // An empty text is still a draft, distinct from having none.
    return kept->text;
}

QCoro::Task<bool> CommentListModel::deleteComment(QString commentId)
{
    // Copied rather than referenced: the coroutine may be suspended while the callbacks are
    // replaced, and the callable must outlive the wait. The ids and texts here and below are taken
    // by value for the same reason.
    const auto call = root()->m_callbacks.onDeleteComment;
    if (!call)
        co_return false;
    co_return co_await call(commentId);
}

QCoro::Task<bool> CommentListModel::updateComment(QString commentId, QString text)
{
    const auto call = root()->m_callbacks.onUpdateComment;
    if (!call)
        co_return false;
    co_return co_await call(commentId, text);
}

QCoro::Task<bool> CommentListModel::createReply(QString parentId, QString text)
{
    const auto call = root()->m_callbacks.onCreateReply;
    if (!call)
        co_return false;
    co_return co_await call(parentId, text);
}
