pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The storage footer of the right sidebar: "Storage" with used / capacity, the storage bar and
// its legend; hovering it for 300 ms grows the breakdown per kind out of its top edge.
Item {
    id: footer

    required property SelectedServerState server
    property real spacing: 10

    objectName: "serverStorageTab"
    implicitHeight: 55
    height: implicitHeight

    ServerStorageTabState {
        id: storage
        server: footer.server
    }

    AlignedTooltip {
        objectName: "storageBreakdown"
        anchors.fill: parent
        targetAnchor: Qt.point(0, 0)
        followerAnchor: Qt.point(0, 1)
        waitDuration: 300
        animationType: AlignedTooltip.Size
        duration: 300
        content: Component {
            Item {
                objectName: "breakdownBox"
                implicitWidth: breakdown.implicitWidth + 20
                implicitHeight: breakdown.implicitHeight + 20
                width: implicitWidth
                height: implicitHeight

                // The outline on the top, left and right, rounded only at the top right.
                Rectangle {
                    width: parent.width
                    height: parent.height + 6
                    radius: 5
                    color: AppTheme.borderOutlineColour
                    Rectangle {
                        width: 6
                        height: 6
                        color: parent.color
                    }
                }
                Item {
                    x: AppTheme.borderOutlineWidth
                    y: AppTheme.borderOutlineWidth
                    width: parent.width - 2 * AppTheme.borderOutlineWidth
                    height: parent.height - AppTheme.borderOutlineWidth
                    clip: true
                    Rectangle {
                        width: parent.width
                        height: parent.height + 6
                        radius: 5 - AppTheme.borderOutlineWidth
                        color: AppTheme.panel
                        Rectangle {
                            width: 6
                            height: 6
                            color: parent.color
                        }
                    }
                }

                Column {
                    id: breakdown
                    x: 10
                    y: 10
                    spacing: 4

                    StorageLegendItem { objectName: "videosRow"; label: storage.videosText; colour: AppTheme.cyan }
                    StorageLegendItem { objectName: "imagesRow"; label: storage.imagesText; colour: AppTheme.magenta }
                    StorageLegendItem { objectName: "audioRow"; label: storage.audioText; colour: AppTheme.yellow }
                    StorageLegendItem {
                        objectName: "uploadingRow"
                        visible: storage.showsUploading
                        label: storage.uploadingText
                        colour: "#53535D"
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            color: AppTheme.panel
        }

        Rectangle {
            width: parent.width
            height: AppTheme.borderOutlineWidth
            color: AppTheme.borderOutlineColour
        }

        // Three rows spread evenly in the height.
        Item {
            id: rows
            x: footer.spacing
            width: parent.width - 2 * footer.spacing
            height: parent.height
            readonly property real gap: (height - headingRow.height - bar.height - legend.height) / 4

            Item {
                id: headingRow
                y: rows.gap
                width: parent.width
                height: Math.max(heading.implicitHeight, figure.implicitHeight)

                AppText {
                    id: heading
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Storage"
                    font.pixelSize: 12
                }
                AppText {
                    id: figure
                    objectName: "storageFigure"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: storage.figureText
                    color: AppTheme.secondary
                    font.pixelSize: 11
                }
            }

            Item {
                id: bar
                objectName: "storageBar"
                y: headingRow.y + headingRow.height + rows.gap
                width: parent.width
                height: 7.5

                ShimmerLoading {
                    objectName: "storageBarShimmer"
                    anchors.fill: parent
                    visible: footer.server.sidebarLoading
                    borderRadius: 2
                }

                Rectangle {
                    objectName: "storageTrack"
                    anchors.fill: parent
                    visible: !footer.server.sidebarLoading
                    radius: 2
                    color: AppTheme.outline

                    Repeater {
                        id: pills
                        model: storage.pills
                        StoragePill {
                            required property var modelData
                            required property int index
                            objectName: "storagePill" + index
                            x: storage.pillX(modelData.start, index, pills.count, bar.width)
                            width: storage.pillWidth(modelData.start, modelData.end, pills.count, bar.width)
                            height: bar.height
                            colour: modelData.colour
                            // The bar's rounded ends clip the pills that reach them.
                            roundLeft: x <= 0
                            roundRight: x + width >= bar.width - 0.5
                        }
                    }
                }
            }

            Flow {
                id: legend
                objectName: "storageLegend"
                y: bar.y + bar.height + rows.gap
                width: parent.width
                spacing: 10

                StorageLegendItem { label: "Videos"; colour: AppTheme.cyan }
                StorageLegendItem { label: "Images"; colour: AppTheme.magenta }
                StorageLegendItem { label: "Audio"; colour: AppTheme.yellow }
            }
        }
    }
}
