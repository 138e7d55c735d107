pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Corvalen

// The top of the "Profile" tab: the picture box that takes a click (file dialog) or a dropped
// image, Apply, and cancel or delete. Everything it shows and does is the profile state's.
Column {
    id: section

    required property UserSettingsProfileTabContentState profileState
    property string assetsCookieHeader
    readonly property bool interactive: !section.profileState.isBusy

    spacing: 10

    Row {
        AppText {
            text: "Avatar  "
            color: AppTheme.secondary
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        SupportedFormatsPills {
            anchors.verticalCenter: parent.verticalCenter
            categories: [SupportedFormatsCategory.Image]
            sizeLimit: "10 MB"
        }
    }

    Row {
        spacing: 10

        Item {
            id: box
            objectName: "avatarBox"
            width: 80
            height: 80

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }

            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }

            UserAvatar {
                id: picture
                objectName: "avatarPreview"
                readonly property bool previewing: section.profileState.avatarPhase === UserSettingsProfileTabContentState.AvatarPreview
                anchors.fill: parent
                size: 80
                radius: 5
                source: picture.previewing ? section.profileState.selectedAvatarPath : section.profileState.activeAvatarSource
                bytes: picture.previewing ? section.profileState.selectedAvatarBytes : section.profileState.activeAvatarBytes
                cookieHeader: section.assetsCookieHeader
                opacity: section.profileState.isLoading ? 0 : 1
                Behavior on opacity {
                    NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
                }
            }

            FadingShimmer {
                anchors.fill: parent
                borderRadius: 5
                loading: section.profileState.isLoading
            }

            Rectangle {
                anchors.fill: parent
                radius: 5
                color: Qt.rgba(0, 0, 0, 0.25)
                opacity: hover.containsMouse && section.interactive ? 1 : 0
                Behavior on opacity {
                    NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 5
                    color: AppTheme.outline
                    opacity: 0.75

                    TintedSvgIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        source: "assets/icons/edit.svg"
                        colour: "white"
                    }
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: 5
                color: "transparent"
                border.width: 1
                border.color: section.profileState.isDraggingAvatar ? AppTheme.cyan : "transparent"
                Behavior on border.color {
                    ColorAnimation { duration: 300 }
                }
            }

            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: section.interactive ? Qt.PointingHandCursor : Qt.ForbiddenCursor
                onClicked: if (section.interactive) picker.open()
            }

            DropArea {
                objectName: "avatarDropArea"
                anchors.fill: parent
                onEntered: section.profileState.setDraggingAvatar(true)
                onExited: section.profileState.setDraggingAvatar(false)
                onDropped: (drop) => section.profileState.onAvatarDropped(drop.urls,
                    drop.getDataAsArrayBuffer(section.profileState.avatarDropFormat(drop.urls)))
            }
        }

        AlignedTooltip {
            objectName: "applyTooltip"
            anchors.bottom: box.bottom
            width: 30
            height: 30
            targetAnchor: Qt.point(0.5, 0)
            followerAnchor: Qt.point(0.5, 1)
            offset: Qt.point(0, -8)
            waitDuration: 0
            animationType: AlignedTooltip.Fade
            duration: 300
            overflowMargin: 10
            tooltipEnabled: apply.buttonEnabled && !section.profileState.isUploadingAvatar
            content: Component {
                Bubble {
                    AppText { text: "Apply"; font.pixelSize: 11; font.weight: 200 }
                }
            }

            GradientButtonMini {
                id: apply
                objectName: "applyAvatarButton"
                icon: "assets/icons/checkmark.svg"
                backgroundColour: AppTheme.outline
                size: 30
                iconSize: 18
                spinnerSize: 16
                buttonEnabled: !section.profileState.isLoading
                               && section.profileState.avatarPhase === UserSettingsProfileTabContentState.AvatarPreview
                loading: section.profileState.isUploadingAvatar
                onPressed: section.profileState.applyAvatar()
            }

            FadingShimmer {
                anchors.fill: parent
                borderRadius: 5
                begin: -1.65
                end: 1.35
                loading: section.profileState.isLoading
            }
        }

        AlignedTooltip {
            id: cancelDelete
            objectName: "cancelDeleteTooltip"
            readonly property bool shown: section.profileState.isLoading
                                          || section.profileState.avatarPhase !== UserSettingsProfileTabContentState.NoAvatar
            readonly property bool deletes: section.profileState.cancelDeleteIcon === UserSettingsProfileTabContentState.Delete
            anchors.bottom: box.bottom
            width: 30
            height: 30
            opacity: cancelDelete.shown ? 1 : 0
            enabled: cancelDelete.shown
            Behavior on opacity {
                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
            }
            targetAnchor: Qt.point(0.5, 0)
            followerAnchor: Qt.point(0.5, 1)
            offset: Qt.point(0, -8)
            waitDuration: 0
            animationType: AlignedTooltip.Fade
            duration: 300
            overflowMargin: 10
            tooltipEnabled: section.interactive
            content: Component {
                Bubble {
                    AppText { text: cancelDelete.deletes ? "Delete" : "Cancel"; font.pixelSize: 11; font.weight: 200 }
                }
            }

            Item {
                objectName: "cancelDeleteButton"
                anchors.fill: parent

                BoxShadow {
                    anchors.fill: parent
                    radius: 5
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 5
                    color: AppTheme.outline
                }

                TintedSvgIcon {
                    objectName: "cancelDeleteIcon"
                    anchors.centerIn: parent
                    visible: section.profileState.cancelDeleteIcon !== UserSettingsProfileTabContentState.NoIcon
                    width: cancelDelete.deletes ? 18 : 10.5
                    height: width
                    source: cancelDelete.deletes ? "assets/icons/delete.svg" : "assets/icons/close.svg"
                    colour: DashboardTheme.destructiveText
                }

                FadingShimmer {
                    anchors.fill: parent
                    borderRadius: 5
                    begin: -1.65
                    end: 1.35
                    loading: section.profileState.isLoading
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: section.interactive ? Qt.PointingHandCursor : Qt.ForbiddenCursor
                    onClicked: section.profileState.pressCancelDelete(section)
                }
            }
        }
    }


    FileDialog {
        id: picker
        fileMode: FileDialog.OpenFile
        nameFilters: section.profileState.avatarNameFilters
        onAccepted: section.profileState.onChooseAvatarPressed(picker.selectedFile)
    }
}
