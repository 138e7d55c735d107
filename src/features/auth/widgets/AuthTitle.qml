import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// The title of a sign-in page, centred, with a soft black shadow.
Item {
    id: root

    property alias text: label.text

    implicitHeight: label.implicitHeight

    // The shadow's blur first sets up a shader compiler, so it waits for the window's first
    // frame, before which the sign-in pages are hidden anyway.
    FirstFrameGate {
        id: gate
    }

    AppText {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 28
        font.weight: 325
        layer.enabled: gate.open
        layer.effect: DropShadow {
            horizontalOffset: 2
            verticalOffset: 2
            radius: 3
            samples: 7
            color: "black"
        }
    }
}
