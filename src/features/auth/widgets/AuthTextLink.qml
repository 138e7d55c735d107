import QtQuick
import Corvalen

// A text link of the sign-in pages: gradient text with the pointing hand; keyboard focus skips it.
GradientText {
    id: link

    signal activated()

    font.family: "Lexend"
    font.pixelSize: 14
    font.weight: 200
    font.letterSpacing: 0.1

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
}
