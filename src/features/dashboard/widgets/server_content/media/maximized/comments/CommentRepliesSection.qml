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

    CommentReplyColumn {
        id: column
        objectName: "replyColumn"
        listModel: section.listModel
        x: 35
        width: section.width - 35
        topPadding: 5
        spacing: 5

        Repeater {
            model: section.replies
            onItemAdded: measure.scheduleMeasure()
            onItemRemoved: measure.scheduleMeasure()

            // A reply is a thread item again, loaded by its file: a file cannot build itself. It
            // reads its column through its parent: this file stays unbound, as a reply's thread
            // goes with its row's context only so when the replies close.
            Loader {
                id: reply
                required property var model
                readonly property CommentReplyColumn replyColumn: reply.parent as CommentReplyColumn
                width: reply.replyColumn ? reply.replyColumn.width : 0
                height: reply.item ? (reply.item as Item).implicitHeight : 0
                // The repeater gives the parent before or after completing the delegate.
                Component.onCompleted: reply.load()
                onReplyColumnChanged: reply.load()
                function load() {
                    if (reply.replyColumn && !reply.item)
                        reply.setSource("CommentThreadItem.qml", { row: reply.model, listModel: reply.replyColumn.listModel })
                }
            }
        }
    }

    CollapseButton {
        objectName: "collapseButton"
        x: 13
        y: section.height - height
        onTap: section.collapse()
    }
}
