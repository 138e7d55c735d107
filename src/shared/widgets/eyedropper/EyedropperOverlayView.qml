import QtQuick
import Corvalen

// Covers the window while the eyedropper runs: takes all pointer input, hides the cursor and
// draws the loupe with the colour's hex value under the pointer.
Item {
    id: view

    required property EyedropperOverlayState overlayState
    required property point startPosition

    anchors.fill: parent
    focus: true

    Keys.onEscapePressed: view.overlayState.cancel()

    function track(x, y) {
        view.overlayState.moveTo(Qt.point(x, y), view.mapToItem(null, x, y))
    }

    // Once laid out, show the loupe where the eyedropper was started and take the keyboard.
    // Qt.callLater is read into a local: Qt 6.4's type files declare it a property, which the
    // linter will not call.
    Component.onCompleted: {
        const later = Qt.callLater
        later(() => {
            view.forceActiveFocus()
            if (!view.overlayState.hasPosition)
                view.overlayState.moveTo(view.mapFromItem(null, view.startPosition), view.startPosition)
        })
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.BlankCursor
        onPositionChanged: (mouse) => view.track(mouse.x, mouse.y)
        onPressed: (mouse) => view.track(mouse.x, mouse.y)
        onClicked: (mouse) => mouse.button === Qt.RightButton ? view.overlayState.cancel() : view.overlayState.pick()
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: loupe
        objectName: "eyedropperLoupe"
        visible: view.overlayState.hasPosition
        x: view.overlayState.overlayPosition.x
        y: view.overlayState.overlayPosition.y

        BoxShadow {
            x: -43.5
            y: -43.5
            width: 87
            height: 87
            radius: 43.5
        }

        EyedropperLoupePainter {
            x: -width / 2
            y: -height / 2
            overlayState: view.overlayState
        }

        Item {
            id: labelBox
            objectName: "eyedropperLabel"
            x: -label.implicitWidth / 2 - 6
            y: view.overlayState.labelTop(loupe.y, height, view.height) - loupe.y
            width: label.implicitWidth + 12
            height: label.implicitHeight + 6

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.panel
                border.color: AppTheme.outline
                border.width: 1
            }
            Text {
                id: label
                objectName: "eyedropperHex"
                x: 6
                y: 3
                text: view.overlayState.hexLabel
                textFormat: Text.PlainText
                color: "white"
                font.family: "JetBrainsMono"
                font.pixelSize: 12
                font.weight: 325
                font.letterSpacing: 0.1
            }
        }
    }
}
