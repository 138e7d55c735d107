import QtQuick
import Corvalen

// The wide action button under a form: a dark face that lights up with the brand gradient
// while it can be pressed, and a spinner (or a progress ring) in place of the label while its
// action runs.
Item {
    id: button

    property string text
    signal pressed()
    property color backgroundColour: AppTheme.outline
    property bool buttonEnabled: true
    property bool loading: false
    // A fraction from 0 to 1, or undefined for none.
    property var progress: undefined
    property font textStyle: Qt.font({ family: "Lexend", pixelSize: 16, weight: 325, letterSpacing: 0.1 })

    readonly property bool active: buttonEnabled && !loading
    property real gradientOpacity: 0

    implicitHeight: 40

    Component.onCompleted: gradientOpacity = Qt.binding(() => button.active ? 1 : 0)

    Behavior on gradientOpacity {
        NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
    }

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: button.backgroundColour
    }

    GradientBox {
        objectName: "gradient"
        anchors.fill: parent
        radius: 5
        colours: WidgetPalette.brandGradientFaded
        opacity: button.gradientOpacity
    }

    PressFeedback {
        anchors.fill: parent
        radius: 5
        hovered: area.containsMouse && button.active
        pressed: area.pressed && button.active
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: if (button.active) button.pressed()
    }

    Item {
        anchors.fill: parent
        enabled: false

        ProgressCircle {
            objectName: "progressCircle"
            anchors.centerIn: parent
            visible: button.loading && button.progress !== undefined
            progress: button.progress === undefined ? 0 : button.progress
        }
        LoadingSpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            size: 16
            visible: button.loading && button.progress === undefined
        }
        AppText {
            objectName: "label"
            anchors.centerIn: parent
            visible: !button.loading
            text: button.text
            font: button.textStyle
            color: button.buttonEnabled ? "white" : AppTheme.secondary

            Behavior on color {
                ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
            }
        }
    }
}
