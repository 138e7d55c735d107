pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// Wraps a locked profile field: hovering it tells until when it stays locked.
AlignedTooltip {
    id: tooltip

    property string label
    // formatExactDate of the cool-down's end; "" while the field is editable.
    property string until

    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    waitDuration: 0
    animationType: AlignedTooltip.Fade
    duration: 300
    overflowMargin: 10
    tooltipEnabled: tooltip.until !== ""

    content: Component {
        Bubble {
            Row {
                AppText {
                    objectName: "cooldownLabel"
                    text: tooltip.label + " is on cooldown until "
                    color: AppTheme.secondary
                    font.pixelSize: 11
                }
                AppText {
                    objectName: "cooldownEnd"
                    text: tooltip.until
                    font.pixelSize: 11
                    font.weight: 200
                }
            }
        }
    }
}
