#pragma once

// The server frame under the real dashboard state, wired as the dashboard screen wires it.
inline const char *const kServerFrameScene = R"(Item {
    width: 1100; height: 720
    property alias dashboard: dashboard
    property alias frame: frame
    DashboardScreenState {
        id: dashboard
        anchors.fill: parent
        ServerContent {
            id: frame
            anchors.fill: parent
            serverSelected: dashboard.hasSelectedServer
            serverId: dashboard.selectedServerId
            members: dashboard.members
            currentUser: dashboard.user
            storage: dashboard.storage
            tabMedia: dashboard.hasTabMedia ? dashboard.media : null
            loading: dashboard.mediaLoading
            selectedTab: dashboard.selectedTab
            dashboard: dashboard
            onTabChangeRequested: (tab) => dashboard.changeTab(tab)
            onMediaUploaded: (serverId, mediaContext, mediaId) => dashboard.mediaUploaded(serverId, mediaContext, mediaId)
            onStorageRefreshRequested: (serverId) => dashboard.storageChanged(serverId)
        }
    }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";

