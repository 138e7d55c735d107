pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// A comment field with its send button: one line at first, growing to three, then scrolling
// inside without scrolling the list around it. Enter sends (when it may) and never adds a
// line; Shift+Enter adds one. Escape is taken only when the box is `closable`.
FocusScope {
    id: box

    required property TextController controller
    property string hintText
    property string sendIconAsset: "assets/icons/send.svg"
    property bool canSend: false
    property bool isLoading: false
    property real sendScale: 1
    // Escape runs `close` only when set; otherwise it goes on to the views around the box.
    property bool closable: false
    // Shows the close button, which runs `cancel`.
    property bool cancellable: false
    property bool autofocus: false
    readonly property alias field: field

    signal send()
    signal close()
    signal cancel()

    implicitHeight: Math.max(27, fieldBox.height)

    Item {
        id: closeButton
        objectName: "commentCancelButton"
        visible: box.cancellable
        width: box.cancellable ? 20 : 0
        height: 27

        TintedSvgIcon {
            anchors.centerIn: parent
            width: 7
            height: 7
            source: "assets/icons/close.svg"
            colour: DashboardTheme.destructiveText
        }
        MouseArea {
            anchors.centerIn: parent
            width: 13.5
            height: 13.5
            cursorShape: Qt.PointingHandCursor
            onClicked: box.cancel()
        }
    }

    Item {
        id: fieldBox
        x: closeButton.width + (box.cancellable ? 5 : 0)
        width: sendButton.x - 5 - x
        height: Math.max(27, scroller.height + 12)

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: MaximizedMediaColours.bgCardSecondaryDarkAlpha
        }

        // Wheel turns that the field cannot use end here, not in the list.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => wheel.accepted = true
        }

        Flickable {
            id: scroller
            objectName: "commentFieldScroller"
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            height: Math.min(field.contentHeight, 3 * metrics.height)
            contentWidth: width
            contentHeight: field.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            FontMetrics {
                id: metrics
                font: field.font
            }

            TextEdit {
                id: field
                objectName: "commentField"
                focus: true
                width: scroller.width
                color: "white"
                font.family: "Lexend"
                font.pixelSize: 11
                font.weight: Font.Light
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                selectionColor: AppTheme.secondary
                persistentSelection: false
                cursorDelegate: Rectangle {
                    width: 1
                    color: AppTheme.secondary
                    visible: field.cursorVisible
                }

                onTextChanged: box.takeText()
                onCursorRectangleChanged: box.followCaret()

                Keys.onPressed: (event) => box.handleKey(event)
            }
        }

        AppText {
            objectName: "commentHint"
            x: scroller.x
            anchors.verticalCenter: parent.verticalCenter
            width: scroller.width
            text: box.hintText
            color: AppTheme.secondary
            font.pixelSize: 11
            visible: field.length === 0 && !field.inputMethodComposing
        }
    }

    GradientButtonMini {
        id: sendButton
        objectName: "commentSendButton"
        x: box.width - width
        icon: box.sendIconAsset
        iconSize: 14
        size: 27
        spinnerSize: 12
        backgroundColour: MaximizedMediaColours.bgCardSecondaryDarkAlpha
        buttonEnabled: box.canSend && !box.isLoading
        loading: box.isLoading
        scale: box.sendScale
        onPressed: box.send()
    }

    Connections {
        target: box.controller
        function onTextChanged() { box.showControllerText() }
    }

    Component.onCompleted: {
        box.showControllerText()
        if (box.autofocus)
            field.forceActiveFocus()
    }

    // The field holds at most the longest comment; a longer paste is cut at the limit.
    function takeText() {
        const kept = CommentTextLimit.capped(field.text)
        if (kept !== field.text) {
            field.text = kept
            field.cursorPosition = kept.length
        }
        if (box.controller.text !== kept)
            box.controller.text = kept
    }

    function showControllerText() {
        if (field.text === box.controller.text)
            return
        field.text = box.controller.text
        field.cursorPosition = field.length
    }

    function followCaret() {
        const caret = field.cursorRectangle
        if (caret.y < scroller.contentY)
            scroller.contentY = caret.y
        else if (caret.y + caret.height > scroller.contentY + scroller.height)
            scroller.contentY = caret.y + caret.height - scroller.height
    }

    function handleKey(event) {
        if (event.isAutoRepeat || field.inputMethodComposing)
            return
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (enter && !(event.modifiers & Qt.ShiftModifier)) {
            event.accepted = true
            if (box.canSend && !box.isLoading)
                box.send()
        } else if (event.key === Qt.Key_Escape && box.closable) {
            event.accepted = true
            box.close()
        }
    }
}
