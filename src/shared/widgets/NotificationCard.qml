import QtQuick
import Corvalen

// The banner card: top corners rounded, coloured by its type, twice as tall as its text area
// with the message in the upper half and an empty lower half of the same colour.
Item {
    id: card

    required property string message
    required property int type

    width: 617
    height: 2 * textArea.height

    BoxShadow {
        anchors.fill: parent
        radius: 12
        bottomRadius: 0
    }

    Rectangle {
        anchors.fill: parent
        color: NotificationType.colour(card.type)
        radius: 12
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: parent.color
        }
    }

    Item {
        id: textArea
        width: 617
        height: label.implicitHeight
        AppText {
            id: label
            width: parent.width
            text: card.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            font.weight: 200
        }
    }
}
