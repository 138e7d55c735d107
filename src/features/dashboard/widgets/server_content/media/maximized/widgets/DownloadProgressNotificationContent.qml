import QtQuick
import Corvalen

// The Download button's bubble: nothing while downloading, then "Downloaded" or "Download
// Failed", cross-fading over 300 ms when the status changes. `status` is 0 downloading,
// 1 complete, 2 failed.
Item {
    id: root

    property int status: 0

    implicitWidth: root.status === 0 ? 0 : content.implicitWidth
    implicitHeight: root.status === 0 ? 0 : content.implicitHeight

    Row {
        id: content
        objectName: "downloadResult"
        spacing: 7.5
        opacity: root.status === 0 ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 300 } }

        TintedSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            source: root.status === 1 ? "assets/icons/checkmark.svg" : "assets/icons/close.svg"
            colour: root.status === 1 ? WidgetPalette.success : DashboardTheme.destructiveText
        }
        AppText {
            objectName: "downloadResultText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.status === 1 ? "Downloaded" : (root.status === 2 ? "Download Failed" : "")
            font.pixelSize: 11
            font.weight: 200
        }
    }
}
