import QtQuick

// A gradient from the left edge to the right through three `colours` (at 0, 0.5 and 1),
// painted through the alpha of `source`, which it hides. It draws what Qt5Compat's LinearGradient
// draws, without the start-up cost of loading that module and its shader compiler.
ShaderEffect {
    id: effect

    property Item source
    property var colours: ["black", "black", "black"]

    readonly property color startColour: colours[0]
    readonly property color middleColour: colours[1]
    readonly property color endColour: colours[2]

    readonly property var mask: ShaderEffectSource {
        sourceItem: effect.source
        hideSource: true
    }

    fragmentShader: "qrc:/shaders/horizontal_gradient_mask.frag.qsb"
}
