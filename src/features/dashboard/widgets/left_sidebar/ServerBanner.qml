pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// One server of the left sidebar: a 2.25 : 1 card with the server's banner image, or its name
// when there is none, framed in the server's accent colour while selected, with the server's
// new-media badges over its bottom-right corner. Clicks on the card and on the badges alike
// report a tap, right clicks their global position.
Item {
    id: banner

    property string serverName
    property bool isSelected: false
    property color accentColour: AppTheme.panel
    // An "http://" or "https://" URL, or a local image file.
    property string bannerUrl
    // The assets cookie header that a URL banner is fetched with.
    property string cookieHeader
    // Unseen items per tab in tab order.
    property list<int> newCounts
    // The width the banner may take; 0 or less: its own width.
    property real availableWidth: 0

    property bool isHovered: false
    readonly property real cardWidth: banner.height * 2.25
    readonly property real allowedWidth: banner.availableWidth > 0 ? banner.availableWidth : banner.cardWidth
    readonly property bool showsImage: LeftSidebarLayout.bannerShowsImage(banner.bannerUrl, banner.cookieHeader)
    // The selection's strength: 0 unselected, 1 selected, in between while it changes.
    property real selection: banner.isSelected ? 1 : 0
    readonly property bool selectionDrawn: banner.selection > 0.001

    signal tap()
    signal secondaryTapUp(point globalPosition)

    implicitWidth: banner.cardWidth
    implicitHeight: banner.height

    Behavior on selection { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

    AlignedTooltip {
        id: tooltip
        objectName: "nameTooltip"
        width: banner.cardWidth
        height: banner.height
        waitDuration: 0
        duration: DashboardTheme.serverBannerTooltipAnimationDuration
        animationType: AlignedTooltip.Fade
        tooltipEnabled: banner.showsImage && !banner.isSelected
        targetAnchor: Qt.point(0, 0)
        followerAnchor: Qt.point(0, 0)
        offset: Qt.point(10, 10)
        content: Component {
            Bubble {
                padding: 7.5
                AppText {
                    readonly property real maxWidth: banner.allowedWidth - 20
                    objectName: "nameTooltipText"
                    width: maxWidth > 0 ? Math.min(implicitWidth, maxWidth) : implicitWidth
                    text: ShownText.lines(banner.serverName, 2)
                    font.pixelSize: 11
                    font.weight: 200
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            id: card
            objectName: "card"
            width: banner.cardWidth
            height: banner.height

            BoxShadow {
                anchors.fill: parent
                radius: 8
                opacity: 1 - banner.selection
                visible: banner.selection < 0.999
            }

            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                glowRadius: 3
                cornerRadius: 8 + glowRadius
                color: Qt.rgba(banner.accentColour.r, banner.accentColour.g, banner.accentColour.b, 0.15)
                opacity: banner.selection
                visible: banner.selectionDrawn
            }

            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                glowRadius: 6
                cornerRadius: 8 + glowRadius
                color: Qt.rgba(banner.accentColour.r, banner.accentColour.g, banner.accentColour.b, 0.15)
                opacity: banner.selection
                visible: banner.selectionDrawn
            }

            Item {
                id: face
                anchors.fill: parent
                layer.enabled: true
                // Drawn at the zoom, not at scale 1 and then scaled up: the name stays crisp.
                layer.textureSize.width: Math.ceil(face.width * face.WindowContentScaleScope.scale * Screen.devicePixelRatio)
                layer.textureSize.height: Math.ceil(face.height * face.WindowContentScaleScope.scale * Screen.devicePixelRatio)
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: card.width
                        height: card.height
                        radius: 8
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.outline
                }

                BoundLoader {
                    id: imageLoader
                    anchors.fill: parent
                    active: banner.showsImage
                    sourceComponent: Item {
                        ControlledGifImage {
                            id: image
                            objectName: "bannerImage"
                            anchors.fill: parent
                            source: banner.bannerUrl
                            cookieHeader: banner.cookieHeader
                            fit: ControlledGifImage.Cover
                            hovered: banner.isHovered
                            zoom: banner.WindowContentScaleScope.scale
                            layer.enabled: banner.selectionDrawn
                            layer.textureSize.width: Math.ceil(image.width * image.zoom * Screen.devicePixelRatio)
                            layer.textureSize.height: Math.ceil(image.height * image.zoom * Screen.devicePixelRatio)
                            layer.effect: GaussianBlur {
                                deviation: 5 * banner.selection
                                radius: Math.ceil(2.5 * deviation)
                                samples: 2 * radius + 1
                            }
                        }

                        Rectangle {
                            objectName: "veil"
                            anchors.fill: parent
                            color: AppTheme.tint
                            opacity: banner.selection / 3
                            visible: banner.selectionDrawn
                        }
                    }
                }

                AppText {
                    objectName: "bannerName"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    visible: !banner.showsImage
                    text: ShownText.lines(banner.serverName, 2)
                    font.pixelSize: 16
                    font.weight: 200
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                objectName: "selectionFrame"
                anchors.fill: parent
                color: "transparent"
                radius: 8
                border.width: AppTheme.selectedServerBannerBorderWidth
                border.color: banner.accentColour
                opacity: banner.selection
                visible: banner.selectionDrawn
            }

            MouseArea {
                id: cardArea
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onEntered: banner.isHovered = true
                onExited: banner.isHovered = false
                onClicked: (mouse) => mouse.button === Qt.RightButton ? banner.secondaryTapUp(cardArea.mapToGlobal(mouse.x, mouse.y)) : banner.tap()
            }
        }
    }

    NewMediaBadgeRow {
        objectName: "badges"
        anchors.right: parent.right
        anchors.rightMargin: -2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -2
        newCounts: banner.newCounts
        onTap: banner.tap()
        onSecondaryTapUp: (globalPosition) => banner.secondaryTapUp(globalPosition)
    }
}
