import QtQuick
import Corvalen

// The title of a sign-in page, centred, with a soft black shadow 2 px down and right: the title
// again in black under it, blurred by the compiled blur, so no shader is generated and compiled
// while the screen runs.
Item {
    id: root

    property alias text: label.text

    // The shadow's softness, as a deviation in pixels, and the room around its letters for the
    // blur to spread into.
    readonly property real shadowSigma: 1.2
    readonly property int shadowMargin: Math.ceil(3 * shadowSigma)

    implicitHeight: label.implicitHeight

    component TitleText: AppText {
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 28
        font.weight: 325
    }

    FirstFrameGate {
        id: gate
    }

    // The sign-in pages are hidden until the window's first frame; the blur's layers and shaders
    // wait for it too, so their set-up does not delay that frame.
    Item {
        objectName: "authTitleShadow"
        x: 2 - root.shadowMargin
        y: 2 - root.shadowMargin
        width: root.width + 2 * root.shadowMargin
        height: root.height + 2 * root.shadowMargin
        visible: gate.open

        Item {
            id: letters
            anchors.fill: parent

            TitleText {
                x: root.shadowMargin
                y: root.shadowMargin
                width: root.width
                height: root.height
                text: label.text
                color: "black"
            }
        }

        GaussianBlurLayer {
            anchors.fill: parent
            source: letters
            sigma: root.shadowSigma
        }
    }

    TitleText {
        id: label
        anchors.fill: parent
    }
}
