pragma ComponentBehavior: Bound

import QtQuick
import Corvalen

// The tooltips of the Members and Bans tabs: above the target (bottom-centre 8 px over its
// top-centre), at once, fading in 300 ms, white 11 px text on a 0xFF202025 box. The text is read
// while the tooltip shows, so an open one follows it.
AlignedTooltip {
    id: tooltip

    property string text

    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    waitDuration: 0
    duration: 300
    animationType: AlignedTooltip.Fade

    content: Component {
        Rectangle {
            objectName: "settingsTooltip"
            color: AppTheme.outline
            radius: 5
            width: label.implicitWidth + 15
            height: label.implicitHeight + 10

            AppText {
                id: label
                objectName: "settingsTooltipText"
                anchors.centerIn: parent
                text: tooltip.text
                font.pixelSize: 11
                font.weight: 200
            }
        }
    }
}
