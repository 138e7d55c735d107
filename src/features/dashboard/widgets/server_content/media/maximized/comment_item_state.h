#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/widgets/server_content/media/maximized/comment_action_mode.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"
#include "shared/widgets/animation_controller.h"
#include "shared/widgets/text_controller.h"

// The state of one comment item: its action card (which mode it shows, the 300 ms open and
// close, the input's text, the submit in flight). The item only follows `isActionOpen` and
// `actionMode`, which the view's state decides, and asks for changes through the model.
class CommentItemState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(CommentListModel *model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(QString commentId READ commentId WRITE setCommentId NOTIFY inputsChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY inputsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged)
    Q_PROPERTY(bool isDeleted READ isDeleted WRITE setIsDeleted NOTIFY inputsChanged)
    Q_PROPERTY(bool isActionOpen READ isActionOpen WRITE setIsActionOpen NOTIFY inputsChanged)
    Q_PROPERTY(CommentActionModes::Mode actionMode READ actionMode WRITE setActionMode NOTIFY inputsChanged)

    Q_PROPERTY(TextController *inputController READ inputController CONSTANT)
    Q_PROPERTY(AnimationController *actionCardController READ actionCardController CONSTANT)
    Q_PROPERTY(CommentActionModes::Mode mode READ mode NOTIFY stateChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    Q_PROPERTY(bool cardPresent READ cardPresent NOTIFY stateChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY stateChanged)
    Q_PROPERTY(QString sendIconAsset READ sendIconAsset NOTIFY stateChanged)

public:
    explicit CommentItemState(QObject *parent = nullptr);

    CommentListModel *model() const { return m_model; }
    void setModel(CommentListModel *model);
    QString commentId() const { return m_commentId; }
    void setCommentId(const QString &id);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool deleted);
    bool isActionOpen() const { return m_isActionOpen; }
    void setIsActionOpen(bool open);
    CommentActionMode actionMode() const { return m_actionMode; }
    void setActionMode(CommentActionMode mode);

    TextController *inputController() { return &m_inputController; }
    AnimationController *actionCardController() { return &m_actionCardController; }
    CommentActionMode mode() const { return m_mode; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool busy() const { return m_isSubmitting || m_deleteSucceeded; }
    bool canSubmit() const;
    bool cardPresent() const { return m_mode != CommentActionMode::None || m_actionCardController.value() > 0; }
    QString hintText() const;
    QString sendIconAsset() const;

    // The hover icons and the menu entries: asks the view to toggle this comment's action.
    Q_INVOKABLE void toggleAction(CommentActionModes::Mode mode);
    Q_INVOKABLE void closeAction(bool animated = true, bool notify = true);
    Q_INVOKABLE void submitAction();
    Q_INVOKABLE QStringList menuEntries(bool includeReply, bool hasReplies, bool canEdit, bool canDelete) const;
    // Puts the comment's text, untrimmed, on the clipboard.
    Q_INVOKABLE void copyContent() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void stateChanged();
    // The input's text was replaced from here; the field puts the caret at its end.
    void inputReplaced();
    // The card opened: the field or the delete box takes the focus after this frame.
    void focusRequested();

private:
    void openAction(CommentActionMode mode);
    void scheduleFollow();
    void followInputs();
    void replaceInput(const QString &text);
    void onInputTextChanged();
    QCoro::Task<> submit();

    QPointer<CommentListModel> m_model;
    QString m_commentId;
    QString m_content;
    QString m_username;
    bool m_isDeleted = false;
    bool m_isActionOpen = false;
    CommentActionMode m_actionMode = CommentActionMode::None;

    // The inputs the last follow saw.
    bool m_followedOpen = false;
    CommentActionMode m_followedMode = CommentActionMode::None;
    QString m_followedContent;
    bool m_complete = false;
    bool m_followPending = false;

    TextController m_inputController;
    AnimationController m_actionCardController;
    CommentActionMode m_mode = CommentActionMode::None;
    bool m_isSubmitting = false;
    bool m_deleteSucceeded = false;
    bool m_hasInputText = false;
    bool m_closeNotifies = false;
    bool m_replacingInput = false;
};
