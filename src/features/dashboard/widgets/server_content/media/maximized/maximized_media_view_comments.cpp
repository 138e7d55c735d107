// The comment section of the maximized view's state: the list, its reload, the new-comment
// box, replies, edits, deletions and the switches of the all-comments menu.
#include "maximized_media_view_state.h"

#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_services.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/unhandled_task.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

QString MaximizedMediaViewState::likesText() const
{
    return AppFormatters::formatCount(m_likesCount);
}

bool MaximizedMediaViewState::hasDescription() const
{
    // A description made only of white space counts as none.
    return m_item.description && !m_item.description->trimmed().isEmpty();
}

QString MaximizedMediaViewState::viewsText() const
{
    const qint64 views = m_item.views.count;
    return AppFormatters::formatCount(views) + (views == 1 ? QStringLiteral(" view") : QStringLiteral(" views"))
           + QStringLiteral(" \u2014 ");
}

QString MaximizedMediaViewState::uploadTimeAgo() const
{
    return AppFormatters::formatTimeAgo(m_item.uploadDate.toQDateTime());
}

QString MaximizedMediaViewState::uploadExactDate() const
{
    return AppFormatters::formatExactDate(m_item.uploadDate.toQDateTime());
}

QString MaximizedMediaViewState::commentsHeader() const
{
    return QStringLiteral("Comments \u2014 ") + AppFormatters::formatCount(m_item.comments.count);
}

void MaximizedMediaViewState::setDescriptionHovered(bool hovered)
{
    if (hovered == m_isDescriptionHovered)
        return;
    m_isDescriptionHovered = hovered;
    emit changed();
}

void MaximizedMediaViewState::copyDescription() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(description());
}

void MaximizedMediaViewState::setUpCommentList()
{
    // Turns null when the state is destroyed. The delete, update and reply callbacks check it
    // before they touch the state and report false when it is gone.
    QPointer<MaximizedMediaViewState> self(this);
    CommentListCallbacks calls;
    calls.getMember = [this](const QString &id) { return getMember(id); };
    calls.profilePictureUrlFor = [this](const ServerMember &member) { return profilePictureUrlFor(member).value_or(QString()); };
    calls.onToggleCollapse = [this](const QString &id, bool wasCollapsed) { toggleCollapse(id, wasCollapsed); };
    calls.onActionModeChanged = [this](const QString &id, CommentActionMode mode) { changeActionMode(id, mode); };
    calls.onActionClosed = [this] {
        setActiveComment(std::nullopt, CommentActionMode::None);
        emit focusRequested();
    };
    calls.onOptionsMenuOpened = [this](std::function<void()> close) { menuOpened(std::move(close)); };
    calls.onOptionsMenuClosed = [this] { menuClosed(); };
    // The list's items may outlive the state by a moment (a delegate torn down after it).
    calls.onDeleteComment = [self](QString id) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->deleteComment(std::move(id));
    };
    calls.onUpdateComment = [self](QString id, QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->updateComment(std::move(id), std::move(text));
    };
    calls.onCreateReply = [self](QString id, QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->createReply(std::move(id), std::move(text));
    };
    // The callbacks and the cookie go in first, so they are in place when syncCommentList() hands
    // over the comments.
    m_commentList->setCallbacks(std::move(calls));
    m_commentList->setCookieHeader(assetsCookieHeader());
    syncCommentList();
}

// Hands the list a full snapshot, not a change. A new comment list, folding set or active action
// therefore reaches it only through another call, which is why the methods below call this after
// they alter one of them.
void MaximizedMediaViewState::syncCommentList()
{
    CommentListInputs in;
    in.comments = m_comments;
    in.showDeleted = m_showDeletedComments;
    in.currentUserId = m_inputs.currentUserId;
    in.mediaOwnerId = m_inputs.uploader.memberId;
    in.isCurrentUserAdmin = isCurrentUserAdmin();
    in.collapsedIds = m_collapsedCommentIds;
    in.expandedIds = m_expandedCommentIds;
    in.activeCommentId = m_activeCommentId;
    in.activeActionMode = m_activeCommentAction;
    m_commentList->setInputs(std::move(in));
}

// Ends the open action when its comment can no longer carry it. It writes the two fields directly
// and sends no signal, so the caller must sync the list and emit changed() afterwards.
void MaximizedMediaViewState::dropInvalidAction()
{
    if (!m_activeCommentId)
        return;
    const auto found = std::find_if(m_comments.cbegin(), m_comments.cend(),
                                    [this](const ServerMediaCommentItem &c) { return c.id == *m_activeCommentId; });
    // A reply needs only that the comment is still in the list. Other actions also need it to be
    // undeleted and to have text, so when a comment becomes deleted an open edit on it ends while
    // an open reply stays.
    const bool valid = found != m_comments.cend()
                       && ((!found->isDeleted && !found->content.trimmed().isEmpty()) || m_activeCommentAction == CommentActionMode::Reply);
    if (!valid) {
        m_activeCommentId.reset();
        m_activeCommentAction = CommentActionMode::None;
    }
}

QCoro::Task<void> MaximizedMediaViewState::fetchComments(bool isUserReload)
{
    QPointer<MaximizedMediaViewState> self(this);
    // Only the fetch holding the newest serial may replace the comments. If fetch 4 starts before
    // fetch 3 has answered, the list from 3 is dropped, even when 4 fails later.
    const quint64 serial = ++m_commentFetchSerial;
    const GetServerMediaCommentsService service{ApiRequestService()};
    // The service and both ids live in the coroutine, so the request does not depend on a state
    // that may be destroyed while it runs.
    const QString mediaId = m_inputs.item.id;
    const QString serverId = m_inputs.serverId;
    try {
        auto response = co_await service.request(mediaId, serverId);
        // The state can go during any wait, so self is checked after the co_await and before a
        // member is used.
        if (!self)
            co_return;
        if (isSuccess(response.statusCode)) {
            // Fetches overlap (a reload, a write's refetch): a late answer of an older one
            // would bring back a list without the newest change.
            if (serial == self->m_commentFetchSerial) {
                self->m_comments = std::move(response.data.comments);
                // The active action is checked against the new comments before both go to the
                // list, so the list is not given an action on a comment that has disappeared.
                self->dropInvalidAction();
                self->syncCommentList();
                emit self->changed();
            }
            // Stands outside the serial check, so a reload the user asked for still gets its
            // notice when a newer fetch has taken over the list.
            if (isUserReload)
                emit self->reloadNoticeRequested(QStringLiteral("Reloaded"));
        } else if (isUserReload) {
            emit self->reloadNoticeRequested(QStringLiteral("Error"));
        }
    } catch (...) {
        // Errors end here and do not reach the caller. runReload() and postComment() can thus go
        // on to clear their busy flags, and a write that succeeded is not reported as failed
        // because the refetch after it failed.
        qCDebug(lcMaximizedMedia).noquote() << "Failed to fetch server media comments: " + UnhandledTask::describe(std::current_exception());
        if (self && isUserReload)
            emit self->reloadNoticeRequested(QStringLiteral("Error"));
    }
}

void MaximizedMediaViewState::reloadComments()
{
    if (m_isReloadingComments)
        return;
    m_isReloadingComments = true;
    const auto status = m_reloadSpinController->status();
    // A spin that is still running from an earlier reload goes on as it is, since starting again
    // from 0 would make it jump.
    if (status != AnimationController::Status::Forward && status != AnimationController::Status::Reverse)
        m_reloadSpinController->forward(0);
    emit changed();
    // A QCoro task runs at once up to its first wait, so the busy flag has to be set before this
    // call.
    UnhandledTask::start(runReload());
}

QCoro::Task<void> MaximizedMediaViewState::runReload()
{
    QPointer<MaximizedMediaViewState> self(this);
    co_await fetchComments(true);
    // The flag belongs to the state, so there is nothing left to clear once the state has gone.
    if (!self)
        co_return;
    self->m_isReloadingComments = false;
    emit self->changed();
}

void MaximizedMediaViewState::onReloadSpinStatus()
{
    // Starts another turn while the reload is pending. After runReload() has cleared the flag
    // nothing is restarted, and the last turn runs out by itself.
    if (m_isReloadingComments)
        m_reloadSpinController->forward(0);
}

void MaximizedMediaViewState::onCommentChanged()
{
    // Signals only when the box changes between blank and filled, not on each key press. Spaces
    // alone count as blank, matching the check in sendComment().
    const bool hasText = !m_commentController->text().trimmed().isEmpty();
    if (hasText == m_hasCommentText)
        return;
    m_hasCommentText = hasText;
    emit changed();
}

void MaximizedMediaViewState::sendComment()
{
    const QString content = m_commentController->text().trimmed();
    // The busy flag stays set until postComment() has also refetched the comments, so a second
    // press before that sends nothing.
    if (content.isEmpty() || m_isSendingComment)
        return;
    m_sendController->forward(0);
    m_isSendingComment = true;
    emit changed();
    UnhandledTask::start(postComment(content));
}

QCoro::Task<void> MaximizedMediaViewState::postComment(QString content)
{
    QPointer<MaximizedMediaViewState> self(this);
    // Copied out of the state before the wait, so it can still be called when the view has been
    // closed.
    const std::function<void()> onRefresh = m_inputs.onRefresh;
    const CreateServerMediaCommentService service{ApiRequestService()};
    try {
        const int status = (co_await service.request(content, m_inputs.item.id, m_inputs.serverId)).statusCode;
        if (isSuccess(status)) {
            // The view may have gone while the comment was on its way: its box went with it,
            // but the dashboard's counts still follow.
            if (self) {
                // The box is emptied only after a success, so the text is still there to send
                // again when the request fails.
                self->m_commentController->setText(QString());
                co_await self->fetchComments();
            }
            // Needs a new check, because the fetch above waits as well and the state may have gone
            // in the meantime.
            if (self)
                UnhandledTask::start(self->fetchLatestMedia());
            if (onRefresh)
                onRefresh();
        }
    } catch (...) {
        qCDebug(lcMaximizedMedia).noquote() << "Failed to create server media comment: " + UnhandledTask::describe(std::current_exception());
    }
    if (!self)
        co_return;
    // Reached after a success, a refused request and an exception alike, so sending becomes
    // possible again in each case.
    self->m_isSendingComment = false;
    emit self->changed();
}

// The result says whether the server accepted the reply, so the caller can tell a failure from a
// success. A true result comes only after the refetch has finished or failed.
QCoro::Task<bool> MaximizedMediaViewState::createReply(QString parentId, QString content)
{
    QPointer<MaximizedMediaViewState> self(this);
    const std::function<void()> onRefresh = m_inputs.onRefresh;
    const CreateServerMediaCommentService service{ApiRequestService()};
    try {
        const int status = (co_await service.request(content, m_inputs.item.id, m_inputs.serverId, parentId)).statusCode;
        if (!isSuccess(status))
            co_return false;
        if (self) {
            // While the request ran, the user may have opened another comment or another action;
            // only the reply box this call came from is closed.
            if (self->m_activeCommentId == parentId && self->m_activeCommentAction == CommentActionMode::Reply) {
                self->m_activeCommentId.reset();
                self->m_activeCommentAction = CommentActionMode::None;
            }
            // Opens every thread above the new reply, by the list as it stood before.
            QString id = parentId;
            // Ends the walk if the parent links form a loop, such as a to b and back to a.
            QSet<QString> seen;
            while (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                // An id taken out of one set goes into the other, so that no comment is both
                // collapsed and expanded. For a reply to c, below b, below a, the walk opens c, b
                // and a, then stops because a has no parent.
                self->m_collapsedCommentIds.remove(id);
                self->m_expandedCommentIds.insert(id);
                const auto found = std::find_if(self->m_comments.cbegin(), self->m_comments.cend(),
                                                [&id](const ServerMediaCommentItem &c) { return c.id == id; });
                if (found == self->m_comments.cend() || !found->parent)
                    break;
                id = *found->parent;
            }
            // The open threads are passed on before the refetch, so the new reply appears in a
            // thread that is already open.
            self->syncCommentList();
            emit self->changed();
            co_await self->fetchComments();
        }
        if (self)
            UnhandledTask::start(self->fetchLatestMedia());
        if (onRefresh)
            onRefresh();
        // Also reached when the view has closed during the request, since the reply was stored all
        // the same.
        co_return true;
    } catch (...) {
        qCDebug(lcMaximizedMedia).noquote() << "Failed to create server media reply: " + UnhandledTask::describe(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> MaximizedMediaViewState::updateComment(QString commentId, QString content)
{
    QPointer<MaximizedMediaViewState> self(this);
    const UpdateServerMediaCommentService service{ApiRequestService()};
    try {
        const int status = (co_await service.request(commentId, content, m_inputs.item.id, m_inputs.serverId)).statusCode;
        if (!isSuccess(status))
            co_return false;
        if (self) {
            // Closes the action only if it is still on this comment; one opened elsewhere during
            // the request is left alone.
            if (self->m_activeCommentId == commentId)
                self->setActiveComment(std::nullopt, CommentActionMode::None);
            co_await self->fetchComments();
        }
        // An edit does not change how many comments there are, so unlike a reply or a deletion it
        // neither fetches the media again nor calls onRefresh.
        co_return true;
    } catch (...) {
        qCDebug(lcMaximizedMedia).noquote() << "Failed to update server media comment: " + UnhandledTask::describe(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> MaximizedMediaViewState::deleteComment(QString commentId)
{
    QPointer<MaximizedMediaViewState> self(this);
    const std::function<void()> onRefresh = m_inputs.onRefresh;
    const DeleteServerMediaCommentService service{ApiRequestService()};
    try {
        const int status = (co_await service.request(commentId, m_inputs.item.id, m_inputs.serverId)).statusCode;
        if (!isSuccess(status))
            co_return false;
        if (self) {
            // The action ends as soon as the server confirms, without waiting for the new list to
            // show that the comment is gone.
            if (self->m_activeCommentId == commentId)
                self->setActiveComment(std::nullopt, CommentActionMode::None);
            co_await self->fetchComments();
        }
        if (self)
            UnhandledTask::start(self->fetchLatestMedia());
        // Stands outside the check of self: the dashboard is told of the deletion even when the
        // view has closed.
        if (onRefresh)
            onRefresh();
        co_return true;
    } catch (...) {
        qCDebug(lcMaximizedMedia).noquote() << "Failed to delete server media comment: " + UnhandledTask::describe(std::current_exception());
        co_return false;
    }
}

void MaximizedMediaViewState::toggleShowDeletedComments()
{
    m_showDeletedComments = !m_showDeletedComments;
    dropInvalidAction();
    syncCommentList();
    emit changed();
}

void MaximizedMediaViewState::expandAllComments()
{
    // Emptying the opposite set before filling this one keeps an id from standing in both. Only
    // the comments loaded now are added; ones that arrive with a later fetch are not.
    m_collapsedCommentIds.clear();
    for (const ServerMediaCommentItem &comment : std::as_const(m_comments))
        m_expandedCommentIds.insert(comment.id);
    syncCommentList();
    emit changed();
}

void MaximizedMediaViewState::collapseAllComments()
{
    m_expandedCommentIds.clear();
    for (const ServerMediaCommentItem &comment : std::as_const(m_comments))
        m_collapsedCommentIds.insert(comment.id);
    syncCommentList();
    emit changed();
}

void MaximizedMediaViewState::toggleCollapse(const QString &commentId, bool wasCollapsed)
{
    // The caller passes the state the comment was shown in, because an id that stands in neither
    // set has none recorded here.
    if (wasCollapsed) {
        m_collapsedCommentIds.remove(commentId);
        m_expandedCommentIds.insert(commentId);
    } else {
        m_expandedCommentIds.remove(commentId);
        m_collapsedCommentIds.insert(commentId);
    }
    syncCommentList();
    emit changed();
}

void MaximizedMediaViewState::changeActionMode(const QString &commentId, CommentActionMode mode)
{
    // Choosing the same action on the same comment again closes it. Anything else replaces the
    // current action, so at most one is open: a reply on a gives way to an edit on b.
    if (m_activeCommentId == commentId && m_activeCommentAction == mode)
        setActiveComment(std::nullopt, CommentActionMode::None);
    else
        setActiveComment(commentId, mode);
}
