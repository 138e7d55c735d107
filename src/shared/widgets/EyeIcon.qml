import QtQuick
import QtQuick.Shapes
import Corvalen

// The password eye: open while the text is shown, struck through while it is hidden.
Shape {
    id: eye

    property bool struck: false
    property color colour: "white"

    width: 18
    height: 18
    antialiasing: true
    layer.enabled: true
    layer.samples: 4
    layer.textureSize.width: Math.ceil(eye.width * eye.WindowContentScaleScope.scale * Screen.devicePixelRatio)
    layer.textureSize.height: Math.ceil(eye.height * eye.WindowContentScaleScope.scale * Screen.devicePixelRatio)

    ShapePath {
        strokeColor: eye.colour
        strokeWidth: 1.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        startX: 1.5; startY: 9
        PathQuad { x: 16.5; y: 9; controlX: 9; controlY: -0.5 }
        PathQuad { x: 1.5; y: 9; controlX: 9; controlY: 18.5 }
    }
    ShapePath {
        strokeColor: eye.colour
        strokeWidth: 1.5
        fillColor: "transparent"
        startX: 11.75; startY: 9
        PathArc { x: 6.25; y: 9; radiusX: 2.75; radiusY: 2.75 }
        PathArc { x: 11.75; y: 9; radiusX: 2.75; radiusY: 2.75 }
    }
    ShapePath {
        strokeColor: eye.struck ? eye.colour : "transparent"
        strokeWidth: 1.5
        capStyle: ShapePath.RoundCap
        startX: 3; startY: 2
        PathLine { x: 15; y: 16 }
    }
}
