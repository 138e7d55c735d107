import QtQuick
import Corvalen

// The selected server's right sidebar: a 1 px rule along its left edge over a column of the
// server title with its settings button, the members list taking the height left, and the
// storage footer. It holds nothing: everything comes from the selected server's state.
Rectangle {
    id: rightSidebar

    required property SelectedServerState server
    // Where the title's state registers, so the dashboard reaches it.
    property ServerTitleKey serverTitleKey: null
    property DashboardScreenState dashboard: null
    property real headerHeight: 55
    property real spacing: 10
    property string assetsCookieHeader
    property string ownAvatarUrl
    property TextController serverNameController: null

    signal deleteServerRequested()
    signal leaveServerRequested()
    // The dashboard's reload of the selected server's data, keeping what is shown.
    signal reloadRequested()

    objectName: "rightSidebar"
    color: AppTheme.panel

    ServerTitleState {
        id: titleState
        key: rightSidebar.serverTitleKey
        dashboard: rightSidebar.dashboard
    }

    ServerTitle {
        id: title
        x: AppTheme.borderOutlineWidth
        width: rightSidebar.width - AppTheme.borderOutlineWidth
        titleState: titleState
        headerHeight: rightSidebar.headerHeight
        spacing: rightSidebar.spacing
        serverName: rightSidebar.server.serverName
        bannerUrl: rightSidebar.server.bannerUrl
        assetsCookieHeader: rightSidebar.assetsCookieHeader
        isAdmin: rightSidebar.server.currentUserIsAdmin
        loading: rightSidebar.server.sidebarLoading
    }

    ServerMembersList {
        x: AppTheme.borderOutlineWidth
        y: title.height
        width: rightSidebar.width - AppTheme.borderOutlineWidth
        height: rightSidebar.height - title.height - storage.height
        server: rightSidebar.server
        spacing: rightSidebar.spacing
        ownAvatarUrl: rightSidebar.ownAvatarUrl
        assetsCookieHeader: rightSidebar.assetsCookieHeader
    }

    ServerStorageTab {
        id: storage
        x: AppTheme.borderOutlineWidth
        y: rightSidebar.height - height
        width: rightSidebar.width - AppTheme.borderOutlineWidth
        height: rightSidebar.headerHeight
        server: rightSidebar.server
        spacing: rightSidebar.spacing
    }

    Rectangle {
        width: AppTheme.borderOutlineWidth
        height: parent.height
        color: AppTheme.borderOutlineColour
    }
}
