import QtQuick
import QtQuick.Window

Window {
    width: 1280
    height: 720
    visible: true
    color: "#0e0e10"
    title: "Corvalen"

    Text {
        anchors.centerIn: parent
        color: "white"
        text: "Corvalen"
        font.pixelSize: 32
    }
}
