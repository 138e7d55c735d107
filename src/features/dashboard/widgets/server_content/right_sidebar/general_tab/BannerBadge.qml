pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// A 20 × 20 icon button over the banner with its hover label above it. It fades in and out
// and takes no pointer while hidden; while `inert` it shows the forbidden cursor and does nothing.
AlignedTooltip {
    id: badge

    property string label
    property string icon
    property real iconSize: 14
    property color colour: "white"
    property bool shown: false
    property bool inert: false

    signal tapped()

    width: 20
    height: 20
    opacity: badge.shown ? 1 : 0
    enabled: badge.shown
    Behavior on opacity { NumberAnimation { duration: 300 } }
    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    waitDuration: 0
    animationType: AlignedTooltip.Fade
    duration: 300
    overflowMargin: 10
    tooltipEnabled: badge.shown
    content: Component {
        Bubble {
            AppText { text: badge.label; font.pixelSize: 11; font.weight: 200 }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: AppTheme.outline
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    TintedSvgIcon {
        id: glyph
        objectName: "badgeIcon"
        anchors.centerIn: parent
        width: badge.iconSize
        height: badge.iconSize
        source: badge.icon
        colour: badge.colour
        onSourceChanged: iconFade.restart()
    }

    NumberAnimation {
        id: iconFade
        target: glyph
        property: "opacity"
        from: 0
        to: 1
        duration: 300
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: badge.inert ? Qt.ForbiddenCursor : Qt.PointingHandCursor
        onClicked: if (!badge.inert) badge.tapped()
    }
}
