import QtQuick
import Corvalen

// Text painted in the brand gradient from left to right (text links).
Item {
    id: root

    property alias text: label.text
    property alias font: label.font

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    AppText {
        id: label
        anchors.fill: parent
        visible: false
        font.weight: 200
    }

    HorizontalGradientMask {
        anchors.fill: parent
        source: label
        colours: WidgetPalette.brandGradient
    }
}
