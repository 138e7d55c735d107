pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One media item over the content area: the media on the left, the 410 px panel on the right
// with its two pages above the action row, and the close button at the top right. Escape
// walks the state's chain; clicks outside the media area, the panel and the close button
// reach the route's barrier, which closes the view.
FocusScope {
    id: view

    required property MaximizedMediaViewState dialog

    objectName: "maximizedMediaView"
    anchors.fill: parent

    // Escape from the focus node or from any text in the view that leaves it alone (the
    // new-comment box, the metadata's selection) walks the view's chain before the route sees it.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && !event.isAutoRepeat)
            event.accepted = view.dialog.handleEscape()
    }

    // The focus node: keys come here once the view shows and after every menu or page change.
    Item {
        id: focusNode
        objectName: "MaximizedMediaViewFocus"
        anchors.fill: parent
        focus: true
    }

    Connections {
        target: view.dialog
        function onFocusRequested() { focusNode.forceActiveFocus() }
        function onDownloadResultShown() { downloadBubble.showCustom(downloadResult, false) }
        function onDownloadResultHidden() { downloadBubble.hide() }
    }

    Component {
        id: downloadRing
        ProgressCircle {
            objectName: "downloadRing"
            progress: view.dialog.downloadFraction
            trackColour: AppTheme.secondary
        }
    }

    Component {
        id: downloadIdleTooltip
        Item {
            implicitWidth: idleColumn.implicitWidth + 15
            implicitHeight: idleColumn.implicitHeight + 15
            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }
            Column {
                id: idleColumn
                anchors.centerIn: parent
                spacing: 2
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Download"
                    font.pixelSize: 11
                    font.weight: 200
                }
                AppText {
                    objectName: "downloadSize"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.dialog.itemSizeText
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }
            }
        }
    }

    Component {
        id: downloadProgressTooltip
        Item {
            implicitWidth: progressContent.implicitWidth + 15
            implicitHeight: progressContent.implicitHeight + 15
            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }
            TransferProgressTooltipContent {
                id: progressContent
                objectName: "downloadProgressTooltip"
                anchors.centerIn: parent
                fraction: view.dialog.downloadFraction
                bytesDone: view.dialog.downloadReceived
                bytesTotal: view.dialog.downloadTotal
                bytesPerSecond: view.dialog.downloadRate
            }
        }
    }

    Component {
        id: downloadResult
        DownloadProgressNotificationContent {
            status: view.dialog.downloadStatus
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: 40

        Item {
            id: mediaArea
            objectName: "maximizedMediaArea"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: panel.left
            anchors.rightMargin: 10

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            BoundLoader {
                objectName: "imageViewerLoader"
                anchors.fill: parent
                active: view.dialog.mediaAreaReady && view.dialog.imageViewer !== null
                sourceComponent: ServerMediaImageViewer {
                    viewer: view.dialog.imageViewer
                }
            }

            BoundLoader {
                objectName: "videoPlayerLoader"
                anchors.fill: parent
                active: view.dialog.mediaAreaReady && view.dialog.videoPlayer !== null
                sourceComponent: ServerMediaVideoPlayer {
                    player: view.dialog.videoPlayer
                    onFocusReturned: focusNode.forceActiveFocus()
                }
            }
        }

        Rectangle {
            id: panel
            objectName: "panel"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 410
            radius: 12
            color: MaximizedMediaColours.bgCardDarkAlpha
            border.width: 1
            border.color: AppTheme.outline
            // Drawn into a texture of its own, again only when it changes, and laid over the
            // window as one picture: the media beside it redraws the window with every video
            // frame or zoom step, which drew each of the panel's few dozen pieces again.
            layer.enabled: true
            layer.smooth: true
            layer.textureSize.width: Math.ceil(panel.width * panel.WindowContentScaleScope.scale * Screen.devicePixelRatio)
            layer.textureSize.height: Math.ceil(panel.height * panel.WindowContentScaleScope.scale * Screen.devicePixelRatio)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            Item {
                id: inner
                anchors.fill: parent
                anchors.margins: 10

                // Each page keeps 10 px free on its right; the pager is 10 px wider than the
                // panel's inside and clipped to it, so the pages slide past with a 10 px gap.
                Item {
                    id: pagerArea
                    objectName: "pager"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: actionRow.top
                    anchors.bottomMargin: 10
                    width: parent.width
                    clip: true

                    Row {
                        id: pages
                        objectName: "pages"
                        x: -view.dialog.metadataPage * (inner.width + 10)
                        height: parent.height
                        Behavior on x {
                            NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
                        }

                        Item {
                            objectName: "commentsPage"
                            width: inner.width + 10
                            height: pages.height

                            MaximizedCommentsPage {
                                width: inner.width
                                height: parent.height
                                innerWidth: inner.width
                                // The panel is a layer of its own: its fill is all that lies
                                // behind the pages in it.
                                backdrop: panel.color
                                dialog: view.dialog
                            }
                        }

                        Item {
                            objectName: "metadataPage"
                            width: inner.width + 10
                            height: pages.height

                            MaximizedMetadataView {
                                width: inner.width
                                height: parent.height
                                metadata: view.dialog.metadataView
                            }
                        }
                    }
                }

                Row {
                    id: actionRow
                    objectName: "actionRow"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    spacing: 10

                    AlignedNotification {
                        id: downloadBubble
                        objectName: "downloadBubble"
                        width: 30
                        height: 30
                        animationDuration: 300
                        displayDuration: 2000

                        MaximizedActionButton {
                            id: downloadButton
                            objectName: "downloadButton"
                            backgroundColour: MaximizedMediaColours.bgCardSecondaryDarkAlpha
                            iconAsset: "assets/icons/download.svg"
                            iconSize: 16
                            icon: view.dialog.isDownloading ? downloadRing : null
                            tooltipContent: view.dialog.showDownloadResult ? null
                                            : (view.dialog.isDownloading ? downloadProgressTooltip : downloadIdleTooltip)
                            tapAction: view.dialog.isDownloading ? null : () => view.dialog.downloadMedia(downloadButton)
                        }
                    }

                    MaximizedActionButton {
                        objectName: "metadataButton"
                        backgroundColour: MaximizedMediaColours.bgCardSecondaryDarkAlpha
                        iconAsset: "assets/icons/brackets.svg"
                        iconSize: 18
                        iconColour: view.dialog.isMetadataOpen ? AppTheme.cyan : "white"
                        tooltipText: "Metadata"
                        tapAction: () => view.dialog.toggleMetadata()
                    }

                    MaximizedActionButton {
                        objectName: "deleteButton"
                        visible: view.dialog.canDeleteMedia
                        backgroundColour: MaximizedMediaColours.bgCardSecondaryDarkAlpha
                        iconAsset: "assets/icons/delete.svg"
                        iconSize: 18
                        iconColour: DashboardTheme.destructiveText
                        tooltipText: "Delete"
                        tapAction: () => view.dialog.showDeleteConfirmation = true
                    }
                }
            }

            ConfirmationOverlay {
                objectName: "deleteConfirmation"
                showing: view.dialog.showDeleteConfirmation
                message: "Are you sure you want to delete this media?"
                subMessage: "This action cannot be undone."
                confirmText: "Yes"
                cancelText: "No"
                confirmEnabled: !view.dialog.isDeletingMedia
                loading: view.dialog.isDeletingMedia
                borderRadius: 12
                onConfirm: view.dialog.deleteMedia()
                onCancel: view.dialog.showDeleteConfirmation = false
            }
        }
    }

    Item {
        objectName: "closeButton"
        width: 32
        height: 32
        y: 4
        anchors.right: parent.right
        anchors.rightMargin: 40

        TintedSvgIcon {
            anchors.centerIn: parent
            width: 10
            height: 10
            source: "assets/icons/close.svg"
            colour: "white"
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: view.dialog.requestClose()
        }
    }
}
