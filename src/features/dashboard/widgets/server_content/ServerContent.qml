import QtQuick
import Corvalen

// The frame right of the left sidebar: for the selected server the navigation bar and the media
// area, and the right sidebar sliding in from the right edge. It holds nothing of its own and
// hands every input on to the view that uses it. While a deselection slides the sidebar out and
// fades the media area, both keep showing the server that was selected.
Item {
    id: frame

    property ServerTitleKey serverTitleKey: null
    property bool serverSelected: false
    property real rightSidebarWidth: 240
    property real headerHeight: 55
    property real spacing: 10
    property string serverName: "Unknown Server"
    property string serverId
    property string creatorId
    property string bannerUrl
    property var members: []
    property var currentUser: ({})
    property string ownAvatarUrl
    property var storage: ({})
    property MediaListModel tabMedia: null
    property bool loading: false
    property bool sidebarLoading: false
    property string mediaCookieHeader
    property string assetsCookieHeader
    // 0 videos, 1 images, 2 audio.
    property int selectedTab: 0
    property string accentColour: "#FFFFFF"
    property TextController serverNameController: null
    // The dashboard: the request objects and the hand-offs the views below call in C++.
    property DashboardScreenState dashboard: null

    signal tabChangeRequested(int tab)
    signal tabContextMenuRequested(int tab, point globalPosition)
    signal dismissNewRequested(string mediaId)
    signal refreshRequested()
    signal storageRefreshRequested(string serverId)
    signal mediaUploaded(string serverId, string mediaContext, string mediaId)
    signal deleteServerRequested()
    signal leaveServerRequested()

    // What the views below show: the inputs while a server is selected, else the last ones.
    readonly property var liveInputs: ({
        serverName: frame.serverName, serverId: frame.serverId, creatorId: frame.creatorId,
        bannerUrl: frame.bannerUrl, members: frame.members, currentUser: frame.currentUser,
        ownAvatarUrl: frame.ownAvatarUrl, storage: frame.storage, tabMedia: frame.tabMedia,
        loading: frame.loading, sidebarLoading: frame.sidebarLoading,
        mediaCookieHeader: frame.mediaCookieHeader, assetsCookieHeader: frame.assetsCookieHeader,
        selectedTab: frame.selectedTab, accentColour: frame.accentColour
    })
    property var shown: ({})

    // Taken once the inputs of one change have all settled, so a deselection never mixes into it.
    function keepInputs() { if (frame.serverSelected) frame.shown = frame.liveInputs }
    onLiveInputsChanged: settle.restart()

    Timer {
        id: settle
        interval: 0
        onTriggered: frame.keepInputs()
    }
    Component.onCompleted: frame.shown = frame.liveInputs

    // The upload dialog of this build's server; its answers name that server, whichever is
    // selected by then.
    function openUploadMenu() {
        const id = frame.shown.serverId
        ServerMediaUploadMenu.show(frame, id, (mediaContext, mediaId) => frame.mediaUploaded(id, mediaContext, mediaId),
                                   () => frame.storageRefreshRequested(id))
    }

    Loader {
        objectName: "mainContentLayer"
        anchors.fill: parent
        opacity: frame.serverSelected ? 1 : 0
        active: frame.serverSelected || opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        // Qt 6.4's linter flags this file's ids inside a component; they resolve in this file's context.
        // qmllint disable unqualified
        sourceComponent: Item {
            objectName: "mainContent"

            ServerMediaNavigationBar {
                objectName: "navigationBar"
                x: 20
                y: 20
                width: frame.width - frame.rightSidebarWidth - 40
                height: 38.25
                selectedIndex: frame.shown.selectedTab
                dashboard: frame.dashboard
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
                serverId: frame.shown.serverId
                currentUser: frame.shown.currentUser
                currentUserAvatar: frame.shown.ownAvatarUrl
                mediaData: frame.shown.tabMedia
                isLoading: frame.shown.loading
                members: frame.shown.members
                mediaCookieHeader: frame.shown.mediaCookieHeader
                assetsCookieHeader: frame.shown.assetsCookieHeader
                mediaTab: frame.shown.selectedTab
                dashboard: frame.dashboard
            }
        }
        // qmllint enable unqualified
    }

    Loader {
        objectName: "emptyMainContentLayer"
        anchors.fill: parent
        opacity: frame.serverSelected ? 0 : 1
        active: !frame.serverSelected || opacity > 0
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
        Component.onCompleted: slide.setValue(frame.serverSelected ? 1 : 0)
    }

    Connections {
        target: frame
        function onServerSelectedChanged() { if (frame.serverSelected) slide.forward(); else slide.reverse() }
    }

    Loader {
        objectName: "rightSidebarLayer"
        anchors.right: parent.right
        width: frame.rightSidebarWidth
        height: frame.height
        // Kept until it has slid out.
        active: frame.serverSelected || slide.value > 0
        transform: Translate { x: (1 - slide.curved) * frame.rightSidebarWidth }

        // Qt 6.4's linter flags this file's ids inside a component; they resolve in this file's context.
        // qmllint disable unqualified
        sourceComponent: ServerRightSidebar {
            serverTitleKey: frame.serverTitleKey
            headerHeight: frame.headerHeight
            spacing: frame.spacing
            serverName: frame.shown.serverName
            serverId: frame.shown.serverId
            creatorId: frame.shown.creatorId
            bannerUrl: frame.shown.bannerUrl
            assetsCookieHeader: frame.shown.assetsCookieHeader
            members: frame.shown.members
            currentUser: frame.shown.currentUser
            ownAvatarUrl: frame.shown.ownAvatarUrl
            storage: frame.shown.storage
            loading: frame.shown.sidebarLoading
            serverNameController: frame.serverNameController
            accentColour: frame.shown.accentColour
            dashboard: frame.dashboard
            onDeleteServerRequested: frame.deleteServerRequested()
            onLeaveServerRequested: frame.leaveServerRequested()
            onReloadRequested: frame.refreshRequested()
        }
        // qmllint enable unqualified
    }
}
