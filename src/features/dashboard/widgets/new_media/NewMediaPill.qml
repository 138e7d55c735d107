import QtQuick
import Corvalen

// A small count pill: `size` high and at least as wide, the text centred between its insets.
Rectangle {
    id: pill

    property alias text: label.text
    property real size: 16
    property real horizontalInset: 5

    implicitWidth: Math.max(pill.size, label.implicitWidth + 2 * pill.horizontalInset)
    implicitHeight: pill.size
    radius: 2

    AppText {
        id: label
        objectName: "pillText"
        anchors.centerIn: parent
        color: AppTheme.window
        font.pixelSize: 10
        font.weight: 500
        lineHeight: 1.0
    }
}
