import QtQuick
import Corvalen

// An empty list's message: its icon, a gap and the centred text, only as tall as they are.
Column {
    id: emptyState

    property string iconPath
    property string message
    property real iconSize: 24
    property real gap: 5

    spacing: emptyState.gap

    TintedSvgIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        width: emptyState.iconSize
        height: emptyState.iconSize
        source: emptyState.iconPath
        colour: DashboardTheme.emptyStateIcon
    }

    AppText {
        objectName: "emptyStateText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: emptyState.message
        color: DashboardTheme.emptyStateText
        font.pixelSize: 12
        font.weight: 325
        horizontalAlignment: Text.AlignHCenter
    }
}
