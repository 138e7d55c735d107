/*
 * Drives the inline edit, reply or delete card of one comment. The setters take the row's values,
 * scheduleFollow() gathers their changes into one later pass, and followInputs() compares them
 * with the values it last followed to open, switch or close the card. A user's toggle goes to the
 * list model and takes effect only when these inputs change. m_mode is what the card shows and
 * m_actionMode what the row asks for; they differ while the card animates shut. Submitting waits
 * on the model and then closes the card if the model reports success.
 */
#include "features/dashboard/widgets/server_content/media/maximized/comment_item_state.h"

#include "shared/utils/curves.h"
#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_rules.h"
#include "shared/utils/unhandled_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

CommentItemState::CommentItemState(QObject *parent) : QObject(parent)
{
    // Owned here: the views only use them.
    m_inputController.setParent(this);
    m_actionCardController.setParent(this);
    m_actionCardController.setDuration(300);
    m_actionCardController.setCurve(Curves::easeOutCubic());
    m_actionCardController.setReverseCurve(Curves::easeInCubic());
    connect(&m_actionCardController, &AnimationController::valueChanged, this, [this] {
        // The card stays while it closes: only its presence can change here.
        if (m_mode == CommentActionMode::None)
            emit stateChanged();
    });
    connect(&m_actionCardController, &AnimationController::dismissed, this, [this] {
        // A card opened again in the meantime has a value above 0 and must not be reset.
        if (m_actionCardController.value() > 0)
            return;
        // The mode is dropped only now, so the card keeps its content while it animates shut.
        m_mode = CommentActionMode::None;
        m_deleteSucceeded = false;
        emit stateChanged();
        // The exchange uses up the request, so one close tells the model once from here.
        if (std::exchange(m_closeNotifies, false) && m_model)
            m_model->actionClosed();
    });
    connect(&m_inputController, &TextController::textChanged, this, &CommentItemState::onInputTextChanged);
}

void CommentItemState::setModel(CommentListModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit inputsChanged();
}

void CommentItemState::setCommentId(const QString &id)
{
    if (m_commentId == id)
        return;
    m_commentId = id;
    emit inputsChanged();
}

void CommentItemState::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    emit inputsChanged();
    // canSubmit() compares the input with the content, so its answer can change too.
    emit stateChanged();
    scheduleFollow();
}

void CommentItemState::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit inputsChanged();
    emit stateChanged();
}

void CommentItemState::setIsDeleted(bool deleted)
{
    if (m_isDeleted == deleted)
        return;
    m_isDeleted = deleted;
    emit inputsChanged();
    scheduleFollow();
}

void CommentItemState::setIsActionOpen(bool open)
{
    if (m_isActionOpen == open)
        return;
    m_isActionOpen = open;
    emit inputsChanged();
    scheduleFollow();
}

void CommentItemState::setActionMode(CommentActionMode mode)
{
    if (m_actionMode == mode)
        return;
    m_actionMode = mode;
    emit inputsChanged();
    scheduleFollow();
}

bool CommentItemState::canSubmit() const
{
    if (m_isSubmitting || !m_hasInputText)
        return false;
    // Surrounding spaces do not count as an edit: "hello " against "hello" cannot be submitted.
    if (m_mode == CommentActionMode::Edit)
        return m_inputController.text().trimmed() != m_content.trimmed();
    return true;
}

QString CommentItemState::hintText() const
{
    return m_mode == CommentActionMode::Reply ? QStringLiteral("Reply to ") + m_username : QStringLiteral("Edit comment...");
}

QString CommentItemState::sendIconAsset() const
{
    return m_mode == CommentActionMode::Reply ? QStringLiteral("assets/icons/reply.svg") : QStringLiteral("assets/icons/edit-comment.svg");
}

void CommentItemState::componentComplete()
{
    m_complete = true;
    // The starting values count as already followed, so the first later pass does not take an open
    // card for a newly opened one.
    m_followedOpen = m_isActionOpen;
    m_followedMode = m_actionMode;
    m_followedContent = m_content;
    // A deleted comment can still be replied to, but not edited or deleted; openAction() keeps the
    // same rule.
    if (m_isActionOpen && m_actionMode != CommentActionMode::None && (!m_isDeleted || m_actionMode == CommentActionMode::Reply))
        openAction(m_actionMode);
}

// Several roles of one row change one after another; the item follows them once they all have.
void CommentItemState::scheduleFollow()
{
    // Values set before completion are picked up by componentComplete(). After it, one waiting
    // timer covers all changes made before control returns to the event loop.
    if (!m_complete || m_followPending)
        return;
    m_followPending = true;
    QTimer::singleShot(0, this, [this] {
        m_followPending = false;
        followInputs();
    });
}

void CommentItemState::followInputs()
{
    // The old values are taken and the new ones stored up front, so every branch below leaves the
    // followed state current.
    const bool wasOpen = std::exchange(m_followedOpen, m_isActionOpen);
    const CommentActionMode wasMode = std::exchange(m_followedMode, m_actionMode);
    const QString wasContent = std::exchange(m_followedContent, m_content);
    // Deletion comes first and closes without animation, even if the row still asks for an edit. A
    // change from edit to reply on an open card goes through openAction() again.
    if (m_isDeleted && m_actionMode != CommentActionMode::Reply && m_mode != CommentActionMode::None) {
        closeAction(false, false);
    } else if (m_isActionOpen && (!wasOpen || wasMode != m_actionMode)) {
        openAction(m_actionMode);
    } else if (!m_isActionOpen && wasOpen) {
        // The row already says closed, so the model is not told.
        closeAction(true, false);
    }
    if (m_content != wasContent && m_mode == CommentActionMode::Edit)
        replaceInput(m_content);
}

void CommentItemState::toggleAction(CommentActionMode mode)
{
    // Nothing opens here: the model is asked, and the card follows when isActionOpen and
    // actionMode change.
    if ((!m_isDeleted || mode == CommentActionMode::Reply) && m_model)
        m_model->requestActionMode(m_commentId, mode);
}

void CommentItemState::openAction(CommentActionMode mode)
{
    if (mode == CommentActionMode::None || (m_isDeleted && mode != CommentActionMode::Reply))
        return;
    const std::optional<QString> draft = m_model ? m_model->draft(m_commentId, mode) : std::nullopt;
    // A saved draft wins; without one, an edit starts from the current content and a reply from an
    // empty field. Delete leaves the input as it was.
    if (draft && mode != CommentActionMode::Delete)
        replaceInput(*draft);
    else if (mode == CommentActionMode::Edit)
        replaceInput(m_content);
    else if (mode == CommentActionMode::Reply)
        replaceInput(QString());
    m_mode = mode;
    m_hasInputText = !m_inputController.text().trimmed().isEmpty();
    m_deleteSucceeded = false;
    // Drops the notice of a close that was still animating, since the card is in use again.
    m_closeNotifies = false;
    m_actionCardController.forward();
    emit stateChanged();
    emit focusRequested();
}

void CommentItemState::closeAction(bool animated, bool notify)
{
    // An animated close only leaves a note here; the dismissed handler resets the mode and tells
    // the model at the end.
    m_closeNotifies = notify;
    if (animated) {
        m_actionCardController.reverse();
        return;
    }
    m_actionCardController.setValue(0);
    // Without an animation to wait for, the reset is done on the spot.
    m_mode = CommentActionMode::None;
    m_deleteSucceeded = false;
    m_closeNotifies = false;
    emit stateChanged();
    if (notify && m_model)
        m_model->actionClosed();
}

void CommentItemState::replaceInput(const QString &text)
{
    m_replacingInput = true;
    m_inputController.setText(text);
    m_replacingInput = false;
    // Set directly as well, since setting an equal text may raise no change signal.
    m_hasInputText = !text.trimmed().isEmpty();
    emit inputReplaced();
    emit stateChanged();
}

void CommentItemState::onInputTextChanged()
{
    m_hasInputText = !m_inputController.text().trimmed().isEmpty();
    // Drafts are kept per comment and mode, so an unsent edit and an unsent reply do not replace
    // each other. With no card open, nothing is saved.
    if (m_model && m_mode != CommentActionMode::None && m_mode != CommentActionMode::Delete)
        m_model->saveDraft(m_commentId, m_mode, m_inputController.text());
    emit stateChanged();
}

void CommentItemState::submitAction()
{
    UnhandledTask::start(submit());
}

QCoro::Task<> CommentItemState::submit()
{
    // A second press while a request is running ends here.
    if (m_isSubmitting || !m_model)
        co_return;
    // The item can be destroyed during the wait, so self is checked before any member is touched
    // again. The id is copied because the row's may change meanwhile.
    const QPointer<CommentItemState> self(this);
    const QPointer<CommentListModel> model(m_model);
    const QString id = m_commentId;
    if (m_mode == CommentActionMode::Edit || m_mode == CommentActionMode::Reply) {
        const QString text = m_inputController.text().trimmed();
        if (text.isEmpty())
            co_return;
        // Read before the wait, since the mode may be another one afterwards.
        const bool edit = m_mode == CommentActionMode::Edit;
        if (edit && text == m_content.trimmed())
            co_return;
        m_isSubmitting = true;
        emit stateChanged();
        const bool ok = edit ? co_await model->updateComment(id, text) : co_await model->createReply(id, text);
        if (!self)
            co_return;
        m_isSubmitting = false;
        emit stateChanged();
        // On failure the card stays open with its text, ready for another try.
        if (!ok)
            co_return;
        if (edit) {
            closeAction();
        } else {
            // The order matters: closing sets the mode to None first, so emptying the field
            // afterwards is not saved as a draft.
            closeAction(false, true);
            replaceInput(QString());
        }
        co_return;
    }
    if (m_mode != CommentActionMode::Delete)
        co_return;
    // The comment was deleted while the card was open, so there is nothing left to send.
    if (m_isDeleted) {
        closeAction(false, false);
        co_return;
    }
    m_isSubmitting = true;
    emit stateChanged();
    const bool ok = co_await model->deleteComment(id);
    if (!self)
        co_return;
    m_isSubmitting = false;
    // Set before the close, so it holds while the card animates shut; the dismissed handler clears
    // it.
    m_deleteSucceeded = ok;
    emit stateChanged();
    if (ok)
        closeAction();
}

QStringList CommentItemState::menuEntries(bool includeReply, bool hasReplies, bool canEdit, bool canDelete) const
{
    return comment_rules::menuEntries(includeReply, hasReplies, canEdit, canDelete, m_isDeleted);
}

void CommentItemState::copyContent() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_content);
}
