pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The frame right of the left sidebar: for the selected server the navigation bar and the media
// area, and the right sidebar sliding in from the right edge. It holds nothing of its own: the
// views below read the selected server's state, which keeps the last server while a
// deselection slides the sidebar out and fades the media area.
Item {
    id: frame

    required property SelectedServerState server
    property ServerTitleKey serverTitleKey: null
    // Whose actions the right sidebar's Server Settings dialog calls.
    property DashboardScreenState dashboard: null
    property real rightSidebarWidth: 240
    property real headerHeight: 55
    property real spacing: 10
    property string ownAvatarUrl
    property string assetsCookieHeader
    property TextController serverNameController: null

    signal tabChangeRequested(int tab)
    signal tabContextMenuRequested(int tab, point globalPosition)
    signal refreshRequested()
    signal storageRefreshRequested(string serverId)
    signal mediaUploaded(string serverId, string mediaContext, string mediaId)
    signal deleteServerRequested()
    signal leaveServerRequested()

    // The upload dialog of this build's server; its answers name that server, whichever is
    // selected by then.
    function openUploadMenu() {
        const id = frame.server.serverId
        ServerMediaUploadMenu.showServerMediaUploadMenu(frame, id, (mediaContext, mediaId) => frame.mediaUploaded(id, mediaContext, mediaId),
                                   () => frame.storageRefreshRequested(id))
    }

    BoundLoader {
        objectName: "mainContentLayer"
        anchors.fill: parent
        opacity: frame.server.selected ? 1 : 0
        active: frame.server.selected || opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        sourceComponent: Item {
            objectName: "mainContent"

            ServerMediaNavigationBar {
                objectName: "navigationBar"
                x: 20
                y: 20
                width: frame.width - frame.rightSidebarWidth - 40
                height: 38.25
                server: frame.server
                onUpload: frame.openUploadMenu()
                onTabSelected: (index) => { if (index >= 0 && index <= 2) frame.tabChangeRequested(index) }
                onTabSecondaryTapUp: (index, globalPosition) => { if (index >= 0 && index <= 2) frame.tabContextMenuRequested(index, globalPosition) }
            }

            ServerMediaContent {
                objectName: "mediaArea"
                x: 20
                y: 20 + 38.25 + 20
                width: frame.width - frame.rightSidebarWidth - 40
                height: frame.height - y
                server: frame.server
                currentUserAvatar: frame.ownAvatarUrl
                assetsCookieHeader: frame.assetsCookieHeader
            }
        }
    }

    BoundLoader {
        objectName: "emptyMainContentLayer"
        anchors.fill: parent
        opacity: frame.server.selected ? 0 : 1
        active: !frame.server.selected || opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        sourceComponent: Item {
            objectName: "emptyMainContent"
        }
    }

    // 1 slid in, 0 slid out; created in place when a server is selected at the start.
    AnimationController {
        id: slide
        duration: 300
        curve: Curves.easeOutCubic
        reverseCurve: Curves.easeInCubic
        Component.onCompleted: slide.setValue(frame.server.selected ? 1 : 0)
    }

    Connections {
        target: frame.server
        function onSelectedChanged() { if (frame.server.selected) slide.forward(); else slide.reverse() }
    }

    BoundLoader {
        objectName: "rightSidebarLayer"
        anchors.right: parent.right
        width: frame.rightSidebarWidth
        height: frame.height
        // Kept until it has slid out.
        active: frame.server.selected || slide.value > 0
        transform: Translate { x: (1 - slide.curved) * frame.rightSidebarWidth }

        sourceComponent: ServerRightSidebar {
            server: frame.server
            serverTitleKey: frame.serverTitleKey
            dashboard: frame.dashboard
            headerHeight: frame.headerHeight
            spacing: frame.spacing
            assetsCookieHeader: frame.assetsCookieHeader
            ownAvatarUrl: frame.ownAvatarUrl
            serverNameController: frame.serverNameController
            onDeleteServerRequested: frame.deleteServerRequested()
            onLeaveServerRequested: frame.leaveServerRequested()
            onReloadRequested: frame.refreshRequested()
        }
    }
}
