pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The panel under a comment card holding its edit or reply field or its delete confirmation.
// A strip of the panel's fill reaches 8 up under the comment card, which is painted over it,
// so the two look joined.
Item {
    id: card

    property int mode: CommentActionMode.None
    required property TextController controller
    property string hintText
    property string sendIconAsset
    property bool canSubmit: false
    property bool isBusy: false
    signal submit()
    signal close()
    signal cancel()

    implicitHeight: content.implicitHeight + 10

    Rectangle {
        objectName: "actionCardStrip"
        x: 5
        y: -8
        width: parent.width - 10
        height: 10
        color: MaximizedMediaColours.bgCardDarkAlpha
        Rectangle { width: 1; height: parent.height; color: MaximizedMediaColours.bgCardSecondaryDarkAlpha }
        Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: MaximizedMediaColours.bgCardSecondaryDarkAlpha }
    }

    Item {
        id: panel
        x: 5
        width: parent.width - 10
        height: parent.height

        // Square top corners and no top edge: the rounded outline starts above the clip.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                y: -6
                width: parent.width
                height: parent.height + 6
                radius: 5
                color: MaximizedMediaColours.bgCardDarkAlpha
                border.width: 1
                border.color: MaximizedMediaColours.bgCardSecondaryDarkAlpha
            }
        }

        BoundLoader {
            id: content
            x: 5
            y: 5
            width: parent.width - 10
            height: implicitHeight
            sourceComponent: card.mode === CommentActionMode.Delete ? deleteBox : inputBox
        }
    }

    function takeFocus() {
        if (content.item)
            (content.item as Item).forceActiveFocus()
    }

    Component {
        id: deleteBox
        CommentDeleteBox {
            isLoading: card.isBusy
            onConfirm: card.submit()
            onCancel: card.cancel()
        }
    }
    Component {
        id: inputBox
        CommentInputBox {
            controller: card.controller
            hintText: card.hintText
            sendIconAsset: card.sendIconAsset
            canSend: card.canSubmit
            isLoading: card.isBusy
            closable: true
            cancellable: true
            autofocus: true
            onSend: card.submit()
            onClose: card.close()
            onCancel: card.cancel()
        }
    }
}
