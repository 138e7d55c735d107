pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The selected tab's media as a grid of cards, newest first: a spinner while the server's data
// loads, the tab's empty message for an empty record, nothing for no record. The grid is a
// GridView, so only the rows in sight have delegates; what cards change lives in `grid.model`.
Item {
    id: root

    // The selected server: its media record (whose rows carry the New marks), members, tab,
    // cookie and request objects (like, unlike, record-view, single item, delete).
    required property SelectedServerState server
    property string currentUserAvatar
    property string assetsCookieHeader
    // The server's media cookie, unless a caller holds it back.
    property string mediaCookieHeader: root.server.cookieHeader

    readonly property alias model: mediaModel
    readonly property int columns: MediaGridLayout.columnCount(root.width)

    ServerMediaGridModel {
        id: mediaModel
        server: root.server
        currentUserAvatar: root.currentUserAvatar
        assetsCookieHeader: root.assetsCookieHeader
    }

    Item {
        objectName: "stateBox"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: 261.8
        visible: root.server.mediaLoading || (mediaModel.hasMedia && mediaModel.count === 0)

        LoadingSpinner {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            size: 24
            visible: root.server.mediaLoading
        }
        EmptyStateMessage {
            objectName: "emptyState"
            anchors.centerIn: parent
            visible: !root.server.mediaLoading
            iconPath: mediaModel.emptyMediaIcon
            message: mediaModel.emptyMediaMessage
            iconSize: 24
            gap: 5
        }
    }

    ScrollFadeContainer {
        anchors.fill: parent
        visible: !root.server.mediaLoading
        fadeFraction: 0.05
        // The dashboard's background, which is what shows through the faded edges.
        backdrop: AppTheme.window

        GridView {
            id: grid
            objectName: "mediaGrid"
            x: (root.width - MediaGridLayout.rowWidth(root.columns)) / 2
            width: root.columns * MediaGridLayout.columnStride
            height: root.height
            model: root.server.mediaLoading ? null : mediaModel
            cellWidth: MediaGridLayout.columnStride
            cellHeight: 200.8125 + 2 * 8.5 + 40.8 + 10
            bottomMargin: 10
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            reuseItems: false

            delegate: ServerMediaCard {
                id: card
                required property string thumbnailUrl
                required property string durationText

                newColour: mediaModel.newColour
                avatarCookieHeader: root.assetsCookieHeader
                preview: root.server.tab === 0 ? videoPreview : root.server.tab === 1 ? imagePreview : audioPreview

                onTapped: mediaModel.open(card.mediaId, root)
                onLikeTapped: {
                    const wasLiked = card.liked
                    if (mediaModel.toggleLike(card.mediaId))
                        card.likeStarted(wasLiked)
                }
                onSecondaryTapped: position => {
                    if (mediaModel.canDeleteMedia(card.mediaId))
                        root.showMediaCardContextMenu(card.mediaId, position)
                }

                Component {
                    id: videoPreview
                    ServerMediaVideoCard {
                        thumbnailUrl: card.thumbnailUrl
                        durationText: card.durationText
                        cookieHeader: root.mediaCookieHeader
                    }
                }
                Component {
                    id: imagePreview
                    ServerMediaImageCard {
                        thumbnailUrl: card.thumbnailUrl
                        cookieHeader: root.mediaCookieHeader
                    }
                }
                Component {
                    id: audioPreview
                    ServerMediaAudioCard {
                        cardState: mediaModel.audioCard(card.mediaId)
                    }
                }
            }
        }
    }

    function showMediaCardContextMenu(mediaId: string, position: point) {
        const host = AppFrame.overlayHost as OverlayHost
        if (!host)
            return
        host.insert(deleteMenu, { mediaId: mediaId, at: host.mapFromItem(null, position.x, position.y) })
    }

    Component {
        id: deleteMenu
        Item {
            id: entry
            property string mediaId
            property point at
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                dismissOnEscape: true
                onDismiss: (AppFrame.overlayHost as OverlayHost).remove(entry)
            }
            OnClickMenu {
                objectName: "mediaDeleteMenu"
                x: entry.at.x
                y: entry.at.y
                inset: 3
                tabs: [
                    OnClickMenuTab {
                        label: "Delete"
                        iconPath: "assets/icons/delete.svg"
                        iconSize: 10
                        fontSize: 11
                        height: 22
                        textColour: DashboardTheme.destructiveText
                        iconColour: DashboardTheme.destructiveText
                        hoverColour: DashboardTheme.destructivePill
                        enabled: true
                        onTap: {
                            const id = entry.mediaId
                            const host = AppFrame.overlayHost as OverlayHost
                            host.remove(entry)
                            mediaModel.confirmDelete(id, root)
                        }
                    }
                ]
            }
        }
    }
}
