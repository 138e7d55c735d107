pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The panel's first page: the uploader and the like pill, the title, the description box,
// the comments header with its menu and reload icon, the new-comment box and the threads.
// Its two menus (description, all comments) lie in the frame's overlay host and take part in
// the view's one open menu; they do not take Escape, the view's handler closes them.
Item {
    id: page

    required property MaximizedMediaViewState dialog
    // The width the ¾ rule of the description menu is measured against.
    property real innerWidth: width
    // The colour that alone lies behind the page in the surface it is drawn into; the list's
    // edges fade toward it.
    property color backdrop: "transparent"
    property Item descriptionMenu: null
    property int descriptionMenuId: 0
    property Item allCommentsMenu: null
    property int allCommentsMenuId: 0

    Component.onDestruction: {
        page.removeDescriptionOptionsMenu()
        page.removeAllCommentsOptionsMenu()
    }

    Connections {
        target: page.dialog
        function onReloadNoticeRequested(text) { reloadBubble.show(text) }
    }

    Column {
        id: top
        width: parent.width
        spacing: 10

        Item {
            objectName: "headerRow"
            width: parent.width
            height: 30

            Item {
                id: avatarBox
                width: 30
                height: 30
                BoxShadow {
                    anchors.fill: parent
                    radius: 5
                }
                UserAvatar {
                    objectName: "uploaderAvatar"
                    size: 30
                    radius: 5
                    source: page.dialog.uploaderPicture
                    cookieHeader: page.dialog.assetsCookieHeader
                }
            }

            Column {
                x: avatarBox.width + 10
                width: likePill.x - x - 10
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    objectName: "uploaderName"
                    width: parent.width
                    text: page.dialog.uploaderName
                    font.pixelSize: 12
                }
                AppText {
                    objectName: "uploaderIdentifier"
                    width: parent.width
                    text: page.dialog.uploaderIdentifier
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }
            }

            Item {
                id: likePill
                objectName: "likePill"
                anchors.right: parent.right
                width: likeRow.width + 20
                height: 30
                BoxShadow {
                    anchors.fill: parent
                    radius: 5
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 5
                    color: MaximizedMediaColours.bgCardSecondaryDarkAlpha
                }
                Row {
                    id: likeRow
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    AnimatedFireIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 13
                        liked: page.dialog.isLiked
                        iconScale: page.dialog.scaleAnimation.value
                    }
                    AppText {
                        objectName: "likesCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.dialog.likesText
                        font.pixelSize: 12
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.dialog.toggleLike()
                }
            }
        }

        AppText {
            objectName: "mediaTitle"
            width: parent.width
            text: page.dialog.title
            font.pixelSize: 13
        }

        Item {
            id: descriptionBox
            objectName: "descriptionBox"
            width: parent.width
            height: 100

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: MaximizedMediaColours.bgCardSecondaryDarkAlpha
            }

            HoverHandler {
                onHoveredChanged: page.dialog.isDescriptionHovered = hovered
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: (point) => {
                    if (!page.dialog.hasDescription)
                        return
                    const inPage = descriptionBox.mapToItem(page, point.position.x, point.position.y)
                    page.showDescriptionOptionsMenu(point.scenePosition, inPage.x >= page.innerWidth * 0.75)
                }
            }

            Item {
                id: firstLine
                x: 5
                y: 10 / 3
                width: parent.width - 10
                height: Math.max(viewsLine.implicitHeight, 10)

                Row {
                    id: viewsLine
                    AppText {
                        objectName: "viewsText"
                        text: page.dialog.viewsText
                        color: AppTheme.secondary
                        font.pixelSize: 11
                    }
                    AlignedTooltip {
                        waitDuration: 300
                        duration: 300
                        animationType: AlignedTooltip.Fade
                        targetAnchor: Qt.point(0.5, 0)
                        followerAnchor: Qt.point(0.5, 1)
                        offset: Qt.point(0, -8)
                        content: Item {
                            implicitWidth: exact.implicitWidth + 15
                            implicitHeight: exact.implicitHeight + 15
                            Rectangle {
                                anchors.fill: parent
                                radius: 5
                                color: AppTheme.outline
                            }
                            AppText {
                                id: exact
                                objectName: "exactDate"
                                anchors.centerIn: parent
                                text: page.dialog.uploadExactDate
                                font.pixelSize: 11
                            }
                        }
                        AppText {
                            objectName: "uploadTimeAgo"
                            text: page.dialog.uploadTimeAgo
                            color: AppTheme.secondary
                            font.pixelSize: 11
                        }
                    }
                }

                Item {
                    objectName: "descriptionOptions"
                    anchors.right: parent.right
                    anchors.verticalCenter: viewsLine.verticalCenter
                    width: 10
                    height: 10
                    visible: page.dialog.hasDescription
                    opacity: page.dialog.isDescriptionHovered ? 1 : 0
                    enabled: page.dialog.isDescriptionHovered
                    Behavior on opacity { NumberAnimation { duration: 100 } }
                    TintedSvgIcon {
                        anchors.fill: parent
                        source: "assets/icons/options.svg"
                        colour: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onPressed: (mouse) => page.showDescriptionOptionsMenu(mapToItem(null, mouse.x, mouse.y), true)
                    }
                }
            }

            Flickable {
                id: descriptionScroll
                x: 5
                y: firstLine.y + firstLine.height + 5
                width: parent.width - 10
                height: parent.height - y - 10 / 3
                contentWidth: width
                contentHeight: descriptionText.contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                TextEdit {
                    id: descriptionText
                    objectName: "descriptionText"
                    width: descriptionScroll.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    color: page.dialog.hasDescription ? "white" : AppTheme.secondary
                    selectionColor: AppTheme.secondary
                    font.family: "Lexend"
                    font.pixelSize: 11
                    font.weight: page.dialog.hasDescription ? 200 : 325
                    font.letterSpacing: 0.1
                    text: page.dialog.hasDescription ? page.dialog.description : "No description..."
                }
            }
        }

        Item {
            objectName: "commentsHeaderRow"
            width: parent.width
            height: 16

            AppText {
                objectName: "commentsHeader"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 52
                text: page.dialog.commentsHeader
                font.pixelSize: 13
            }

            Item {
                objectName: "allCommentsOptions"
                anchors.right: reloadBubble.left
                anchors.rightMargin: 10
                width: 16
                height: 16
                TintedSvgIcon {
                    anchors.fill: parent
                    source: "assets/icons/options.svg"
                    colour: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: (mouse) => page.showAllCommentsOptionsMenu(mapToItem(null, mouse.x, mouse.y))
                }
            }

            AlignedNotification {
                id: reloadBubble
                objectName: "reloadBubble"
                anchors.right: parent.right
                width: 16
                height: 16
                animationDuration: 300
                displayDuration: 2000

                Item {
                    id: reloadIcon
                    objectName: "reloadIcon"
                    width: 16
                    height: 16
                    TintedSvgIcon {
                        anchors.fill: parent
                        source: "assets/icons/reload.svg"
                        colour: "white"
                        rotation: 360 * page.dialog.reloadSpinController.curved
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.dialog.reloadComments()
                    }
                }
            }
        }

        CommentInputBox {
            id: newComment
            objectName: "newCommentBox"
            width: parent.width
            controller: page.dialog.commentController
            hintText: "Start a conversation..."
            sendIconAsset: "assets/icons/send.svg"
            canSend: page.dialog.hasCommentText && !page.dialog.isSendingComment
            isLoading: page.dialog.isSendingComment
            sendScale: page.dialog.sendScaleAnimation.value
            onSend: page.dialog.sendComment()
        }
    }

    CommentListView {
        objectName: "commentListView"
        y: top.height + 10
        width: parent.width
        height: Math.max(0, parent.height - y)
        comments: page.dialog.commentList
        backdrop: page.backdrop
    }

    function menuPoint(scenePoint) {
        const host = AppFrame.overlayHost as OverlayHost
        return host ? host.mapFromItem(null, scenePoint.x, scenePoint.y) : scenePoint
    }

    function showDescriptionOptionsMenu(scenePoint: point, alignRight: bool) {
        page.removeDescriptionOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host || !page.dialog.hasDescription)
            return
        // Closes the open menu first, then keeps this one's close action.
        page.descriptionMenuId = page.dialog.ownMenuOpened(page.removeDescriptionOptionsMenu)
        page.descriptionMenu = host.insert(descriptionMenuComponent, { at: page.menuPoint(scenePoint), alignRight: alignRight })
    }

    function removeDescriptionOptionsMenu() {
        if (!page.descriptionMenu)
            return
        const entry = page.descriptionMenu
        page.descriptionMenu = null
        entry.destroy()
        page.dialog.ownMenuClosed(page.descriptionMenuId)
    }

    function showAllCommentsOptionsMenu(scenePoint: point) {
        page.removeAllCommentsOptionsMenu()
        const host = AppFrame.overlayHost as OverlayHost
        if (!host)
            return
        page.allCommentsMenuId = page.dialog.ownMenuOpened(page.removeAllCommentsOptionsMenu)
        page.allCommentsMenu = host.insert(allCommentsMenuComponent, { at: page.menuPoint(scenePoint) })
    }

    function removeAllCommentsOptionsMenu() {
        if (!page.allCommentsMenu)
            return
        const entry = page.allCommentsMenu
        page.allCommentsMenu = null
        entry.destroy()
        page.dialog.ownMenuClosed(page.allCommentsMenuId)
    }

    Component {
        id: descriptionMenuComponent
        Item {
            id: entry
            property point at
            property bool alignRight
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                onDismiss: page.removeDescriptionOptionsMenu()
            }
            OnClickMenuTab {
                id: copyTab
                label: "Copy"
                iconPath: "assets/icons/copy.svg"
                onTap: {
                    page.removeDescriptionOptionsMenu()
                    page.dialog.copyDescription()
                }
            }
            OnClickMenu {
                objectName: "descriptionMenu"
                x: entry.alignRight ? entry.at.x - width : entry.at.x
                y: entry.at.y
                width: implicitWidth
                height: implicitHeight
                inset: 3
                tabs: [copyTab]
            }
        }
    }

    Component {
        id: allCommentsMenuComponent
        Item {
            id: entry
            property point at
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                onDismiss: page.removeAllCommentsOptionsMenu()
            }
            OnClickMenuTab {
                id: collapseTab
                label: "Collapse"
                iconPath: "assets/icons/up.svg"
                onTap: {
                    page.removeAllCommentsOptionsMenu()
                    page.dialog.collapseAllComments()
                }
            }
            OnClickMenuTab {
                id: expandTab
                label: "Expand"
                iconPath: "assets/icons/down.svg"
                onTap: {
                    page.removeAllCommentsOptionsMenu()
                    page.dialog.expandAllComments()
                }
            }
            OnClickMenuTab {
                id: deletedTab
                label: page.dialog.showDeletedComments ? "Hide Deleted" : "Show Deleted"
                iconPath: page.dialog.showDeletedComments ? "assets/icons/delete-hide.svg" : "assets/icons/delete.svg"
                onTap: {
                    page.removeAllCommentsOptionsMenu()
                    page.dialog.toggleShowDeletedComments()
                }
            }
            OnClickMenu {
                objectName: "allCommentsMenu"
                x: entry.at.x - width
                y: entry.at.y
                width: implicitWidth
                height: implicitHeight
                inset: 3
                tabs: [collapseTab, expandTab, deletedTab]
            }
        }
    }
}
