import QtQuick

// A Gaussian blur of `source`, which it hides, with deviation `sigma` in item pixels, in two
// passes of a compiled shader. Both passes read a copy of the source scaled so that sigma is
// three texels: detail that a blur this wide removes is not needed in the copy, and the small
// layers take a fraction of the memory and fill of full-size ones. A narrower blur keeps the
// copy at the item's size and spaces its taps closer instead of enlarging the copy.
// A source that is itself a texture provider of about that scale (the video) can be read as it
// is, with `sourceIsTexture`: one layer fewer. The caller then keeps it from showing (opacity 0).
// When the copy is smaller than the item, the passes' layers are stretched over the item, so each
// of the item's pixels takes one filtered read instead of a pass's taps: stretching a picture
// this blurred adds nothing a pass at full size would not.
// A source with no sharp detail (a video scaled up), marked `softSource`, lets each stretched
// pass also keep every other texel along its direction: the passes then draw three eighths of
// the pixels. Over hard edges the coarser layer would show: a thin bright line's blurred crest
// comes out up to 20 in 255 off.
// `tint`, when not transparent, lies over the blurred picture, drawn into that layer.
Item {
    id: root

    property Item source
    property bool sourceIsTexture: false
    property bool softSource: false
    property real sigma: 6
    property color tint: "transparent"

    // Texels of the copy per item pixel, and the taps' spacing in texels.
    readonly property real copyScale: Math.min(1, 3 / sigma)
    readonly property real tapSpacing: sigma * copyScale / 3
    readonly property size layerSize: Qt.size(Math.max(1, Math.ceil(width * copyScale)),
                                              Math.max(1, Math.ceil(height * copyScale)))
    readonly property bool stretched: copyScale < 1
    // The passes' layers: over a soft source the first halves the width, the second the height.
    readonly property bool halved: stretched && softSource
    readonly property size firstPassSize: halved
        ? Qt.size(Math.ceil(layerSize.width / 2), layerSize.height) : layerSize
    readonly property size secondPassSize: halved
        ? Qt.size(firstPassSize.width, Math.ceil(layerSize.height / 2)) : layerSize

    ShaderEffectSource {
        id: scaledSource
        sourceItem: root.sourceIsTexture ? null : root.source
        hideSource: true
        textureSize.width: root.layerSize.width
        textureSize.height: root.layerSize.height
        visible: false
    }

    ShaderEffect {
        id: horizontalPass
        width: root.firstPassSize.width
        height: root.firstPassSize.height
        visible: false

        readonly property var source: root.sourceIsTexture ? root.source : scaledSource
        readonly property vector2d texelStep: Qt.vector2d(root.tapSpacing / root.layerSize.width, 0)

        fragmentShader: "qrc:/shaders/gaussian_blur_pass.frag.qsb"
    }

    ShaderEffectSource {
        id: horizontalLayer
        sourceItem: horizontalPass
        hideSource: true
        textureSize.width: root.firstPassSize.width
        textureSize.height: root.firstPassSize.height
        visible: false
    }

    ShaderEffect {
        id: verticalPass
        width: root.stretched ? root.secondPassSize.width : root.width
        height: root.stretched ? root.secondPassSize.height : root.height
        visible: !root.stretched

        readonly property var source: horizontalLayer
        readonly property vector2d texelStep: Qt.vector2d(0, root.tapSpacing / root.layerSize.height)

        fragmentShader: "qrc:/shaders/gaussian_blur_pass.frag.qsb"

        Rectangle {
            anchors.fill: parent
            visible: root.tint.a > 0
            color: root.tint
        }
    }

    ShaderEffectSource {
        anchors.fill: parent
        visible: root.stretched
        sourceItem: root.stretched ? verticalPass : null
        hideSource: true
        textureSize.width: root.secondPassSize.width
        textureSize.height: root.secondPassSize.height
    }
}
