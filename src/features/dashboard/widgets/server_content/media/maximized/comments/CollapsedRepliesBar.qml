import QtQuick
import Corvalen

// In place of collapsed replies: how many there are, and a tap opens them.
Item {
    id: bar
    property int count: 0
    signal tap()

    width: row.implicitWidth
    height: row.implicitHeight

    Row {
        id: row
        spacing: 5

        AppText {
            objectName: "collapsedRepliesText"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.count + (bar.count === 1 ? " reply" : " replies")
            color: AppTheme.cyan
            font.pixelSize: 10
        }
        TintedSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: "assets/icons/down.svg"
            colour: AppTheme.cyan
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: bar.tap()
    }
}
