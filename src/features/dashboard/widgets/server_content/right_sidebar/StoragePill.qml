import QtQuick

// One segment of the storage bar, its corners rounded with radius 2 only where it reaches an
// end of the bar, so the pills stay inside the bar's shape.
Item {
    id: pill

    property color colour
    property bool roundLeft: false
    property bool roundRight: false

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: pill.colour
    }
    Rectangle {
        visible: !pill.roundLeft
        width: Math.min(2, pill.width)
        height: pill.height
        color: pill.colour
    }
    Rectangle {
        visible: !pill.roundRight
        x: pill.width - width
        width: Math.min(2, pill.width)
        height: pill.height
        color: pill.colour
    }
}
