import QtQuick
import Corvalen

// The indeterminate spinner: a square of `size` with a faint track.
LoadingSpinnerPainter {
    id: spinner

    property real size: 16

    width: size
    height: size
    trackColour: "#12ffffff"

    NumberAnimation on t {
        from: 0
        to: 1
        duration: 7200
        loops: Animation.Infinite
        running: spinner.visible
    }
}
