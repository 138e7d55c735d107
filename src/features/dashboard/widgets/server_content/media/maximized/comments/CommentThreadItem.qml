pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One comment with everything below it: its item and, when it has replies, either the bar
// that says how many are hidden or the replies themselves. `row` is the comment's row of the
// comment list model (its roles by name); the model decides collapse, rights and the open
// action, so this only lays them out.
ReversePaintColumn {
    id: thread

    required property var row
    required property CommentListModel listModel
    readonly property Item card: comment.card
    readonly property CommentListModel replies: thread.row.replies

    height: implicitHeight

    CommentItem {
        id: comment
        objectName: "commentItem"
        listModel: thread.listModel
        commentId: thread.row.commentId
        username: thread.row.username
        timeText: thread.row.timeText
        content: thread.row.content
        isDeleted: thread.row.isDeleted
        deletedMessage: thread.row.deletedMessage
        profilePictureUrl: thread.row.profilePictureUrl
        // The list lets its delegates go after the view's state, and the model with it, at exit.
        cookieHeader: thread.listModel?.cookieHeader ?? ""
        canEdit: thread.row.canEdit
        canDelete: thread.row.canDelete
        hasReplies: thread.row.hasReplies
        isCollapsed: thread.row.isCollapsed
        isActionOpen: thread.row.isActionOpen
        actionMode: thread.row.actionMode
    }

    BoundLoader {
        id: bar
        active: thread.row.hasReplies && thread.row.isCollapsed
        visible: active
        height: bar.item ? (bar.item as Item).implicitHeight : 0
        sourceComponent: Item {
            implicitHeight: repliesBar.height + 5

            CollapsedRepliesBar {
                id: repliesBar
                x: 5
                y: 5
                // The bar can outlive its row by a frame while the list removes the thread.
                count: thread.row?.replyCount ?? 0
                onTap: thread.listModel.toggleCollapse(thread.row.commentId)
            }
        }
    }

    BoundLoader {
        id: section
        active: thread.row.hasReplies && !thread.row.isCollapsed
        visible: active
        height: section.item ? (section.item as Item).implicitHeight : 0
        sourceComponent: CommentRepliesSection {
            replies: thread.replies
            listModel: thread.listModel
            onCollapse: thread.listModel.toggleCollapse(thread.row.commentId)
        }
    }
}
