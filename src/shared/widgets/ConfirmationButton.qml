import QtQuick
import Corvalen

// One 60 × 30 button of the confirmation card.
Item {
    id: button

    property string text
    property color colour
    property bool active: true
    signal tapped()

    width: 60
    height: 30

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: button.colour
    }
    PressFeedback {
        anchors.fill: parent
        radius: 5
        hovered: area.containsMouse && button.active
        pressed: area.pressed && button.active
    }
    AppText {
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 12
        font.weight: 325
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: if (button.active) button.tapped()
    }
}
