import QtQuick
import Corvalen

// Hover and press feedback of a pressable area, inside its rounded corners.
Rectangle {
    property bool hovered: false
    property bool pressed: false

    color: "white"
    opacity: pressed ? WidgetPalette.pressOpacity : hovered ? WidgetPalette.hoverOpacity : 0

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }
}
