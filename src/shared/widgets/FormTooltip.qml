pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The info icon after a field's label; hovering it shows the field's rules in a bubble above it.
AlignedTooltip {
    id: root

    property string text

    waitDuration: 0
    duration: 300
    animationType: AlignedTooltip.Fade
    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    overflowMargin: 10
    width: 14
    height: 14

    TintedSvgIcon {
        width: 14
        height: 14
        source: "assets/icons/info.svg"
        colour: AppTheme.secondary
    }

    content: Component {
        Bubble {
            AppText {
                text: root.text
                font.pixelSize: 11
                font.weight: 200
            }
        }
    }
}
