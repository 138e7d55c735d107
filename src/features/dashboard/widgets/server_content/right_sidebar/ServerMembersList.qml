pragma ComponentBehavior: Bound

import QtQuick
import Corvalen

// The right sidebar's read-only member list: "Admins — N" and their tiles, then "Members — N"
// and theirs, each group in the dashboard's order; the creator's tile carries the crown. A
// first load shows the skeleton instead.
Item {
    id: list

    required property SelectedServerState server
    property real spacing: 10
    property string ownAvatarUrl
    property string assetsCookieHeader

    objectName: "serverMembersList"
    clip: true

    ServerMembersListModel {
        id: rows
        members: list.server.members
    }

    BoundLoader {
        objectName: "membersSkeleton"
        anchors.fill: parent
        anchors.margins: list.spacing
        active: list.server.sidebarLoading
        sourceComponent: Column {
            spacing: 10

            AppText {
                text: "Admins"
                color: AppTheme.secondary
                font.pixelSize: 12
            }

            Row {
                spacing: 10

                ShimmerLoading {
                    width: 30
                    height: 30
                    borderRadius: 5
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    readonly property real rest: list.width - 2 * list.spacing - 40

                    ShimmerLoading {
                        width: parent.rest * 0.6
                        height: 13
                        borderRadius: 10 / 3
                    }
                    ShimmerLoading {
                        width: parent.rest * 0.3
                        height: 13
                        borderRadius: 10 / 3
                    }
                }
            }
        }
    }

    ListView {
        id: view
        objectName: "membersListView"
        anchors.fill: parent
        anchors.leftMargin: list.spacing
        anchors.rightMargin: list.spacing
        topMargin: list.spacing
        bottomMargin: list.spacing
        visible: !list.server.sidebarLoading
        model: rows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true

        section.property: "isAdmin"
        section.criteria: ViewSection.FullString
        section.delegate: ServerMembersListHeading { }

        delegate: Item {
            id: tile
            required property string memberId
            required property string username
            required property string identifier
            required property var profilePictureThumbnailS3Key
            readonly property bool isCreator: tile.memberId === list.server.creatorId

            objectName: "memberTile_" + memberId
            width: view.width
            // A 10 px gap above each tile; 2 px above the creator's, whose crown band adds 8.
            height: 10 + 30

            Item {
                objectName: "tileRow"
                y: 10
                width: parent.width
                height: 30

                UserAvatar {
                    objectName: "avatar"
                    size: 30
                    radius: 5
                    source: ProfilePictureUrls.forMember(list.server.currentUserId, list.ownAvatarUrl, tile.memberId,
                                                         tile.profilePictureThumbnailS3Key) ?? ""
                    cookieHeader: list.assetsCookieHeader
                }

                Column {
                    x: 40
                    width: parent.width - 40
                    anchors.verticalCenter: parent.verticalCenter

                    AppText {
                        objectName: "username"
                        width: parent.width
                        text: ShownText.lines(tile.username)
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        objectName: "identifier"
                        width: parent.width
                        text: "#" + ShownText.lines(tile.identifier)
                        color: AppTheme.secondary
                        font.pixelSize: 10
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            // Made on the creator's tile alone: the list's tiles are made and reused as they scroll by.
            BoundLoader {
                x: 10
                y: 2
                width: 10
                height: 10
                active: tile.isCreator
                sourceComponent: AlignedTooltip {
                    objectName: "crown"
                    targetAnchor: Qt.point(0.5, 0)
                    followerAnchor: Qt.point(0.5, 1)
                    offset: Qt.point(0, -8)
                    waitDuration: 0
                    animationType: AlignedTooltip.Fade
                    duration: 300
                    content: Component {
                        Bubble {
                            padding: 7.5
                            AppText {
                                text: "Creator"
                                font.pixelSize: 11
                                font.weight: 200
                            }
                        }
                    }

                    TintedSvgIcon {
                        width: 10
                        height: 10
                        source: "assets/icons/crown.svg"
                        colour: "#FFBE1B"
                    }
                }
            }
        }
    }
}
