import QtQuick
import Qt5Compat.GraphicalEffects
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

        LinearGradient {
            anchors.fill: parent
            source: fill
            start: Qt.point(0, height)
            end: Qt.point(width, 0)
            opacity: button.busy ? 0 : 1
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.alpha(AppTheme.cyan, 0.8) }
                GradientStop { position: 0.5; color: Qt.alpha(AppTheme.magenta, 0.8) }
                GradientStop { position: 1; color: Qt.alpha(AppTheme.yellow, 0.8) }
            }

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
            trackColour: "#12ffffff"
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
