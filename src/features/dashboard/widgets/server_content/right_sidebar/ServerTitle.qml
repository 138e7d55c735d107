pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The head of the right sidebar: the server's name over its banner when one is shown (a box of
// 2.25 : 1 with a shade under the name), else a 55 px bar with a bottom border; and the
// settings button, which opens Server Settings for an admin and is inert for anybody else.
Item {
    id: title

    required property ServerTitleState titleState
    property real headerHeight: 55
    property real spacing: 10
    property string serverName
    property string bannerUrl
    property string assetsCookieHeader
    property bool isAdmin: false
    property bool loading: false

    readonly property bool showsBanner: title.titleState.showsBanner(title.bannerUrl, title.assetsCookieHeader)

    objectName: "serverTitle"
    implicitHeight: title.showsBanner ? title.width / 2.25 : title.headerHeight
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        color: AppTheme.panel
    }

    BoundLoader {
        objectName: "bannerLayer"
        anchors.fill: parent
        active: title.showsBanner
        sourceComponent: Item {
            clip: true

            ShimmerLoading {
                objectName: "bannerShimmer"
                anchors.fill: parent
                visible: title.loading
            }

            ControlledGifImage {
                objectName: "bannerImage"
                anchors.fill: parent
                visible: !title.loading
                source: title.loading ? "" : title.bannerUrl
                cookieHeader: title.assetsCookieHeader
                fit: ControlledGifImage.Cover
                hovered: title.titleState.hovered
                errorView: Component { Rectangle { color: AppTheme.panel } }
            }

            // The shade under the name, reaching 1 px below the box.
            Rectangle {
                objectName: "bannerShade"
                y: parent.height - 65
                width: parent.width
                height: 66
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(AppTheme.panel.r, AppTheme.panel.g, AppTheme.panel.b, 0) }
                    GradientStop { position: 0.86; color: Qt.rgba(AppTheme.panel.r, AppTheme.panel.g, AppTheme.panel.b, 0xF2 / 255) }
                    GradientStop { position: 0.93; color: Qt.rgba(AppTheme.panel.r, AppTheme.panel.g, AppTheme.panel.b, 0xFC / 255) }
                    GradientStop { position: 1; color: AppTheme.panel }
                }
            }

            HoverHandler {
                onHoveredChanged: title.titleState.hovered = hovered
            }
        }
    }

    Rectangle {
        objectName: "barBorder"
        visible: !title.showsBanner
        y: title.height - height
        width: title.width
        height: AppTheme.borderOutlineWidth
        color: AppTheme.borderOutlineColour
    }

    // The title row along the bottom edge, 10 px inside on every side.
    Item {
        objectName: "titleRow"
        y: title.height - title.headerHeight
        width: title.width
        height: title.headerHeight

        AppText {
            objectName: "serverName"
            x: title.spacing
            y: title.spacing
            width: parent.width - 2 * title.spacing - 16
            height: parent.height - 2 * title.spacing
            text: ShownText.lines(title.serverName)
            font.pixelSize: 14
            font.weight: 325
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        AlignedTooltip {
            objectName: "serverSettingsTooltip"
            x: parent.width - title.spacing - 16
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            targetAnchor: Qt.point(0, 0.5)
            followerAnchor: Qt.point(1, 0.5)
            offset: Qt.point(-8, 0)
            waitDuration: 0
            animationType: AlignedTooltip.Fade
            duration: 300
            content: Component {
                Bubble {
                    padding: 8
                    AppText {
                        text: title.isAdmin ? "Server Settings" : "Admins Only"
                        font.pixelSize: 11
                        font.weight: 200
                    }
                }
            }

            Item {
                objectName: "serverSettingsButton"
                width: 16
                height: 16

                TintedSvgIcon {
                    anchors.centerIn: parent
                    width: 40 / 3
                    height: 40 / 3
                    source: "assets/icons/settings.svg"
                    colour: title.isAdmin ? "white" : AppTheme.secondary
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: title.isAdmin ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: if (title.isAdmin) title.titleState.openServerSettings(title)
                }
            }
        }
    }
}
