import QtQuick
import Corvalen

// The small button at the foot of open replies, centred on their spine, that collapses them.
Item {
    id: button
    signal tap()

    width: 14
    height: 14

    BoxShadow {
        anchors.fill: parent
        radius: 2
    }
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: MaximizedMediaColours.bgCardSecondaryDarkAlpha
    }
    TintedSvgIcon {
        anchors.centerIn: parent
        width: 12
        height: 12
        source: "assets/icons/up.svg"
        colour: "white"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tap()
    }
}
