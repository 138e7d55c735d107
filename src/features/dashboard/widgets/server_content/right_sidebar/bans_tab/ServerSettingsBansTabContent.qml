pragma ComponentBehavior: Bound

import QtQuick
import Corvalen

// The Bans tab of Server Settings: the banned users in the reply's order, loaded each time the
// tab shows and after each unban, under a skeleton while loading. It reads the server and
// reports through the dialog.
Item {
    id: tab

    required property ServerSettingsDialogState dialog
    readonly property alias tabState: tabState

    objectName: "bansTab"

    ServerSettingsBansTabContentState {
        id: tabState
        objectName: "bansTabState"
        dialog: tab.dialog
    }

    // Presses that no control of the tab takes end here: below lies the dialog's barrier, which
    // a click closes.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        objectName: "bansSkeleton"
        visible: tabState.loading
        width: tab.width

        SettingsLabel { text: "Banned Users — ..." }
        Item { width: 1; height: 10 }
        ShimmerLoading { width: tab.width; height: 56; borderRadius: 5; boxShadow: true }
    }

    Item {
        anchors.fill: parent
        visible: !tabState.loading

        SettingsLabel {
            id: bansLabel
            objectName: "bansLabel"
            text: "Banned Users — " + tabState.count
        }

        ScrollFadeContainer {
            objectName: "bansScroll"
            // The dialog's panel lies behind: its colour fades the edges without a layer.
            backdrop: AppTheme.panel
            y: bansLabel.height + 10
            width: tab.width
            height: tab.height - y
            visible: banList.count > 0
            fadeFraction: 0.05

            ListView {
                id: banList
                objectName: "banList"
                anchors.fill: parent
                clip: true
                spacing: 10
                boundsBehavior: Flickable.StopAtBounds
                model: tabState.bannedUsers
                delegate: BannedUserCard {
                    width: banList.width
                    tabState: tab.tabState
                    assetsCookieHeader: tab.dialog.assetsCookieHeader
                }
            }
        }
    }
}
