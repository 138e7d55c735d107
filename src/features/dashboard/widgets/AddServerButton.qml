import QtQuick
import Corvalen

// The title bar's "Add a Server": the whole area it is given takes the click.
MouseArea {
    id: button

    signal tap()

    implicitWidth: row.implicitWidth
    implicitHeight: 32
    cursorShape: Qt.PointingHandCursor
    onClicked: button.tap()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        TintedSvgIcon {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            source: "assets/icons/add.svg"
            colour: "white"
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Add a Server"
            color: "white"
            font.family: "Lexend"
            font.pixelSize: 13
            font.weight: 325
            font.letterSpacing: 0.1
        }
    }
}
