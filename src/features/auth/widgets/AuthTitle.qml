import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// The title of a sign-in page, centred, with a soft black shadow.
Item {
    id: root

    property alias text: label.text

    implicitHeight: label.implicitHeight

    AppText {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 28
        font.weight: 325
        layer.enabled: true
        layer.effect: DropShadow {
            horizontalOffset: 2
            verticalOffset: 2
            radius: 3
            samples: 7
            color: "black"
        }
    }
}
