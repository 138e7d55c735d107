import QtQuick
import Corvalen

// A 30 px control button: the control background and shadow, a 15 px white icon; a tap
// anywhere on it runs the action.
Item {
    id: button

    property string iconAsset
    signal tapped()

    width: 30
    height: 30

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: MaximizedMediaColours.mediaControllerBgAlpha
    }
    TintedSvgIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        source: button.iconAsset
        colour: "white"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
}
