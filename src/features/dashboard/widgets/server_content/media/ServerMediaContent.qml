import QtQuick
import Corvalen

// The media grid of the selected tab. This form shows the spinner while the tab loads; the
// grid itself comes with the media browser, from these inputs.
Item {
    id: media

    property string serverId
    // The signed-in user's record ({} when none) and the own avatar's URL or file path.
    property var currentUser: ({})
    property string ownAvatarUrl
    // The tab's media; null while not loaded.
    property MediaListModel tabMedia: null
    property bool loading: false
    property var members: []
    property string mediaCookieHeader
    property string assetsCookieHeader
    // 0 videos, 1 images, 2 audio.
    property int selectedTab: 0
    // The dashboard: its request objects and the tab's New marks (isNewMedia).
    property DashboardScreenState dashboard: null

    signal dismissNew(string mediaId)
    // The dashboard's reload of the selected server's data, keeping what is shown.
    signal reloadRequested()

    LoadingSpinner {
        anchors.centerIn: parent
        visible: media.loading
    }
}
