import QtQuick
import Corvalen

// A pressable area for tab-like buttons: hover and press feedback, and a dark veil while it has
// keyboard focus, which fades after `focusHighlightDuration`; 300 ms later the area gives up
// the focus so a keyboard-focused button does not stay marked.
FocusScope {
    id: root

    default property alias child: content.data
    signal tapped()
    signal secondaryTapUp(var mouse)
    property real borderRadius: 0
    property int mouseCursor: Qt.PointingHandCursor
    property alias focusHighlightDuration: inkState.focusHighlightDuration
    readonly property alias hovered: area.containsMouse

    activeFocusOnTab: true

    AutoUnfocusInkWellState {
        id: inkState
        objectName: "inkState"
        hasFocus: root.activeFocus
        onReleaseFocus: root.focus = false
    }

    function tap() {
        inkState.tap()
        root.tapped()
    }

    Item {
        id: content
        anchors.fill: parent
    }

    PressFeedback {
        anchors.fill: parent
        radius: root.borderRadius
        hovered: area.containsMouse
        pressed: area.pressed && area.pressedButtons & Qt.LeftButton
    }

    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        radius: root.borderRadius
        color: WidgetPalette.veil
        opacity: inkState.showVeil ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: root.mouseCursor
        onClicked: (mouse) => mouse.button === Qt.RightButton ? root.secondaryTapUp(mouse) : root.tap()
    }

    Keys.onSpacePressed: root.tap()
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()
}
