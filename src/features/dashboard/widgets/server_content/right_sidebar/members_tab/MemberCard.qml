import QtQuick
import Corvalen

// One member in the Members tab: avatar, name plate with the admin badge, "You" or the options
// control, and the join date; the creator's card wears the crown. On every card but the user's
// own, the options control and a right click open the menu at the pointer.
Item {
    id: card

    required property ServerSettingsMembersTabContentState tabState
    required property string memberId
    required property string username
    required property string identifier
    required property bool isAdmin
    required property var profilePictureThumbnailS3Key
    required property date joinDate
    property string assetsCookieHeader
    // The tab's state may go before the list's cards when the dialog closes.
    readonly property MemberCardState cardState: card.tabState ? card.tabState.cardState(card.memberId) : null
    readonly property bool isCurrentUser: card.cardState ? card.cardState.isCurrentUser : false
    readonly property bool busy: card.cardState ? card.cardState.busy : false
    readonly property bool isCreator: card.tabState ? card.memberId === card.tabState.creatorId : false
    property CardOptionsMenu optionsMenu: null

    objectName: "memberCard"
    implicitHeight: 56

    // Closes this card's menu, if open.
    function removeOptionsMenu() {
        if (card.optionsMenu)
            card.optionsMenu.destroy()
        card.optionsMenu = null
    }

    // At a point of `from`, in its coordinates.
    function showOptionsMenu(from: Item, x: real, y: real) {
        card.removeOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host || card.busy || card.isCurrentUser)
            return
        card.optionsMenu = menuComponent.createObject(host, {
            pointer: host.mapFromItem(from, x, y),
            rightLimit: host.mapFromItem(card, card.width, 0).x,
            route: ServerSettingsPlacement.enclosingRoute(card),
            isAdmin: card.isAdmin
        })
        card.optionsMenu.closeRequested.connect(card.removeOptionsMenu)
        card.optionsMenu.actionChosen.connect(card.chooseAction)
    }

    function chooseAction(action: int) {
        card.removeOptionsMenu()
        card.cardState.confirmAction(action, card)
    }

    Component.onDestruction: card.removeOptionsMenu()

    Component {
        id: menuComponent
        MemberOptionsMenu {}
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
        enabled: !card.isCurrentUser
        onPressed: (mouse) => card.showOptionsMenu(this, mouse.x, mouse.y)
    }

    UserAvatar {
        objectName: "memberAvatar"
        x: 10
        y: 10
        size: 36
        radius: 5
        source: card.tabState ? card.tabState.avatarUrl(card.memberId, card.profilePictureThumbnailS3Key ?? "") : ""
        cookieHeader: card.assetsCookieHeader
    }

    SettingsTooltip {
        objectName: "creatorCrown"
        visible: card.isCreator
        x: 23
        y: 2
        width: 10
        height: 10
        text: "Creator"

        TintedSvgIcon {
            width: 10
            height: 10
            source: "assets/icons/crown.svg"
            colour: "#FFBE1B"
        }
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
            height: nameRow.implicitHeight + 6.67
            radius: 5
            color: AppTheme.panel

            Row {
                id: nameRow
                x: 6.67
                anchors.verticalCenter: parent.verticalCenter
                width: plate.width - 6.67 - (card.isCurrentUser ? 3.33 : 6.67) - end.width - 3.33
                spacing: 3.33

                SettingsTooltip {
                    objectName: "adminBadge"
                    visible: card.isAdmin
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    text: "Admin"

                    TintedSvgIcon {
                        width: 10
                        height: 10
                        source: "assets/icons/admin.svg"
                        colour: "#FFBE1B"
                    }
                }
                AppText {
                    id: name
                    objectName: "memberName"
                    width: Math.min(implicitWidth, nameRow.width - hash.implicitWidth - (card.isAdmin ? 13.33 : 0) - 3.33)
                    text: card.username
                    font.pixelSize: 12
                }
                AppText {
                    id: hash
                    objectName: "memberIdentifier"
                    text: "#" + card.identifier
                    color: AppTheme.secondary
                    font.pixelSize: 12
                }
            }

            Item {
                id: end
                anchors.right: parent.right
                anchors.rightMargin: card.isCurrentUser ? 3.33 : 6.67
                anchors.verticalCenter: parent.verticalCenter
                width: card.isCurrentUser ? you.width : 10
                height: card.isCurrentUser ? you.height : 10

                Rectangle {
                    id: you
                    objectName: "youChip"
                    visible: card.isCurrentUser
                    width: youText.implicitWidth + 8
                    height: youText.implicitHeight + 2
                    radius: 3
                    color: AppTheme.outline

                    AppText {
                        id: youText
                        anchors.centerIn: parent
                        text: "You"
                        color: AppTheme.secondary
                        font.pixelSize: 10
                    }
                }

                TintedSvgIcon {
                    objectName: "optionsIcon"
                    visible: !card.isCurrentUser && !card.busy
                    anchors.fill: parent
                    source: "assets/icons/options.svg"
                    colour: "white"
                }

                LoadingSpinner {
                    objectName: "actionSpinner"
                    visible: !card.isCurrentUser && card.busy
                    size: 10
                    trackColour: "#12FFFFFF"
                }

                MouseArea {
                    objectName: "optionsControl"
                    anchors.fill: parent
                    anchors.margins: -3
                    enabled: !card.isCurrentUser
                    cursorShape: card.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                    onPressed: (mouse) => card.showOptionsMenu(this, mouse.x, mouse.y)
                }
            }
        }

        AppText {
            objectName: "joinDate"
            x: 6.67
            anchors.bottom: parent.bottom
            width: parent.width - 6.67
            text: card.tabState ? card.tabState.formatJoinDate(card.joinDate) : ""
            color: AppTheme.secondary
            font.pixelSize: 10
        }
    }
}
