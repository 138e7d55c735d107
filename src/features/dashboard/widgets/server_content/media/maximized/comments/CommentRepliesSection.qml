import QtQuick
import Corvalen

// The open replies of one comment, indented 35 and joined to a spine at x 20 by rounded
// elbows that follow the reply cards wherever the layout puts them; the button at its foot
// collapses them.
Item {
    id: section

    required property CommentListModel replies
    required property CommentListModel listModel
    signal collapse()

    implicitHeight: column.height

    CommentRepliesSectionState {
        id: measure
        section: section
        column: column
    }

    CommentReplyLinePainter {
        objectName: "replyLines"
        width: 35
        height: section.height
        centers: measure.centers
        lineColour: MaximizedMediaColours.commentReplyLineColor
    }

    Column {
        id: column
        objectName: "replyColumn"
        x: 35
        width: section.width - 35
        topPadding: 5
        spacing: 5

        Repeater {
            model: section.replies
            onItemAdded: measure.scheduleMeasure()
            onItemRemoved: measure.scheduleMeasure()

            // A reply is a thread item again, loaded by its file: a file cannot build itself.
            // Created in this file's context, where the ids resolve; Qt 6.4's linter flags them.
            // qmllint disable unqualified
            Loader {
                id: reply
                required property var model
                width: column.width
                height: reply.item ? (reply.item as Item).implicitHeight : 0
                Component.onCompleted: reply.setSource("CommentThreadItem.qml", { row: reply.model, listModel: section.listModel })
            }
            // qmllint enable unqualified
        }
    }

    CollapseButton {
        objectName: "collapseButton"
        x: 13
        y: section.height - height
        onTap: section.collapse()
    }
}
