import QtQuick

// One caption button in the dark native style: 46 x 32, a faint white wash on hover, red for
// close; the glyph is drawn by the `glyph` child.
MouseArea {
    id: button

    property bool danger: false
    default property alias glyph: glyphArea.data

    width: 46
    height: 32
    hoverEnabled: true

    Rectangle {
        anchors.fill: parent
        color: button.danger ? "#c42b1c" : (button.pressed ? "#0fffffff" : "#17ffffff")
        opacity: button.containsMouse ? (button.danger && button.pressed ? 0.8 : 1) : 0
    }

    Item {
        id: glyphArea
        width: 10
        height: 10
        anchors.centerIn: parent
    }
}
