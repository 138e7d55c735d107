pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import Corvalen

// The dashboard's left sidebar: the servers' banners with the selection indicator above the
// user tab. It is 240 wide, or less above a zoom of 1.25 so that it never spans more than 300
// zoomed pixels.
Rectangle {
    id: sidebar

    property bool serversLoading: true
    // A server list model with the roles serverId, serverName, bannerUrl, accentColour and newCounts.
    property var servers: null
    property string selectedServerId
    // The selected server's row, -1 when none is selected or it is not listed.
    property int selectedIndex: -1
    property color selectedAccentColour: AppTheme.panel
    property string assetsCookieHeader
    // The user tab's slot; the tab itself is placed here by its owner.
    readonly property alias userTabSlot: userTabSlot

    readonly property real zoom: sidebar.WindowContentScaleScope.scale
    readonly property real borderWidth: AppTheme.borderOutlineWidth
    readonly property real bannerHeight: LeftSidebarLayout.bannerHeight(sidebar.width, sidebar.borderWidth)
    readonly property real innerWidth: sidebar.width - sidebar.borderWidth - 20
    readonly property int serverCount: rows.count

    signal serverTapped(string serverId)
    signal serverSecondaryTapped(string serverId, point globalPosition)

    width: LeftSidebarLayout.sidebarWidth(sidebar.zoom)
    color: AppTheme.panel

    onSelectedIndexChanged: indicator.rowTop = list.itemAtIndex(sidebar.selectedIndex)?.y ?? sidebar.selectedIndex * (sidebar.bannerHeight + 10)

    // Counts the servers as the model changes; the list's own count follows only at its next
    // layout. It counts only with a delegate, and makes none: nothing asks it for items.
    DelegateModel {
        id: rows
        model: sidebar.servers
        delegate: Item {}
    }

    Rectangle {
        anchors.right: parent.right
        width: sidebar.borderWidth
        height: parent.height
        color: AppTheme.borderOutlineColour
    }

    Item {
        id: upper
        width: sidebar.width - sidebar.borderWidth
        height: sidebar.height - userTabSlot.height

        BoundLoader {
            objectName: "serversShimmer"
            x: 10
            y: 10
            width: sidebar.innerWidth
            height: sidebar.bannerHeight
            active: sidebar.serversLoading
            sourceComponent: ShimmerLoading {
                borderRadius: 8
                boxShadow: true
            }
        }

        Item {
            objectName: "noServers"
            x: 10
            y: 10
            width: sidebar.innerWidth
            height: sidebar.bannerHeight
            visible: !sidebar.serversLoading && sidebar.serverCount === 0

            EmptyStateMessage {
                anchors.centerIn: parent
                iconPath: "assets/icons/no-servers.svg"
                message: "You are not in any servers."
            }
        }

        // Only the banners in sight (and a screen's worth around them) exist: a user in
        // thousands of servers costs what the visible ones cost.
        ListView {
            id: list
            objectName: "serverList"
            anchors.fill: parent
            visible: !sidebar.serversLoading && sidebar.serverCount > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: Math.max(0, list.height)
            model: sidebar.servers
            // A gap of 10 above each banner, and 20 below the last.
            footer: ServerListFooter { }

            delegate: Item {
                id: row
                required property var model
                required property int index
                readonly property bool holdsSelection: row.index === sidebar.selectedIndex
                width: sidebar.innerWidth + 10
                height: sidebar.bannerHeight + 10
                // Far rows stand where the list's estimate puts them, not at index x height.
                onYChanged: if (row.holdsSelection) indicator.rowTop = row.y
                onHoldsSelectionChanged: if (row.holdsSelection) indicator.rowTop = row.y
                Component.onCompleted: if (row.holdsSelection) indicator.rowTop = row.y

                ServerBanner {
                    objectName: "serverBanner" + row.index
                    x: 10
                    y: 10
                    height: sidebar.bannerHeight
                    availableWidth: sidebar.innerWidth
                    serverName: row.model.serverName
                    isSelected: row.model.serverId === sidebar.selectedServerId
                    accentColour: row.model.accentColour
                    bannerUrl: row.model.bannerUrl ?? ""
                    cookieHeader: sidebar.assetsCookieHeader
                    newCounts: row.model.newCounts ?? []
                    onTap: sidebar.serverTapped(row.model.serverId)
                    onSecondaryTapUp: (globalPosition) => sidebar.serverSecondaryTapped(row.model.serverId, globalPosition)
                }
            }

            Item {
                id: indicator
                objectName: "selectionIndicator"
                width: 3
                height: 0.4 * sidebar.bannerHeight
                clip: true
                // The selected row's top: its place in the list, or where it will be made.
                property real rowTop: 0
                y: sidebar.selectedIndex >= 0 ? indicator.rowTop + LeftSidebarLayout.indicatorTop(0, sidebar.bannerHeight)
                                              : LeftSidebarLayout.indicatorTop(-1, sidebar.bannerHeight)
                opacity: sidebar.selectedIndex >= 0 ? 1 : 0

                Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

                // Only the right corners are rounded.
                Rectangle {
                    objectName: "indicatorFace"
                    x: -3
                    width: 6
                    height: parent.height
                    radius: 3
                    color: sidebar.selectedAccentColour
                }
            }
        }
    }

    Item {
        id: userTabSlot
        objectName: "userTabSlot"
        anchors.bottom: parent.bottom
        width: sidebar.width - sidebar.borderWidth
        height: 55
    }
}
