import QtQuick
import Corvalen

// One icon button in the hex box: 26 × 26 inside a 2 px margin, its hover fill and icon tint
// gliding over 300 ms; inert and grey while it is not active.
Item {
    id: button

    property string iconAsset
    property bool buttonEnabled: true
    property bool handlesTap: true
    property bool handlesTapDown: false
    readonly property bool active: button.buttonEnabled && (button.handlesTap || button.handlesTapDown)
    property bool isHovered: false

    signal tap()
    // The press, in window coordinates.
    signal tapDown(point windowPosition)

    width: 30
    height: 30

    Rectangle {
        objectName: "hoverFill"
        x: 2
        y: 2
        width: 26
        height: 26
        radius: 5
        color: button.isHovered && button.active ? AppTheme.bgAlpha : "transparent"
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut } }
    }

    TintedSvgIcon {
        objectName: "icon"
        anchors.centerIn: parent
        width: 18
        height: 18
        source: button.iconAsset
        colour: button.active ? "white" : AppTheme.secondary
        Behavior on colour { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut } }
    }

    MouseArea {
        x: 2
        y: 2
        width: 26
        height: 26
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: if (button.active && !button.isHovered) button.isHovered = true
        onExited: if (button.isHovered) button.isHovered = false
        onPressed: (mouse) => { if (button.active && button.handlesTapDown) button.tapDown(mapToItem(null, mouse.x, mouse.y)) }
        onClicked: if (button.active && button.handlesTap) button.tap()
    }
}
