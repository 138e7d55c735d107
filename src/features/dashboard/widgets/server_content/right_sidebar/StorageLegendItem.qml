import QtQuick
import Corvalen

// A 6 px dot of the kind's colour, 5 px, and its text in grey 11.
Row {
    id: item

    property string label
    property color colour

    spacing: 5

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: item.colour
    }
    AppText {
        objectName: "legendText"
        text: item.label
        color: AppTheme.secondary
        font.pixelSize: 11
    }
}
