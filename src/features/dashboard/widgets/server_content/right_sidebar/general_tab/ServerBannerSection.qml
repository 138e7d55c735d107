pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Corvalen

// The General tab's banner: the 2.25 : 1 area that shows the banner, the placeholder or a
// chosen image and takes dropped files, its badges (Preview, Change, Cancel or Delete), and
// the button below that chooses, uploads or changes it. All it does is the tab state's.
Column {
    id: section

    required property ServerSettingsGeneralTabContentState tabState
    property string assetsCookieHeader
    readonly property bool uploading: section.tabState.isUploadingBanner

    spacing: 10

    Item {
        id: area
        objectName: "bannerArea"
        width: section.width
        height: width / 2.25

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }

        Rectangle {
            anchors.fill: parent
            radius: 5
            color: AppTheme.outline
        }

        // Fades the new content in whenever what it shows changes.
        BoundLoader {
            id: content
            objectName: "bannerContent"
            readonly property string key: section.tabState.bannerContent + "|" + section.tabState.bannerPhase + "|"
                                          + section.tabState.selectedBannerName + "|" + section.tabState.bannerMediaId + "|"
                                          + section.tabState.bannerThumbnailUrl
            anchors.fill: parent
            sourceComponent: {
                switch (section.tabState.bannerContent) {
                case ServerSettingsGeneralTabContentState.Loading: return shimmer
                case ServerSettingsGeneralTabContentState.Thumbnail: return thumbnail
                case ServerSettingsGeneralTabContentState.Selected: return selected
                }
                return placeholder
            }
            onKeyChanged: crossFade.restart()
        }

        NumberAnimation {
            id: crossFade
            target: content
            property: "opacity"
            from: 0
            to: 1
            duration: 300
        }

        Rectangle {
            anchors.fill: parent
            radius: 5
            color: "transparent"
            border.width: 1
            border.color: section.tabState.isDraggingBanner ? AppTheme.cyan : "transparent"
            Behavior on border.color {
                ColorAnimation { duration: 300 }
            }
        }

        DropArea {
            objectName: "bannerDropArea"
            anchors.fill: parent
            onEntered: section.tabState.setDraggingBanner(true)
            onExited: section.tabState.setDraggingBanner(false)
            onDropped: (drop) => section.tabState.dropBanner(drop.urls,
                drop.getDataAsArrayBuffer(section.tabState.bannerDropFormat(drop.urls)))
        }

        Rectangle {
            objectName: "previewBadge"
            x: 10
            y: 10
            width: 56
            height: 20
            radius: 5
            color: AppTheme.outline
            border.width: AppTheme.borderOutlineWidth
            border.color: AppTheme.borderOutlineColour
            opacity: section.tabState.isPreviewingBanner ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 300 } }

            AppText {
                anchors.centerIn: parent
                text: "Preview"
                font.pixelSize: 12
            }
        }

        BannerBadge {
            objectName: "changeBadge"
            x: 71
            y: 10
            label: "Change"
            icon: "assets/icons/change.svg"
            iconSize: 14
            colour: "white"
            shown: section.tabState.isPreviewingBanner
            inert: section.uploading
            onTapped: section.tabState.onChooseBannerPressed()
        }

        BannerBadge {
            objectName: "rightBadge"
            readonly property bool cancels: section.tabState.rightBadgeIsCancel
            x: area.width - 10 - width
            y: 10
            label: cancels ? "Cancel" : "Delete"
            icon: cancels ? "assets/icons/close.svg" : "assets/icons/delete.svg"
            iconSize: cancels ? 8.17 : 14
            colour: DashboardTheme.destructiveText
            shown: section.tabState.showsRightBadge
            inert: section.uploading
            onTapped: section.tabState.pressRightBadge(section)
        }
    }

    Item {
        id: button
        objectName: "bannerButton"
        readonly property bool active: section.tabState.bannerButtonEnabled
        width: section.width
        height: 30

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }

        Rectangle {
            anchors.fill: parent
            radius: 5
            color: AppTheme.outline
            border.width: AppTheme.borderOutlineWidth
            border.color: AppTheme.borderOutlineColour
        }

        GradientBox {
            objectName: "bannerButtonGradient"
            anchors.fill: parent
            radius: 5
            colours: WidgetPalette.brandGradientFaded
            start: Qt.point(0, 0.5)
            end: Qt.point(1, 0.5)
            opacity: section.tabState.isPreviewingBanner && button.active ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }

        FadingShimmer {
            anchors.fill: parent
            borderRadius: 5
            loading: section.tabState.isLoadingBanner && !section.uploading
        }

        LoadingSpinner {
            anchors.centerIn: parent
            size: 16
            visible: section.uploading
        }

        AppText {
            id: label
            objectName: "bannerButtonLabel"
            anchors.centerIn: parent
            visible: !section.uploading && !section.tabState.isLoadingBanner
            text: section.tabState.bannerButtonLabel
            font.pixelSize: 14
            font.weight: 325
            onTextChanged: labelFade.restart()
        }

        NumberAnimation {
            id: labelFade
            target: label
            property: "opacity"
            from: 0
            to: 1
            duration: 300
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: button.active ? Qt.PointingHandCursor : Qt.ForbiddenCursor
            onClicked: if (button.active) section.tabState.pressBannerButton()
        }
    }

    Component {
        id: shimmer
        ShimmerLoading {
            borderRadius: 5
        }
    }

    Component {
        id: placeholder
        ControlledGifImage {
            objectName: "bannerPlaceholder"
            source: ":/assets/images/thumbnail_image.png"
            fit: ControlledGifImage.Cover
            cornerRadius: 5
        }
    }

    Component {
        id: thumbnail
        ControlledGifImage {
            objectName: "bannerThumbnail"
            source: section.tabState.bannerThumbnailUrl
            cookieHeader: section.assetsCookieHeader
            fit: ControlledGifImage.Cover
            cornerRadius: 5
            errorView: placeholder
        }
    }

    Component {
        id: selected
        ControlledGifImage {
            objectName: "selectedBanner"
            source: section.tabState.selectedBannerPath
            bytes: section.tabState.selectedBannerBytes ? section.tabState.selectedBannerBytes : new ArrayBuffer(0)
            fit: ControlledGifImage.Cover
            cornerRadius: 5
            errorView: placeholder
        }
    }

    FileDialog {
        id: picker
        fileMode: FileDialog.OpenFile
        nameFilters: section.tabState.bannerNameFilters
        onAccepted: section.tabState.chooseBanner(picker.selectedFile)
    }

    Connections {
        target: section.tabState
        function onChooseBannerFileRequested() { picker.open() }
    }
}
