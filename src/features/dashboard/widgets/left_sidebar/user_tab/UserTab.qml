import QtQuick
import Corvalen

// The last row of the left sidebar: the user's avatar, name and identifier, which open the
// "Copy Username" menu on a left or right click, and the gear that opens User Settings.
Rectangle {
    id: tab

    property string username
    property string identifier
    property var usernameUpdatedAt: null
    property var identifierUpdatedAt: null
    property string profilePictureUrl
    property string assetsCookieHeader
    // The dashboard whose log-out "Log Out" runs.
    property alias screenState: tabState.dashboard
    readonly property alias tabState: tabState

    // The dashboard refetches the user record and rebuilds.
    signal userInfoRefresh()
    // The dashboard's avatar source becomes this local path ("" for none).
    signal profilePictureChanged(string source)

    // The gear: refetches the user without waiting and opens User Settings with what the tab has now.
    function showUserSettings() {
        tabState.userInfoRefresh()
        return (AppFrame.overlayHost as OverlayHost).push(settingsDialog, {
            host: tabState, username: tab.username, identifier: tab.identifier, usernameUpdatedAt: tab.usernameUpdatedAt,
            identifierUpdatedAt: tab.identifierUpdatedAt, profilePictureUrl: tab.profilePictureUrl,
            assetsCookieHeader: tab.assetsCookieHeader
        }, { barrierDismissible: true, barrierLabel: "Dismiss" })
    }

    implicitHeight: 55
    color: AppTheme.panel

    UserTabState {
        id: tabState
        target: tab
        username: tab.username
        identifier: tab.identifier
        menuComponent: Component { UserTabMenu { } }
        onUserInfoRefresh: tab.userInfoRefresh()
        onProfilePictureChanged: (source) => tab.profilePictureChanged(source)
    }

    Component {
        id: settingsDialog
        UserSettingsDialog { }
    }

    Rectangle {
        width: tab.width
        height: AppTheme.borderOutlineWidth
        color: AppTheme.borderOutlineColour
    }

    Item {
        anchors.fill: parent
        anchors.margins: 10

        MouseArea {
            objectName: "userArea"
            width: parent.width - 26
            height: parent.height
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: tabState.showMenu()

            UserAvatar {
                objectName: "avatar"
                anchors.verticalCenter: parent.verticalCenter
                source: tab.profilePictureUrl
                cookieHeader: tab.assetsCookieHeader
                size: 30
                radius: 5
            }

            Column {
                x: 40
                width: parent.width - 40
                height: 30
                anchors.verticalCenter: parent.verticalCenter

                AppText {
                    objectName: "username"
                    width: parent.width
                    height: 15
                    verticalAlignment: Text.AlignVCenter
                    text: ShownText.lines(tab.username)
                    font.pixelSize: 12
                }

                AppText {
                    objectName: "identifier"
                    width: parent.width
                    height: 15
                    verticalAlignment: Text.AlignVCenter
                    text: "#" + tab.identifier
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }
            }
        }

        AlignedTooltip {
            objectName: "settingsTooltip"
            x: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            targetAnchor: Qt.point(0.5, 0)
            followerAnchor: Qt.point(0.5, 1)
            offset: Qt.point(0, -8)
            waitDuration: 0
            animationType: AlignedTooltip.Fade
            duration: 300
            content: Component {
                Bubble {
                    padding: 8
                    AppText {
                        text: "User Settings"
                        font.pixelSize: 11
                        font.weight: 200
                    }
                }
            }

            Item {
                objectName: "settingsButton"
                width: 16
                height: 16

                TintedSvgIcon {
                    anchors.centerIn: parent
                    width: 40 / 3
                    height: 40 / 3
                    source: "assets/icons/settings.svg"
                    colour: "white"
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tab.showUserSettings()
                }
            }
        }
    }
}
