import QtQuick
import Corvalen

// Minimize, maximize or restore, and close, drawn as thin white glyphs.
Row {
    id: captions

    readonly property color glyphColour: "white"

    CaptionButton {
        objectName: "minimizeButton"
        onClicked: WindowControls.toggleMinimize()
        Rectangle { y: 5; width: 10; height: 1; color: captions.glyphColour }
    }

    CaptionButton {
        objectName: "maximizeButton"
        onClicked: WindowControls.toggleMaximize()
        Rectangle {
            visible: !WindowControls.maximized
            anchors.fill: parent
            color: "transparent"
            border.color: captions.glyphColour
            border.width: 1
        }
        Item {
            visible: WindowControls.maximized
            anchors.fill: parent
            Rectangle { x: 2; y: 0; width: 8; height: 8; color: "transparent"; border.color: captions.glyphColour; border.width: 1 }
            Rectangle { x: 0; y: 2; width: 8; height: 8; color: AppTheme.panel; border.color: captions.glyphColour; border.width: 1 }
        }
    }

    CaptionButton {
        objectName: "closeButton"
        danger: true
        onClicked: WindowControls.close()
        Rectangle { anchors.centerIn: parent; width: 13; height: 1; rotation: 45; antialiasing: true; color: captions.glyphColour }
        Rectangle { anchors.centerIn: parent; width: 13; height: 1; rotation: -45; antialiasing: true; color: captions.glyphColour }
    }
}
