pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The User Settings dialog on the page stack: the "Profile" tab and the "Log Out" row in a
// CentralMenu, with the dialog's own banner notification at the frame's top edge.
Item {
    id: dialog

    // The state of the user tab that opened it; null once the tab has gone.
    property UserTabState host
    property string username
    property string identifier
    property var usernameUpdatedAt: null
    property var identifierUpdatedAt: null
    property string profilePictureUrl
    property string assetsCookieHeader
    readonly property alias menu: menu
    readonly property alias notifications: notifications

    function showDialogNotification(message: string, type: int) { notifications.show(message, type) }

    anchors.fill: parent

    BannerNotificationState {
        id: notifications
        clearDelay: 5000
    }

    NotificationBannerSlot {
        objectName: "dialogNotification"
        anchors.horizontalCenter: parent.horizontalCenter
        y: menu.y
        notifications: notifications
    }

    CentralMenu {
        id: menu
        objectName: "userSettingsMenu"
        anchors.centerIn: parent
        title: "User Settings"
        fixedHeight: true
        tabs: [
            CentralMenuTab {
                label: "Profile"
                iconPath: "assets/icons/user.svg"
                iconSize: 14
                content: Component {
                    UserSettingsProfileTabContent {
                        username: dialog.username
                        identifier: dialog.identifier
                        usernameUpdatedAt: dialog.usernameUpdatedAt
                        identifierUpdatedAt: dialog.identifierUpdatedAt
                        profilePictureUrl: dialog.profilePictureUrl
                        assetsCookieHeader: dialog.assetsCookieHeader
                        onNotify: (message, type) => dialog.showDialogNotification(message, type)
                        onUserInfoRefresh: if (dialog.host) dialog.host.userInfoRefresh()
                        onProfilePictureChanged: (source) => { if (dialog.host) dialog.host.profilePictureChanged(source) }
                    }
                }
            }
        ]
        tabButtons: [
            CentralMenuTabButton {
                label: "Log Out"
                iconPath: "assets/icons/leave.svg"
                onTap: if (dialog.host) dialog.host.confirmLogOut(menu)
            }
        ]
    }
}
