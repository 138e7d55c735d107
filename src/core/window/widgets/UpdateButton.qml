import QtQuick
import Corvalen

// The update state in the title bar: nothing while idle, "Update" or "Retry" on the brand
// gradient, a spinner while the update downloads or installs.
Item {
    id: button

    readonly property alias status: internal.status
    readonly property alias busy: internal.busy

    visible: internal.status !== UpdateButtonState.Idle
    implicitWidth: visible ? 50 + 8 : 0
    implicitHeight: 16

    UpdateButtonState {
        id: internal
    }

    Item {
        id: box
        width: 50
        height: 16

        Rectangle {
            id: fill
            anchors.fill: parent
            radius: 3
            color: AppTheme.outline
        }

        GradientBox {
            anchors.fill: parent
            radius: fill.radius
            colours: WidgetPalette.brandGradientFaded
            start: Qt.point(0, 1)
            end: Qt.point(1, 0)
            opacity: button.busy ? 0 : 1

            Behavior on opacity {
                NumberAnimation {
                    duration: 300
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Curves.easeInOut
                }
            }
        }

        MouseArea {
            objectName: "updateTapArea"
            anchors.fill: parent
            cursorShape: button.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: if (!button.busy) internal.install()
        }

        LoadingSpinner {
            visible: button.busy
            anchors.centerIn: parent
            size: 10
            trackColour: WidgetPalette.spinnerTrack
        }

        Text {
            visible: !button.busy
            anchors.centerIn: parent
            text: internal.status === UpdateButtonState.Failed ? "Retry" : "Update"
            color: "white"
            font.family: "Lexend"
            font.pixelSize: 10
            font.weight: 325
            font.letterSpacing: 0.1
        }
    }
}
