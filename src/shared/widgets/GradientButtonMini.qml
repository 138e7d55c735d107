import QtQuick
import Corvalen

// The small square icon button beside a one-line field; the brand gradient runs from its
// bottom-left to its top-right corner.
Item {
    id: button

    property string icon
    signal pressed()
    property bool buttonEnabled: true
    property bool loading: false
    property real size: 30
    property real iconSize: 18
    property real spinnerSize: 16
    property color backgroundColour: AppTheme.outline

    readonly property bool active: buttonEnabled && !loading
    property real gradientOpacity: 0

    width: size
    height: size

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
        start: Qt.point(0, 1)
        end: Qt.point(1, 0)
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

        LoadingSpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            size: button.spinnerSize
            visible: button.loading
        }
        TintedSvgIcon {
            id: icon
            objectName: "icon"
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            visible: !button.loading
            source: button.icon
            colour: button.buttonEnabled ? "white" : AppTheme.secondary

            // The first tint shows at once; later changes fade.
            Behavior on colour {
                ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
            }
        }
    }
}
