import QtQuick

// A Gaussian blur of `source`, which it hides, with deviation `sigma` in item pixels, in two
// passes of a compiled shader. Both passes read a copy of the source scaled so that sigma is
// three texels: detail that a blur this wide removes is not needed in the copy, and the small
// layers take a fraction of the memory and fill of full-size ones.
Item {
    id: root

    property Item source
    property real sigma: 6

    readonly property size layerSize: Qt.size(Math.max(1, Math.ceil(width * 3 / sigma)),
                                              Math.max(1, Math.ceil(height * 3 / sigma)))

    ShaderEffectSource {
        id: scaledSource
        sourceItem: root.source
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

        readonly property var source: scaledSource
        readonly property vector2d texelStep: Qt.vector2d(1 / width, 0)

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
        readonly property vector2d texelStep: Qt.vector2d(0, 1 / root.layerSize.height)

        fragmentShader: "qrc:/shaders/gaussian_blur_pass.frag.qsb"
    }
}
