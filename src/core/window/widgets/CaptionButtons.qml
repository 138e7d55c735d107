import QtQuick
import Corvalen

// Minimize, maximize or restore, and close, drawn as thin white glyphs. Their lines are whole
// device pixels at every zoom: a line thinner than a pixel loses sides, a fractional one draws
// its sides unevenly.
Row {
    id: captions

    readonly property color glyphColour: "white"
    readonly property real pixelScale: captions.WindowContentScaleScope.scale * Screen.devicePixelRatio
    readonly property real stroke: Math.max(1, Math.round(captions.pixelScale)) / captions.pixelScale

    // A square's four sides as filled lines: a border would be rounded to whole logical pixels.
    component Outline: Rectangle {
        id: outline
        property color fill: "transparent"
        required property real stroke
        required property color line
        color: outline.fill
        Rectangle { width: outline.width; height: outline.stroke; color: outline.line }
        Rectangle { y: outline.height - outline.stroke; width: outline.width; height: outline.stroke; color: outline.line }
        Rectangle { width: outline.stroke; height: outline.height; color: outline.line }
        Rectangle { x: outline.width - outline.stroke; width: outline.stroke; height: outline.height; color: outline.line }
    }

    CaptionButton {
        objectName: "minimizeButton"
        onClicked: WindowControls.toggleMinimize()
        Rectangle { y: 5; width: 10; height: captions.stroke; color: captions.glyphColour }
    }

    CaptionButton {
        objectName: "maximizeButton"
        onClicked: WindowControls.toggleMaximize()
        Outline {
            visible: !WindowControls.maximized
            anchors.fill: parent
            stroke: captions.stroke
            line: captions.glyphColour
        }
        Item {
            visible: WindowControls.maximized
            anchors.fill: parent
            Outline { x: 2; y: 0; width: 8; height: 8; stroke: captions.stroke; line: captions.glyphColour }
            Outline { x: 0; y: 2; width: 8; height: 8; fill: AppTheme.panel; stroke: captions.stroke; line: captions.glyphColour }
        }
    }

    CaptionButton {
        objectName: "closeButton"
        danger: true
        onClicked: WindowControls.close()
        Rectangle { anchors.centerIn: parent; width: 13; height: captions.stroke; rotation: 45; antialiasing: true; color: captions.glyphColour }
        Rectangle { anchors.centerIn: parent; width: 13; height: captions.stroke; rotation: -45; antialiasing: true; color: captions.glyphColour }
    }
}
