import QtQuick
import Corvalen

// One banned user in the Bans tab: avatar, name plate with the options control, and the date
// of the ban. The options control and a right click open the one-row menu left of the pointer.
Item {
    id: card

    required property ServerSettingsBansTabContentState tabState
    required property string userId
    required property string username
    required property string identifier
    required property string avatarUrl
    required property string bannedDateText
    property string assetsCookieHeader
    // The tab's state may go before the list's cards when the dialog closes.
    readonly property BannedUserCardState cardState: card.tabState ? card.tabState.cardState(card.userId) : null
    readonly property bool busy: card.cardState ? card.cardState.unbanning : false
    property CardOptionsMenu optionsMenu: null

    objectName: "bannedUserCard"
    implicitHeight: 56

    function removeOptionsMenu() {
        if (card.optionsMenu)
            card.optionsMenu.destroy()
        card.optionsMenu = null
    }

    // At a point of `from`, in its coordinates.
    function showOptionsMenu(from: Item, x: real, y: real) {
        card.removeOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host || card.busy)
            return
        card.optionsMenu = menuComponent.createObject(host, {
            pointer: host.mapFromItem(from, x, y),
            route: ServerSettingsPlacement.enclosingRoute(card)
        })
        card.optionsMenu.closeRequested.connect(card.removeOptionsMenu)
        card.optionsMenu.unbanChosen.connect(card.chooseUnban)
    }

    function chooseUnban() {
        card.removeOptionsMenu()
        card.cardState.confirmUnban(card)
    }

    Component.onDestruction: card.removeOptionsMenu()

    Component {
        id: menuComponent
        BannedUserOptionsMenu {}
    }

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: AppTheme.outline
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: (mouse) => card.showOptionsMenu(this, mouse.x, mouse.y)
    }

    UserAvatar {
        objectName: "bannedUserAvatar"
        x: 10
        y: 10
        size: 36
        radius: 5
        source: card.avatarUrl
        cookieHeader: card.assetsCookieHeader
    }

    Item {
        x: 56
        y: 10
        width: card.width - 66
        height: 36

        Rectangle {
            id: plate
            objectName: "namePlate"
            width: parent.width
            height: name.implicitHeight + 6.67
            radius: 5
            color: AppTheme.panel

            AppText {
                id: name
                objectName: "bannedUserName"
                x: 6.67
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, plate.width - 6.67 - hash.implicitWidth - 3.33 - 3.33 - 10 - 6.67)
                text: card.username
                font.pixelSize: 12
            }
            AppText {
                id: hash
                objectName: "bannedUserIdentifier"
                x: name.x + name.width + 3.33
                anchors.verticalCenter: parent.verticalCenter
                text: "#" + card.identifier
                color: AppTheme.secondary
                font.pixelSize: 12
            }

            Item {
                anchors.right: parent.right
                anchors.rightMargin: 6.67
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10

                TintedSvgIcon {
                    objectName: "optionsIcon"
                    visible: !card.busy
                    anchors.fill: parent
                    source: "assets/icons/options.svg"
                    colour: "white"
                }
                LoadingSpinner {
                    objectName: "unbanSpinner"
                    visible: card.busy
                    size: 10
                    trackColour: "#12FFFFFF"
                }
                MouseArea {
                    objectName: "optionsControl"
                    anchors.fill: parent
                    anchors.margins: -3
                    cursorShape: card.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                    onPressed: (mouse) => card.showOptionsMenu(this, mouse.x, mouse.y)
                }
            }
        }

        AppText {
            objectName: "bannedDate"
            x: 6.67
            anchors.bottom: parent.bottom
            width: parent.width - 6.67
            text: card.bannedDateText
            color: AppTheme.secondary
            font.pixelSize: 10
        }
    }
}
