import QtQuick

// A gradient from the left edge to the right through three colours (at 0, 0.5 and 1), painted
// through the alpha of `source`, which it hides. It draws what Qt5Compat's LinearGradient
// draws, without the start-up cost of loading that module and its shader compiler.
ShaderEffect {
    id: effect

    property Item source
    property color startColour
    property color middleColour
    property color endColour

    readonly property var mask: ShaderEffectSource {
        sourceItem: effect.source
        hideSource: true
    }

    fragmentShader: "qrc:/shaders/horizontal_gradient_mask.frag.qsb"
}
