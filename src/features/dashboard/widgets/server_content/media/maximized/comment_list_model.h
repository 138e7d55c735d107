#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/comment_action_mode.h"
#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_node.h"

// What the comment list is built from; the maximized view's state owns all of it.
struct CommentListInputs
{
    QList<ServerMediaCommentItem> comments;
    bool showDeleted = false;
    std::optional<QString> currentUserId;
    QString mediaOwnerId;
    bool isCurrentUserAdmin = false;
    QSet<QString> collapsedIds;
    QSet<QString> expandedIds;
    std::optional<QString> activeCommentId;
    CommentActionMode activeActionMode = CommentActionMode::None;
};

// What the list asks of the view's state. Each may be left empty.
struct CommentListCallbacks
{
    CommentNode::MemberLookup getMember;
    std::function<QString(const ServerMember &)> profilePictureUrlFor;
    std::function<void(const QString &commentId, bool wasCollapsed)> onToggleCollapse;
    std::function<void(const QString &commentId, CommentActionMode mode)> onActionModeChanged;
    std::function<void()> onActionClosed;
    std::function<void(std::function<void()> closeMenu)> onOptionsMenuOpened;
    std::function<void()> onOptionsMenuClosed;
    std::function<QCoro::Task<bool>(QString commentId)> onDeleteComment;
    std::function<QCoro::Task<bool>(QString commentId, QString text)> onUpdateComment;
    std::function<QCoro::Task<bool>(QString parentId, QString text)> onCreateReply;
};

// One row: what a comment item shows, all of it worked out here so a row changes only when
// something it shows changed.
struct CommentRow
{
    QString id;
    int level = 1;
    QString username;
    QString timeText;
    QString content;
    bool isDeleted = false;
    QString deletedMessage;
    QString profilePictureUrl;
    bool canEdit = false;
    bool canDelete = false;
    bool hasReplies = false;
    bool isCollapsed = false;
    int replyCount = 0;
    bool isActionOpen = false;
    CommentActionMode actionMode = CommentActionMode::None;

    bool operator==(const CommentRow &) const = default;
};

// The comments of one level, keyed by comment id: the top-level list, or the replies of one
// comment (each row with replies owns the model of its replies). Every build reaches the views
// as keyed inserts, removals, moves and changes of the rows that differ, never as a reset, so
// a delegate lives as long as its comment stays in view and keeps its state across a refetch.
// The top-level model holds the inputs, the callbacks and the draft of the open action.
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the view's state")
    Q_PROPERTY(QString cookieHeader READ cookieHeader NOTIFY cookieHeaderChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CommentIdRole = Qt::UserRole + 1,
        LevelRole,
        UsernameRole,
        TimeTextRole,
        ContentRole,
        IsDeletedRole,
        DeletedMessageRole,
        ProfilePictureUrlRole,
        CanEditRole,
        CanDeleteRole,
        HasRepliesRole,
        IsCollapsedRole,
        ReplyCountRole,
        IsActionOpenRole,
        ActionModeRole,
        RepliesRole,
    };
    Q_ENUM(Role)

    explicit CommentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<CommentRow> &rows() const { return m_rows; }
    // The model of a row's replies; null when it never had any.
    CommentListModel *replies(const QString &commentId) const { return m_children.value(commentId); }

    // Top level only: replaces the inputs and applies the new build.
    void setInputs(CommentListInputs inputs);
    const CommentListInputs &inputs() const { return root()->m_inputs; }
    void setCallbacks(CommentListCallbacks callbacks);
    void setCookieHeader(const QString &header);
    QString cookieHeader() const { return root()->m_cookieHeader; }

    // Called by the items of any level.
    Q_INVOKABLE void toggleCollapse(const QString &commentId);
    Q_INVOKABLE void requestActionMode(const QString &commentId, CommentActionModes::Mode mode);
    Q_INVOKABLE void actionClosed();
    Q_INVOKABLE void optionsMenuOpened(const QJSValue &closeMenu);
    Q_INVOKABLE void optionsMenuClosed();
    // The text typed into the open action card, kept while the action stays open so that a
    // card whose delegate was scrolled away gets it back.
    Q_INVOKABLE void saveDraft(const QString &commentId, CommentActionModes::Mode mode, const QString &text);
    std::optional<QString> draft(const QString &commentId, CommentActionMode mode) const;

    QCoro::Task<bool> deleteComment(QString commentId);
    QCoro::Task<bool> updateComment(QString commentId, QString text);
    QCoro::Task<bool> createReply(QString parentId, QString text);

signals:
    void cookieHeaderChanged();
    void countChanged();

private:
    CommentListModel(CommentListModel *root, QObject *parent);
    CommentListModel *root() { return m_root ? m_root : this; }
    const CommentListModel *root() const { return m_root ? m_root : this; }

    void rebuild();
    CommentRow rowFor(const CommentNode &node, int level) const;
    void apply(const QList<CommentNode> &nodes, int level);
    void applyRows(QList<CommentRow> next);
    void dropChild(const QString &commentId);

    CommentListModel *m_root = nullptr;
    QList<CommentRow> m_rows;
    QHash<QString, CommentListModel *> m_children;

    CommentListInputs m_inputs;
    CommentListCallbacks m_callbacks;
    QString m_cookieHeader;
    struct Draft
    {
        QString commentId;
        CommentActionMode mode = CommentActionMode::None;
        QString text;
    };
    std::optional<Draft> m_draft;
};
