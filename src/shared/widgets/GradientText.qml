import QtQuick
import Qt5Compat.GraphicalEffects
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

    LinearGradient {
        anchors.fill: parent
        source: label
        start: Qt.point(0, 0)
        end: Qt.point(width, 0)
        gradient: Gradient {
            GradientStop { position: 0; color: WidgetPalette.brandGradient[0] }
            GradientStop { position: 0.5; color: WidgetPalette.brandGradient[1] }
            GradientStop { position: 1; color: WidgetPalette.brandGradient[2] }
        }
    }
}
