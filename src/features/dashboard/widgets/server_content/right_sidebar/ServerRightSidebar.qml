import QtQuick
import Corvalen

// The selected server's right sidebar: its title, the members and the storage footer. This
// form draws the panel and the title; the rest comes with server administration, from the
// selected server's state.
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

    Rectangle {
        width: AppTheme.borderOutlineWidth
        height: parent.height
        color: AppTheme.borderOutlineColour
    }

    ServerTitleState {
        id: titleState
        key: rightSidebar.serverTitleKey
        dashboard: rightSidebar.dashboard
    }

    AppText {
        objectName: "serverTitle"
        x: rightSidebar.spacing
        width: rightSidebar.width - 2 * rightSidebar.spacing
        height: rightSidebar.headerHeight
        text: ShownText.lines(rightSidebar.server.serverName)
        font.pixelSize: 16
        font.weight: 325
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
