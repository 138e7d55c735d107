import QtQuick
import Corvalen

// The like button's flame: orange when liked, white otherwise, the colour moving over 300 ms
// from wherever it is; scaled about its centre by `iconScale` (the pop).
Item {
    id: root

    property real iconScale: 1
    property bool liked: false
    property real size: 18

    width: size
    height: size

    TintedSvgIcon {
        id: icon
        objectName: "icon"
        anchors.fill: parent
        source: "assets/icons/fire.svg"
        colour: "white"
        scale: root.iconScale

        Behavior on colour {
            ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
        }
    }

    // Starting from white, so an icon liked from the start turns orange over its first 300 ms.
    Component.onCompleted: icon.colour = Qt.binding(() => root.liked ? WidgetPalette.liked : "white")
}
