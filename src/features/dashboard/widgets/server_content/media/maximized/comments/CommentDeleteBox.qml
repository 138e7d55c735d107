import QtQuick
import Corvalen

// The one-line confirmation of a deletion. It takes the focus when it first shows; Enter
// confirms unless a deletion is under way, Escape cancels.
FocusScope {
    id: box

    property bool isLoading: false
    signal confirm()
    signal cancel()

    implicitHeight: 27
    focus: true

    Keys.onPressed: (event) => box.handleKey(event)

    Component.onCompleted: box.forceActiveFocus()

    function handleKey(event) {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            if (!box.isLoading)
                box.confirm()
        } else if (event.key === Qt.Key_Escape) {
            event.accepted = true
            box.cancel()
        }
    }

    AppText {
        id: question
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, box.width - buttons.implicitWidth - 5)
        text: "Are you sure you want to delete?"
        font.pixelSize: 11
        font.weight: Font.Light
    }

    Row {
        id: buttons
        objectName: "deleteButtons"
        anchors.right: parent.right
        height: parent.height
        spacing: 5
        opacity: box.isLoading ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut } }

        CommentDeleteButton {
            objectName: "deleteYes"
            label: "Yes"
            fill: DashboardTheme.destructivePill
            enabled: !box.isLoading
            onTapped: box.confirm()
        }
        CommentDeleteButton {
            objectName: "deleteNo"
            label: "No"
            fill: MaximizedMediaColours.bgCardSecondaryDarkAlpha
            enabled: !box.isLoading
            onTapped: box.cancel()
        }
    }

    LoadingSpinner {
        objectName: "deleteSpinner"
        x: question.width + 5 + (box.width - question.width - 5 - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        size: 12
        trackColour: WidgetPalette.spinnerTrack
        opacity: box.isLoading ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut } }
    }
}
