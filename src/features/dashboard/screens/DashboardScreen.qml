pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The dashboard: the left sidebar with the servers and the user tab's place, and the content
// area of the selected server, all drawn from the state, which owns everything they show.
DashboardScreenState {
    id: dashboard
    objectName: "dashboardScreen"

    // The frame's page stack and overlay layer (an OverlayHost).
    readonly property var overlays: AppFrame.overlayHost

    Rectangle {
        anchors.fill: parent
        color: AppTheme.window
    }

    SelectedServer {
        id: selected
        model: dashboard.servers
        serverId: dashboard.selectedServerId
    }

    LeftSidebar {
        id: sidebar
        objectName: "leftSidebar"
        height: parent.height
        serversLoading: dashboard.serversLoading
        servers: dashboard.servers
        selectedServerId: dashboard.selectedServerId
        selectedIndex: selected.index
        selectedAccentColour: selected.accentColour
        assetsCookieHeader: dashboard.assetsCookieHeader
        onServerTapped: (serverId) => dashboard.tapServer(serverId)
        onServerSecondaryTapped: (serverId, globalPosition) => dashboard.showServerBannerContextMenu(serverId, globalPosition)
    }

    // The user tab over the sidebar's last row: a skeleton while the user loads, nothing when
    // the user failed to load.
    BoundLoader {
        objectName: "userTabLoader"
        x: sidebar.x + sidebar.userTabSlot.x
        y: sidebar.y + sidebar.userTabSlot.y
        width: sidebar.userTabSlot.width
        height: sidebar.userTabSlot.height
        active: dashboard.userLoading || dashboard.hasUser
        sourceComponent: dashboard.userLoading ? userTabLoading : userTab
    }

    Component {
        id: userTabLoading
        UserTabLoading { }
    }

    Component {
        id: userTab
        UserTab {
            objectName: "userTab"
            username: dashboard.username
            identifier: dashboard.userIdentifier
            usernameUpdatedAt: dashboard.usernameUpdatedAt
            identifierUpdatedAt: dashboard.identifierUpdatedAt
            profilePictureUrl: dashboard.avatarSource
            assetsCookieHeader: dashboard.assetsCookieHeader
            screenState: dashboard
            onUserInfoRefresh: dashboard.refreshUserInfo()
            onProfilePictureChanged: (source) => dashboard.updateUserProfilePicture(source)
        }
    }

    // A banner's context menu: its rows by the user's role in that server.
    Component {
        id: bannerMenu

        Item {
            id: entry

            property string serverId
            property point at
            readonly property var actions: dashboard.serverBannerMenuActions(entry.serverId)
            readonly property var rows: [settingsRow, deleteRow, leaveRow]

            function run(action) { dashboard.overlays.remove(entry); dashboard.runServerBannerMenuAction(entry.serverId, action) }

            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                dismissOnEscape: true
                onDismiss: dashboard.overlays.remove(entry)
            }

            OnClickMenu {
                objectName: "serverBannerMenu"
                x: entry.at.x
                y: entry.at.y
                inset: 3
                tabs: entry.rows.filter((row) => entry.actions.includes(row.action))
            }

            OnClickMenuTab {
                id: settingsRow
                readonly property string action: "settings"
                label: "Server Settings"
                iconPath: "assets/icons/settings.svg"
                onTap: entry.run(settingsRow.action)
            }
            OnClickMenuTab {
                id: deleteRow
                readonly property string action: "delete"
                label: "Delete Server"
                iconPath: "assets/icons/delete.svg"
                textColour: DashboardTheme.destructiveText
                hoverColour: DashboardTheme.destructivePill
                onTap: entry.run(deleteRow.action)
            }
            OnClickMenuTab {
                id: leaveRow
                readonly property string action: "leave"
                label: "Leave Server"
                iconPath: "assets/icons/leave.svg"
                textColour: DashboardTheme.destructiveText
                hoverColour: DashboardTheme.destructivePill
                onTap: entry.run(leaveRow.action)
            }
        }
    }

    function showServerBannerContextMenu(serverId, globalPosition) { dashboard.overlays.insert(bannerMenu, {serverId: serverId, at: dashboard.overlays.mapFromGlobal(globalPosition.x, globalPosition.y)}) }

    // A media tab's default-tab menu: its one row, "Make Default Tab" or the disabled "Current
    // Default Tab"; nothing while no server is selected.
    function showMediaTabContextMenu(tab, globalPosition) { if (dashboard.defaultTabMenuRows(tab).length > 0) dashboard.overlays.insert(tabMenu, {tab: tab, at: dashboard.overlays.mapFromGlobal(globalPosition.x, globalPosition.y)}) }

    Component {
        id: tabMenu

        Item {
            id: tabEntry

            property int tab
            property point at
            readonly property var row: dashboard.defaultTabMenuRows(tabEntry.tab)[0]

            function tapped() { dashboard.overlays.remove(tabEntry); if (defaultTabRow.enabled) dashboard.makeDefaultTab(tabEntry.tab) }

            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                dismissOnEscape: true
                onDismiss: dashboard.overlays.remove(tabEntry)
            }

            OnClickMenu {
                objectName: "defaultTabMenu"
                x: tabEntry.at.x
                y: tabEntry.at.y
                inset: 3
                tabs: [defaultTabRow]
            }

            OnClickMenuTab {
                id: defaultTabRow
                label: tabEntry.row.label
                iconPath: tabEntry.row.iconPath
                iconColour: tabEntry.row.iconColour
                enabled: tabEntry.row.enabled
                onTap: tabEntry.tapped()
            }
        }
    }

    // The selected server's frame fills what the sidebar leaves.
    Item {
        id: content
        objectName: "contentArea"
        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height

        ServerContent {
            objectName: "serverContent"
            anchors.fill: parent
            server: dashboard.selectedServer
            serverTitleKey: dashboard.serverTitleKey
            dashboard: dashboard
            rightSidebarWidth: sidebar.width
            headerHeight: 55
            spacing: 10
            ownAvatarUrl: dashboard.avatarSource
            assetsCookieHeader: dashboard.assetsCookieHeader
            serverNameController: dashboard.serverNameController
            onTabChangeRequested: (tab) => dashboard.changeTab(tab)
            onRefreshRequested: dashboard.refreshSelectedServerData()
            onStorageRefreshRequested: (serverId) => dashboard.storageChanged(serverId)
            onMediaUploaded: (serverId, mediaContext, mediaId) => dashboard.mediaUploaded(serverId, mediaContext, mediaId)
            onTabContextMenuRequested: (tab, globalPosition) => dashboard.showMediaTabContextMenu(tab, globalPosition)
            // The sidebar's requests ask as the banner menu's rows do, then leave or delete.
            onLeaveServerRequested: dashboard.runServerBannerMenuAction(dashboard.selectedServerId, "leave")
            onDeleteServerRequested: dashboard.runServerBannerMenuAction(dashboard.selectedServerId, "delete")
        }

        // The dashboard's own notifications (leaving and deleting a server), over the content;
        // while the add-server dialog is open its messages are that dialog's.
        BannerNotificationState {
            id: notifications
        }

        function followNotification() { if (dashboard.notificationMessage === "" || dashboard.addServerMenuOpen) notifications.clear(); else notifications.show(dashboard.notificationMessage, dashboard.notificationType) }

        Connections {
            target: dashboard
            function onNotificationChanged() { content.followNotification() }
            function onAddServerMenuOpenChanged() { content.followNotification() }
        }

        // The card rises out of the media area's top edge over the main column; its lower half,
        // meant to sit behind a panel, is cut off there.
        Item {
            x: 20 + (content.width - sidebar.width - 40 - width) / 2
            width: 617
            height: 20 + 38.25 + 20
            z: 1
            clip: true

            NotificationBannerSlot {
                objectName: "dashboardNotificationSlot"
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height
                notifications: notifications
            }
        }
    }
}
