import QtQuick
import Corvalen

// The selected server's right sidebar: its title, the members and the storage footer. This
// form draws the panel and the title; the rest comes with server administration, from these
// inputs.
Rectangle {
    id: rightSidebar

    // Where the title's state registers, so the dashboard reaches it.
    property ServerTitleKey serverTitleKey: null
    property real headerHeight: 55
    property real spacing: 10
    property string serverName
    property string serverId
    property string creatorId
    property string bannerUrl
    property string assetsCookieHeader
    property var members: []
    property var currentUser: ({})
    property string ownAvatarUrl
    property var storage: ({})
    property bool loading: false
    property TextController serverNameController: null
    // "#" and six hexadecimal digits.
    property string accentColour: "#FFFFFF"
    // The dashboard: its request objects and the rename, banner, name and colour hand-offs.
    property DashboardScreenState dashboard: null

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
        key: rightSidebar.serverTitleKey
    }

    AppText {
        objectName: "serverTitle"
        x: rightSidebar.spacing
        width: rightSidebar.width - 2 * rightSidebar.spacing
        height: rightSidebar.headerHeight
        text: ShownText.lines(rightSidebar.serverName)
        font.pixelSize: 16
        font.weight: 325
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
