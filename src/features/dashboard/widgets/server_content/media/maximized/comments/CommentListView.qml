pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The comments of one media item: a virtualised list of top-level threads, 5 apart, whose
// top and bottom fade while more lies that way. `comments` is the view state's model.
ScrollFadeContainer {
    id: root

    required property CommentListModel comments
    readonly property alias list: list

    fadeFraction: 0.05

    ListView {
        id: list
        objectName: "commentList"
        anchors.fill: parent
        model: root.comments
        spacing: 5
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        delegate: CommentThreadItem {
            required property var model
            width: ListView.view.width
            row: model
            listModel: root.comments
        }
    }
}
