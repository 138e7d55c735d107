import QtQuick
import Corvalen

// A "Yes" or "No" of the delete box: full row height, the label with 10 on each side.
Item {
    id: button

    property string label
    property color fill
    signal tapped()

    width: text.implicitWidth + 20
    height: parent ? parent.height : 27

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: button.fill
    }
    AppText {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: 11
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
}
