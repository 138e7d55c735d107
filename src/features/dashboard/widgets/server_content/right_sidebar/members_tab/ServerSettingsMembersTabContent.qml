pragma ComponentBehavior: Bound

import QtQuick
import Corvalen

// The Members tab of Server Settings: the invite code, then every member as a card, admins
// first. While the code or the members load, one skeleton covers the whole tab. It reads the
// server and reports through the dialog.
Item {
    id: tab

    required property ServerSettingsDialogState dialog
    readonly property alias tabState: tabState

    objectName: "membersTab"

    ServerSettingsMembersTabContentState {
        id: tabState
        objectName: "membersTabState"
        dialog: tab.dialog
        ownAvatarUrl: tab.dialog.ownAvatarUrl
    }

    // Presses that no control of the tab takes end here: below lies the dialog's barrier, which
    // a click closes.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        objectName: "membersSkeleton"
        visible: tabState.loading
        width: tab.width
        spacing: 0

        SettingsLabel { text: "Invite Code" }
        Item { width: 1; height: 10 }
        Item {
            width: tab.width
            height: 30
            ShimmerLoading { width: 88; height: 30; borderRadius: 5; boxShadow: true; begin: -1.65; end: 1.35 }
            ShimmerLoading { x: 98; width: 30; height: 30; borderRadius: 5; boxShadow: true; begin: -1.65; end: 1.35 }
            ShimmerLoading { x: 138; width: tab.width - 138; height: 30; borderRadius: 5; boxShadow: true; begin: -1.65; end: 1.35 }
        }
        Item { width: 1; height: 20 }
        SettingsLabel { text: "Members — ..." }
        Item { width: 1; height: 10 }
        ShimmerLoading { width: tab.width; height: 56; borderRadius: 5; boxShadow: true }
    }

    Item {
        anchors.fill: parent
        visible: !tabState.loading

        SettingsLabel {
            id: inviteLabel
            text: "Invite Code"
        }
        InviteCodeRow {
            id: inviteRow
            y: inviteLabel.height + 10
            width: tab.width
            tabState: tabState
        }
        SettingsLabel {
            id: membersLabel
            objectName: "membersLabel"
            y: inviteRow.y + inviteRow.height + 20
            text: "Members — " + tabState.count
        }

        ScrollFadeContainer {
            objectName: "membersScroll"
            // The dialog's panel lies behind: its colour fades the edges without a layer.
            backdrop: AppTheme.panel
            y: membersLabel.y + membersLabel.height + 10
            width: tab.width
            height: tab.height - y
            visible: memberList.count > 0
            fadeFraction: 0.05

            ListView {
                id: memberList
                objectName: "memberList"
                anchors.fill: parent
                clip: true
                spacing: 10
                boundsBehavior: Flickable.StopAtBounds
                // A card scrolled away serves the next one in: the card states are the tab's.
                reuseItems: true
                model: tabState.members
                delegate: MemberCard {
                    width: memberList.width
                    tabState: tab.tabState
                    assetsCookieHeader: tab.dialog.assetsCookieHeader
                }
            }
        }
    }
}
