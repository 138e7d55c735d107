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
    // Taken from the tab while the card shows its member and handed back when it goes. The
    // tab's state may go before the list's cards when the dialog closes.
    property MemberCardState cardState: null
    readonly property bool isCurrentUser: card.tabState ? card.memberId === card.tabState.currentUserId : false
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
        if (card.cardState)
            card.cardState.confirmAction(action, card)
    }

    function takeCardState() {
        if (card.tabState && card.cardState && card.cardState.memberId !== card.memberId)
            card.tabState.releaseCardState(card.cardState.memberId)
        card.cardState = card.tabState ? card.tabState.cardState(card.memberId) : null
    }

    function releaseCardState() {
        card.removeOptionsMenu()
        if (card.tabState && card.cardState)
            card.tabState.releaseCardState(card.memberId)
        card.cardState = null
    }

    onMemberIdChanged: card.takeCardState()
    Component.onCompleted: card.takeCardState()
    Component.onDestruction: card.releaseCardState()
    // A card put back in the list's pool may show another member when it comes back.
    ListView.onPooled: card.releaseCardState()
    ListView.onReused: card.takeCardState()

    Component {
        id: menuComponent
        MemberOptionsMenu {}
    }

    // The card's face is drawn into its shadow's picture: one textured draw a card.
    BoxShadow {
        anchors.fill: parent
        radius: 5
        fill: AppTheme.outline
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

    // The marks, the chip and the spinner that few cards show are made only on those: a list
    // of many members makes and reuses cards as they scroll by.
    Loader {
        x: 23
        y: 2
        width: 10
        height: 10
        active: card.isCreator
        sourceComponent: SettingsTooltip {
            objectName: "creatorCrown"
            text: "Creator"

            TintedSvgIcon {
                width: 10
                height: 10
                source: "assets/icons/crown.svg"
                colour: "#FFBE1B"
            }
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

                Loader {
                    visible: card.isAdmin
                    active: card.isAdmin
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    sourceComponent: SettingsTooltip {
                        objectName: "adminBadge"
                        text: "Admin"

                        TintedSvgIcon {
                            width: 10
                            height: 10
                            source: "assets/icons/admin.svg"
                            colour: "#FFBE1B"
                        }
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

                Loader {
                    id: you
                    active: card.isCurrentUser
                    sourceComponent: Rectangle {
                        objectName: "youChip"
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
                }

                TintedSvgIcon {
                    objectName: "optionsIcon"
                    visible: !card.isCurrentUser && !card.busy
                    anchors.fill: parent
                    source: "assets/icons/options.svg"
                    colour: "white"
                }

                Loader {
                    active: !card.isCurrentUser && card.busy
                    sourceComponent: LoadingSpinner {
                        objectName: "actionSpinner"
                        size: 10
                        trackColour: "#12FFFFFF"
                    }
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
