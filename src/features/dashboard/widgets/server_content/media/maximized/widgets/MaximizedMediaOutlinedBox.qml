import QtQuick

// A one-line coloured pill: the label on the background colour, cut with an ellipsis.
Rectangle {
    id: box

    property string label
    property color backgroundColour
    property font textFont
    property color textColour: "white"

    radius: 3
    color: backgroundColour
    implicitWidth: text.implicitWidth + 8
    implicitHeight: text.implicitHeight + 8

    Text {
        id: text
        anchors.fill: parent
        anchors.margins: 4
        text: box.label
        font: box.textFont
        color: box.textColour
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
}
