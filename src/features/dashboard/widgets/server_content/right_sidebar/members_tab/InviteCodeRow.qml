import QtQuick
import Corvalen

// The invite-code row of the Members tab: the code box (blurred until tapped), the copy button
// with its "Copied" bubble, and the regenerate button with its countdown and tooltip.
Item {
    id: row

    required property ServerSettingsMembersTabContentState tabState
    readonly property alias copyNotification: copyNotification

    implicitHeight: 30

    SettingsTooltip {
        id: codeTooltip
        objectName: "codeTooltip"
        width: 88
        height: 30
        text: row.tabState.revealed ? "Hide" : "Reveal"

        Item {
            id: codeBox
            objectName: "inviteCodeBox"
            width: 88
            height: 30

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                id: codeFace
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline

                AppText {
                    objectName: "inviteCode"
                    anchors.centerIn: parent
                    text: row.tabState.inviteCodeText
                    font.family: "JetBrainsMono"
                    font.pixelSize: 14
                    font.weight: 200
                }
            }
            // The blurred copy over the code, clipped to the box; it fades out when revealed.
            Item {
                objectName: "inviteCodeBlur"
                anchors.fill: parent
                clip: true
                opacity: row.tabState.revealed ? 0 : 1
                enabled: false

                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut } }

                ShaderEffectSource {
                    id: codeCopy
                    anchors.fill: parent
                    sourceItem: codeFace
                    hideSource: false
                    visible: false
                }
                GaussianBlurLayer {
                    anchors.fill: parent
                    source: codeCopy
                    sigma: 5
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 5
                    color: "#14202025"
                }
            }
            MouseArea {
                objectName: "inviteCodeTap"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.tabState.toggleRevealed()
            }
        }
    }

    AlignedNotification {
        id: copyNotification
        objectName: "copyNotification"
        x: 98
        width: 30
        height: 30
        animationDuration: 300
        displayDuration: 2000
        // Inside a central menu the bubble lies in its notification layer.
        overlayResolver: (item) => ServerSettingsPlacement.notificationOverlayOf(item)

        SettingsTooltip {
            objectName: "copyTooltip"
            width: 30
            height: 30
            text: "Copy Invite Code"
            tooltipEnabled: !row.tabState.copied

            Item {
                objectName: "copyButton"
                width: 30
                height: 30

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
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    source: "assets/icons/copy.svg"
                    colour: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: row.tabState.hasInviteCode ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: row.tabState.copyInviteCode()
                }
            }
        }
    }

    Connections {
        target: row.tabState
        function onCopiedBubbleRequested() { copyNotification.showCustom(copiedContent, true) }
    }

    Component {
        id: copiedContent
        Row {
            objectName: "copiedBubble"
            spacing: 7.5
            TintedSvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                source: "assets/icons/checkmark.svg"
                colour: WidgetPalette.success
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Copied"
                font.pixelSize: 11
                font.weight: 200
            }
        }
    }

    SettingsTooltip {
        objectName: "regenerateTooltip"
        x: 138
        width: row.width - 138
        height: 30
        text: row.tabState.getRegenerateTooltipText

        Item {
            objectName: "regenerateButton"
            width: row.width - 138
            height: 30

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: row.tabState.regenerateEnabled ? DashboardTheme.destructivePill : AppTheme.outline
            }
            Row {
                anchors.centerIn: parent
                spacing: 5

                AppText {
                    objectName: "countdown"
                    visible: row.tabState.inCooldown
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.tabState.countdownText
                    color: AppTheme.secondary
                    font.pixelSize: 14
                    font.weight: 200
                }
                LoadingSpinner {
                    visible: row.tabState.regenerating
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16
                    trackColour: "#12FFFFFF"
                }
                TintedSvgIcon {
                    visible: !row.tabState.regenerating
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    source: "assets/icons/alert.svg"
                    colour: row.tabState.regenerateEnabled ? "white" : AppTheme.secondary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Regenerate Code"
                    color: row.tabState.regenerateEnabled ? "white" : AppTheme.secondary
                    font.pixelSize: 14
                    font.weight: 200
                }
            }
            MouseArea {
                objectName: "regenerateTap"
                anchors.fill: parent
                cursorShape: row.tabState.regenerateEnabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
                onClicked: if (row.tabState.regenerateEnabled) row.tabState.confirmRegenerateInviteCode(row)
            }
        }
    }
}
