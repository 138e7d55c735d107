import QtQuick
import Corvalen

// The General tab of Server Settings: the server's name with its save button, the banner with
// its formats, and the accent colour swatch that opens the colour menu beside it.
Item {
    id: tab

    required property ServerSettingsDialogState dialog
    readonly property alias tabState: tabState

    objectName: "ServerSettingsGeneralTabContent"

    ServerSettingsGeneralTabContentState {
        id: tabState
        dialog: tab.dialog
        swatch: swatch
        menuComponent: Component { AccentColourMenuEntry { } }
    }

    ScrollFadeContainer {
        anchors.fill: parent
        fadeFraction: 0.05

        Flickable {
            id: scroll
            objectName: "generalTabScroll"
            anchors.fill: parent
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: scroll.width

                Row {
                    AppText {
                        text: "Server Name "
                        color: AppTheme.secondary
                        font.pixelSize: 12
                    }
                    FormTooltip {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Server name must\n• be between 4-48 characters"
                    }
                }

                Item { width: 1; height: 10 }

                Item {
                    width: column.width
                    height: 30

                    ShimmerLoading {
                        objectName: "nameShimmer"
                        width: parent.width - 40
                        height: 30
                        borderRadius: 5
                        opacity: tabState.isLoadingServerInfo ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                    }
                    ShimmerLoading {
                        x: parent.width - 30
                        width: 30
                        height: 30
                        borderRadius: 5
                        opacity: tabState.isLoadingServerInfo ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                    }

                    Row {
                        width: parent.width
                        spacing: 10
                        opacity: tabState.isLoadingServerInfo ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }

                        FormTextField {
                            objectName: "serverNameField"
                            width: parent.width - 40
                            height: 30
                            maxLength: 48
                            pattern: "^.{4,48}$"
                            controller: tab.dialog.serverNameController
                            style: Qt.font({ family: "Lexend", pixelSize: 14, weight: 200, letterSpacing: 0.1 })
                            onValidityChanged: (valid) => tabState.reportNameValidity(valid)
                        }

                        GradientButtonMini {
                            objectName: "saveNameButton"
                            icon: "assets/icons/edit.svg"
                            size: 30
                            spinnerSize: 16
                            backgroundColour: AppTheme.outline
                            buttonEnabled: tabState.canSaveName
                            loading: tabState.isSavingName
                            onPressed: tabState.saveName()
                        }
                    }
                }

                Item { width: 1; height: 20 }

                Row {
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Banner  "
                        color: AppTheme.secondary
                        font.pixelSize: 12
                    }
                    SupportedFormatsPills {
                        anchors.verticalCenter: parent.verticalCenter
                        categories: [SupportedFormatsCategory.Image]
                        sizeLimit: "10 MB"
                    }
                }

                Item { width: 1; height: 10 }

                ServerBannerSection {
                    width: column.width
                    tabState: tabState
                    assetsCookieHeader: tab.dialog.assetsCookieHeader
                }

                Item { width: 1; height: 20 }

                AppText {
                    text: "Accent Colour"
                    color: AppTheme.secondary
                    font.pixelSize: 12
                }

                Item { width: 1; height: 10 }

                Item {
                    id: swatch
                    objectName: "accentSwatch"
                    width: 80
                    height: 45

                    ShimmerLoading {
                        anchors.fill: parent
                        borderRadius: 5
                        visible: tabState.isLoadingServerInfo
                    }

                    BoxShadow {
                        anchors.fill: parent
                        radius: 5
                        visible: !tabState.isLoadingServerInfo
                    }

                    Rectangle {
                        objectName: "swatchFill"
                        anchors.fill: parent
                        radius: 5
                        visible: !tabState.isLoadingServerInfo
                        color: tabState.displayedColour
                        Behavior on color {
                            enabled: tabState.animateAccentSwatch
                            ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
                        }

                        TintedSvgIcon {
                            x: parent.width - 4 - 12
                            y: 4
                            width: 12
                            height: 12
                            source: "assets/icons/edit.svg"
                            colour: tabState.swatchIsLight ? AppTheme.panel : "white"
                            Behavior on colour { ColorAnimation { duration: 300 } }
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: tabState.isLoadingServerInfo ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                        onClicked: tabState.toggleAccentColourMenu()
                    }
                }
            }
        }
    }
}
