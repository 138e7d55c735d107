import QtQuick
import Corvalen

// The dark bubble of tooltips and anchored notifications: 0xFF202025, radius 5, the standard
// shadow, around its content.
Item {
    id: bubble

    default property alias content: inner.data
    property real padding: 8

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding
    width: implicitWidth
    height: implicitHeight

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: AppTheme.outline
    }
    Item {
        id: inner
        x: bubble.padding
        y: bubble.padding
        width: childrenRect.width
        height: childrenRect.height
    }
}
