pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The add-server dialog's page: the "Add a Server" frame centred over the window with its
// "Create" and "Join" tabs, and the dashboard's notification in a banner slot at the frame's
// top edge, behind the frame.
Item {
    id: page

    required property AddServerDialog dialog
    readonly property DashboardScreenState dashboard: page.dialog.dashboard

    objectName: "addServerMenuPage"
    anchors.fill: parent

    Component.onCompleted: {
        page.dialog.pageBuilt(page)
        page.showNotification()
    }

    function showNotification() { if (page.dashboard && page.dashboard.notificationMessage !== "") banner.show(page.dashboard.notificationMessage, page.dashboard.notificationType); else banner.clear() }

    BannerNotificationState {
        id: banner
    }

    Connections {
        target: page.dashboard
        function onNotificationChanged() { page.showNotification() }
    }

    NotificationBannerSlot {
        objectName: "addServerBannerSlot"
        anchors.horizontalCenter: menu.horizontalCenter
        y: menu.y
        notifications: banner
    }

    CentralMenu {
        id: menu
        objectName: "addServerMenu"
        anchors.centerIn: parent
        title: "Add a Server"
        tabs: [
            CentralMenuTab {
                label: "Create"
                iconPath: "assets/icons/edit.svg"
                content: createTab
            },
            CentralMenuTab {
                label: "Join"
                iconPath: "assets/icons/join.svg"
                content: joinTab
            }
        ]
    }

    component FieldLabel: AppText {
        color: AppTheme.secondary
        font.pixelSize: 12
    }

    Component {
        id: createTab

        Column {
            spacing: 10

            Row {
                FieldLabel { text: "Server Name " }
                FormTooltip {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Server name must\n• be between 4-48 characters"
                }
            }

            Row {
                width: parent.width
                spacing: 10

                FormTextField {
                    objectName: "create_server_field"
                    width: parent.width - 10 - 30
                    height: 30
                    maxLength: 48
                    controller: page.dashboard ? page.dashboard.newServerNameController : null
                    pattern: FormPatterns.serverName
                    onValidityChanged: (valid) => page.dialog.createValid = valid
                }

                GradientButtonMini {
                    objectName: "createServerButton"
                    icon: "assets/icons/edit.svg"
                    size: 30
                    spinnerSize: 16
                    backgroundColour: AppTheme.outline
                    buttonEnabled: page.dialog.createValid
                    loading: page.dialog.creating
                    onPressed: page.dialog.create()
                }
            }
        }
    }

    Component {
        id: joinTab

        Column {
            spacing: 10

            Row {
                FieldLabel { text: "Invite Code " }
                FormTooltip {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Invite code must\n• be exactly 8 characters\n• contain only uppercase letters\n• contain only numbers"
                }
            }

            Row {
                width: parent.width
                spacing: 10

                FormTextField {
                    objectName: "join_server_field"
                    width: parent.width - 10 - 30
                    height: 30
                    maxLength: 8
                    controller: page.dashboard ? page.dashboard.inviteCodeController : null
                    pattern: FormPatterns.inviteCode
                    onValidityChanged: (valid) => page.dialog.joinValid = valid

                    AllowedCharactersFormatter { pattern: FormPatterns.inviteCodeCharacters }
                    UpperCaseFormatter {}
                }

                GradientButtonMini {
                    objectName: "joinServerButton"
                    icon: "assets/icons/join.svg"
                    size: 30
                    spinnerSize: 16
                    backgroundColour: AppTheme.outline
                    buttonEnabled: page.dialog.joinValid
                    loading: page.dialog.joining
                    onPressed: page.dialog.join()
                }
            }
        }
    }
}
