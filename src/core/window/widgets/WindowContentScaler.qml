import QtQuick
import Corvalen

// The application-wide zoom: lays its content out in (width / s) x (height / s) and scales it
// by s about the top-left corner, so it covers the window. Ctrl with "+", "=", "-" or "0"
// changes s while zooming applies; keys no focused view handled arrive here.
FocusScope {
    id: scaler

    property alias initialScale: scalerState.initialScale
    property alias zoomEnabled: scalerState.enabled
    readonly property alias scalerState: scalerState
    default property alias content: scope.data

    focus: true
    clip: true

    Keys.onPressed: (event) => {
        event.accepted = scalerState.handleKeyEvent(event.key, event.text, event.modifiers, event.isAutoRepeat)
    }

    WindowContentScalerState {
        id: scalerState
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.window
    }

    WindowContentScaleScope {
        id: scope

        factor: scalerState.appliedScale
        width: scaler.width / factor
        height: scaler.height / factor
        transformOrigin: Item.TopLeft
        scale: factor

        Rectangle {
            anchors.fill: parent
            color: AppTheme.window
        }
    }
}
