pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The view's square icon button: a tinted SVG icon (or a view of the caller's) on a 30 px
// box with the card shadow, and a tooltip above it at once on hover when it has content.
AlignedTooltip {
    id: button

    property color backgroundColour
    property string iconAsset
    property Component icon: null
    property color iconColour: "white"
    property real iconSize: 18
    property string tooltipText
    property Component tooltipContent: null
    // The tap action; without it the button does nothing and shows the arrow.
    property var tapAction: null

    function tap() {
        const action = button.tapAction
        if (action)
            action()
    }

    width: 30
    height: 30
    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    waitDuration: 0
    duration: 300
    animationType: AlignedTooltip.Fade
    tooltipEnabled: button.tooltipContent !== null || button.tooltipText.length > 0
    content: button.tooltipContent ? button.tooltipContent : textTooltip

    Item {
        width: 30
        height: 30

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }

        Rectangle {
            objectName: "buttonFill"
            anchors.fill: parent
            radius: 5
            color: button.backgroundColour
            Behavior on color {
                ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
            }
        }

        // The content cross-fades: the old one fades out while the new one fades in.
        BoundLoader {
            id: current
            objectName: "buttonContent"
            anchors.centerIn: parent
            sourceComponent: button.icon ? button.icon : svgIcon
            property string key: button.icon ? "view" : button.iconAsset
            onKeyChanged: crossFade.restart()
        }

        NumberAnimation {
            id: crossFade
            target: current
            property: "opacity"
            from: 0
            to: 1
            duration: 300
        }

        MouseArea {
            objectName: "buttonArea"
            anchors.fill: parent
            cursorShape: button.tapAction ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: button.tap()
        }
    }

    Component {
        id: svgIcon
        TintedSvgIcon {
            objectName: "buttonIcon"
            width: button.iconSize
            height: button.iconSize
            source: button.iconAsset
            colour: button.iconColour
            Behavior on colour {
                ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
            }
        }
    }

    Component {
        id: textTooltip
        Item {
            implicitWidth: label.implicitWidth + 15
            implicitHeight: label.implicitHeight + 15
            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }
            AppText {
                id: label
                anchors.centerIn: parent
                text: button.tooltipText
                font.pixelSize: 11
                font.weight: 200
            }
        }
    }
}
