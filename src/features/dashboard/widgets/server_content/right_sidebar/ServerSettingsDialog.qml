pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The Server Settings dialog on the page stack: the "General", "Members" and "Bans" tabs and
// the one red row ("Delete Server" for the creator, else "Leave Server") in a CentralMenu, with
// the dialog's banner rising out of the card's top edge.
Item {
    id: page

    required property ServerSettingsDialogState dialog
    readonly property alias menu: menu

    // The route's one close asks this first.
    function mayClose(): bool { return page.dialog.mayClose() }

    objectName: "serverSettingsDialog"
    anchors.fill: parent

    NotificationBannerSlot {
        objectName: "serverSettingsNotificationSlot"
        anchors.horizontalCenter: parent.horizontalCenter
        y: menu.y
        notifications: page.dialog.notifications
    }

    CentralMenu {
        id: menu
        objectName: "serverSettingsMenu"
        anchors.centerIn: parent
        title: "Server Settings"
        fixedHeight: true
        tabs: [
            CentralMenuTab {
                label: "General"
                iconPath: "assets/icons/settings.svg"
                iconSize: 14
                content: Component {
                    ServerSettingsGeneralTabContent {
                        dialog: page.dialog
                    }
                }
            },
            CentralMenuTab {
                label: "Members"
                iconPath: "assets/icons/members.svg"
                iconSize: 14
                content: Component {
                    ServerSettingsMembersTabContent {
                        dialog: page.dialog
                    }
                }
            },
            CentralMenuTab {
                label: "Bans"
                iconPath: "assets/icons/bans.svg"
                iconSize: 14
                content: Component {
                    ServerSettingsBansTabContent {
                        dialog: page.dialog
                    }
                }
            }
        ]
        tabButtons: [
            CentralMenuTabButton {
                label: page.dialog.isCreator ? "Delete Server" : "Leave Server"
                iconPath: page.dialog.isCreator ? "assets/icons/delete.svg" : "assets/icons/leave.svg"
                onTap: page.dialog.tapFooterButton(menu)
            }
        ]
    }
}
