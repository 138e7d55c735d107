pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One comment: the card with avatar, name, time and text (or the note that it was deleted),
// the hover icons, the options menu, and below the card its action card. The view's state
// decides which comment has an action open; this item follows `isActionOpen` and `actionMode`
// and animates its own card.
ReversePaintColumn {
    id: item

    required property CommentListModel listModel
    required property string commentId
    property string username
    property string timeText
    property string content
    property bool isDeleted: false
    property string deletedMessage
    property string profilePictureUrl
    property string cookieHeader
    property bool canEdit: false
    property bool canDelete: false
    property bool hasReplies: false
    property bool isCollapsed: false
    property bool isActionOpen: false
    property int actionMode: CommentActionMode.None
    // A deleted comment offers no options icon; its menu stays reachable by a secondary click.
    readonly property bool showOptions: !item.isDeleted

    readonly property alias card: card
    readonly property alias itemState: itemState
    property Item optionsMenuEntry: null

    height: implicitHeight

    CommentItemState {
        id: itemState
        model: item.listModel
        commentId: item.commentId
        content: item.content
        username: item.username
        isDeleted: item.isDeleted
        isActionOpen: item.isActionOpen
        actionMode: item.actionMode
        // Qt.callLater is read into a local: Qt 6.4's type files declare it a property, which
        // the linter will not call.
        onFocusRequested: { const later = Qt.callLater; later(item.focusCard) }
    }

    Component.onDestruction: item.removeOptionsMenu()

    Item {
        id: card
        objectName: "commentCard"
        implicitHeight: Math.max(avatar.height, texts.implicitHeight) + 10

        // The card's fill is painted with its shadow, one draw for both.
        BoxShadow {
            anchors.fill: parent
            radius: 5
            fill: MaximizedMediaColours.bgCardSecondaryDarkAlpha
        }

        HoverHandler {
            id: hover
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => item.showOptionsMenu(point.scenePosition, true, point.position.x >= card.width * 0.75)
        }

        UserAvatar {
            id: avatar
            x: 5
            y: 5
            size: 30
            source: item.profilePictureUrl
            cookieHeader: item.cookieHeader
        }

        Column {
            id: texts
            x: avatar.x + avatar.width + 5
            y: 5
            width: card.width - x - 5
            spacing: 2

            Item {
                width: parent.width
                height: Math.max(name.implicitHeight, icons.height)

                AppText {
                    id: name
                    objectName: "commentUsername"
                    width: Math.min(implicitWidth, parent.width - icons.width - 5)
                    text: item.username
                    font.pixelSize: 11
                }
                AppText {
                    objectName: "commentTime"
                    x: name.width + 5
                    anchors.baseline: name.baseline
                    width: Math.max(0, parent.width - x - icons.width - 5)
                    text: item.timeText
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }

                Row {
                    id: icons
                    objectName: "commentHoverIcons"
                    anchors.right: parent.right
                    spacing: 5
                    opacity: hover.hovered ? 1 : 0
                    enabled: hover.hovered
                    Behavior on opacity { NumberAnimation { duration: 100 } }

                    TintedSvgIcon {
                        objectName: "commentOptionsIcon"
                        visible: item.showOptions
                        width: 10
                        height: 10
                        source: "assets/icons/options.svg"
                        colour: "white"
                        MouseArea {
                            id: optionsArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onPressed: (mouse) => item.showOptionsMenu(optionsArea.mapToItem(null, mouse.x, mouse.y), false, true)
                        }
                    }
                    TintedSvgIcon {
                        objectName: "commentReplyIcon"
                        width: 10
                        height: 10
                        source: "assets/icons/reply.svg"
                        colour: "white"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: itemState.toggleAction(CommentActionMode.Reply)
                        }
                    }
                }
            }

            TextEdit {
                id: commentText
                objectName: "commentText"
                width: parent.width
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: item.isDeleted ? item.deletedMessage : item.content
                color: item.isDeleted ? AppTheme.secondary : "white"
                font.family: "Lexend"
                font.pixelSize: 11
                font.weight: Font.Light
                font.italic: item.isDeleted
                selectionColor: AppTheme.secondary

                // The keyboard's request for the selection's menu: the comment's menu instead, at
                // the selection's start. A right click on the text reaches the card's handler.
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        item.openTextMenu()
                    }
                }
            }
        }
    }

    // The action card grows open downwards while it fades in and slides out from under the
    // comment card; it stays while it closes, and exists only then: most comments never open
    // one, and a list makes an item for every comment scrolled into sight.
    Item {
        id: actionSlot
        objectName: "actionSlot"
        visible: itemState.cardPresent
        height: actionLoader.item ? (actionLoader.item as Item).implicitHeight * itemState.actionCardController.curved : 0

        BoundLoader {
            id: actionLoader
            width: parent.width
            active: itemState.cardPresent
            sourceComponent: actionCard
        }
    }

    Component {
        id: actionCard
        CommentActionCard {
            objectName: "actionCard"
            width: actionSlot.width
            height: implicitHeight
            y: (itemState.actionCardController.curved - 1) * height
            opacity: itemState.actionCardController.curved
            mode: itemState.mode
            controller: itemState.inputController
            hintText: itemState.hintText
            sendIconAsset: itemState.sendIconAsset
            canSubmit: itemState.canSubmit
            isBusy: itemState.busy
            onSubmit: itemState.submitAction()
            onClose: itemState.closeAction()
            onCancel: itemState.closeAction()
        }
    }

    function focusCard() {
        if (itemState.mode !== CommentActionMode.None && actionLoader.item)
            (actionLoader.item as CommentActionCard).takeFocus()
    }

    function showOptionsMenu(scenePoint: point, includeReply: bool, alignRight: bool) {
        item.removeOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host)
            return
        const at = host.mapFromItem(null, scenePoint.x, scenePoint.y)
        const entries = itemState.menuEntries(includeReply, item.hasReplies, item.canEdit, item.canDelete)
        item.optionsMenuEntry = host.insert(optionsMenu, { at: at, alignRight: alignRight, entries: entries })
        item.listModel.optionsMenuOpened(item.removeOptionsMenu)
    }

    function openTextMenu() {
        const anchor = commentText.positionToRectangle(commentText.selectionStart)
        const inItem = commentText.mapToItem(item, anchor.x, anchor.y)
        item.showOptionsMenu(commentText.mapToItem(null, anchor.x, anchor.y), true, inItem.x >= item.width * 0.75)
    }

    function removeOptionsMenu() {
        if (!item.optionsMenuEntry)
            return
        const entry = item.optionsMenuEntry
        item.optionsMenuEntry = null
        entry.destroy()
        item.listModel.optionsMenuClosed()
    }

    function runEntry(key: string) {
        item.removeOptionsMenu()
        if (key === "reply")
            itemState.toggleAction(CommentActionMode.Reply)
        else if (key === "collapse")
            item.listModel.toggleCollapse(item.commentId)
        else if (key === "edit")
            itemState.toggleAction(CommentActionMode.Edit)
        else if (key === "copy")
            itemState.copyContent()
        else if (key === "delete")
            itemState.toggleAction(CommentActionMode.Delete)
    }

    Component {
        id: optionsMenu
        Item {
            id: entry
            property point at
            property bool alignRight
            property var entries: []
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                onDismiss: item.removeOptionsMenu()
            }
            OnClickMenuTab { id: replyTab; label: "Reply"; iconPath: "assets/icons/reply.svg"; onTap: item.runEntry("reply") }
            OnClickMenuTab {
                id: collapseTab
                label: item.isCollapsed ? "Expand" : "Collapse"
                iconPath: item.isCollapsed ? "assets/icons/down.svg" : "assets/icons/up.svg"
                onTap: item.runEntry("collapse")
            }
            OnClickMenuTab { id: editTab; label: "Edit"; iconPath: "assets/icons/edit-comment.svg"; onTap: item.runEntry("edit") }
            OnClickMenuTab { id: copyTab; label: "Copy"; iconPath: "assets/icons/copy.svg"; onTap: item.runEntry("copy") }
            OnClickMenuTab {
                id: deleteTab
                label: "Delete"
                iconPath: "assets/icons/delete.svg"
                textColour: DashboardTheme.destructiveText
                iconColour: DashboardTheme.destructiveText
                hoverColour: DashboardTheme.destructivePill
                onTap: item.runEntry("delete")
            }
            OnClickMenu {
                id: menu
                objectName: "commentOptionsMenu"
                x: entry.alignRight ? entry.at.x - width : entry.at.x
                y: entry.at.y
                width: implicitWidth
                height: implicitHeight
                tabs: entry.entries.map(key => ({ reply: replyTab, collapse: collapseTab, edit: editTab, copy: copyTab, delete: deleteTab })[key])
            }
        }
    }
}
