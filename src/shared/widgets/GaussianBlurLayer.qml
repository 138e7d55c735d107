import QtQuick

// A Gaussian blur of `source`, which it hides, with deviation `sigma` in item pixels, in two
// passes of a compiled shader. Both passes read a copy of the source scaled so that sigma is
// three texels: detail that a blur this wide removes is not needed in the copy, and the small
// layers take a fraction of the memory and fill of full-size ones. A narrower blur keeps the
// copy at the item's size and spaces its taps closer instead of enlarging the copy.
// A source that is itself a texture provider of about that scale (the video) can be read as it
// is, with `sourceIsTexture`: one layer fewer. The caller then keeps it from showing (opacity 0).
Item {
    id: root

    property Item source
    property bool sourceIsTexture: false
    property real sigma: 6

    // Texels of the copy per item pixel, and the taps' spacing in texels.
    readonly property real copyScale: Math.min(1, 3 / sigma)
    readonly property real tapSpacing: sigma * copyScale / 3
    readonly property size layerSize: Qt.size(Math.max(1, Math.ceil(width * copyScale)),
                                              Math.max(1, Math.ceil(height * copyScale)))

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
        width: root.layerSize.width
        height: root.layerSize.height
        visible: false

        readonly property var source: root.sourceIsTexture ? root.source : scaledSource
        readonly property vector2d texelStep: Qt.vector2d(root.tapSpacing / width, 0)

        fragmentShader: "qrc:/shaders/gaussian_blur_pass.frag.qsb"
    }

    ShaderEffectSource {
        id: horizontalLayer
        sourceItem: horizontalPass
        hideSource: true
        textureSize.width: root.layerSize.width
        textureSize.height: root.layerSize.height
        visible: false
    }

    ShaderEffect {
        anchors.fill: parent

        readonly property var source: horizontalLayer
        readonly property vector2d texelStep: Qt.vector2d(0, root.tapSpacing / root.layerSize.height)

        fragmentShader: "qrc:/shaders/gaussian_blur_pass.frag.qsb"
    }
}
