import QtQuick
import Corvalen

// The indeterminate spinner: an arc in the brand gradient that grows and shrinks around a
// faint track, one 7.2 s cycle repeated while it is shown (a hidden one would keep the window
// drawing a frame every vsync).
LoadingSpinnerPainter {
    id: spinner

    property real size: 16

    width: size
    height: size
    trackColour: WidgetPalette.spinnerTrack

    NumberAnimation on value {
        from: 0
        to: 1
        duration: 7200
        loops: Animation.Infinite
        running: spinner.visible
    }
}
