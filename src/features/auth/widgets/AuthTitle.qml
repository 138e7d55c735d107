import QtQuick
import Corvalen

// The title of a sign-in page, centred, with a soft black shadow.
Item {
    id: root

    property alias text: label.text

    // The shadow loads after the window's first frame, before which the sign-in pages are
    // hidden anyway, and shows once it has loaded.
    readonly property Component shadow: gate.open ? Qt.createComponent("AuthTitleShadow.qml", Component.Asynchronous) : null

    implicitHeight: label.implicitHeight

    FirstFrameGate {
        id: gate
    }

    AppText {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 28
        font.weight: 325
        layer.enabled: root.shadow !== null && root.shadow.status === Component.Ready
        layer.effect: root.shadow
    }
}
