pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One cell of the media grid: the preview, then the uploader's avatar, the title with its New
// pill, the uploader, the views and age, the comments count and the like button. Its counts
// come from the grid's model, which keeps them across delegates.
Item {
    id: card

    // What the grid's model gives per item, by role name.
    required property string mediaId
    required property string title
    required property bool isNew
    required property string uploaderName
    required property string uploaderAvatarUrl
    required property string footer
    required property string commentsText
    required property string likesText
    required property bool liked

    property color newColour: "white"
    property string avatarCookieHeader
    property Component preview

    signal tapped()
    signal secondaryTapped(point position)
    // The like button; returns through `likeStarted` when the model took the tap.
    signal likeTapped()

    // The pop of the like icon, played when a like or unlike starts.
    function likeStarted(wasLiked: bool) {
        popScale.peak = wasLiked ? 0.8 : 1.2
        popController.forward(0)
    }

    implicitWidth: 357
    implicitHeight: 200.8125 + 2 * 8.5 + 40.8

    // Where the New pill last stood, so the fading copy replaces it in place.
    property point pillPosition

    onIsNewChanged: {
        if (!card.isNew && titleArea.width > 0)
            fadingPill.active = true
        else if (card.isNew)
            fadingPill.active = false
    }

    AnimationController {
        id: popController
        duration: 300
    }
    AnimatedFireIconScale {
        id: popScale
        controller: popController
    }

    // The card's panel shows only below the preview, which draws a panel of its own; it starts
    // a corner's height above the preview's rounded bottom, so its own top corners stay hidden.
    Rectangle {
        y: previewSlot.height - 2 * radius
        width: parent.width
        height: parent.height - y
        color: AppTheme.panel
        radius: 8
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    MouseArea {
        objectName: "cardArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                card.secondaryTapped(mapToItem(null, mouse.x, mouse.y))
            else
                card.tapped()
        }
    }

    // The previews draw their own rounded box, so the card needs no mask layer over them.
    BoundLoader {
        id: previewSlot
        width: parent.width
        height: 200.8125
        sourceComponent: card.preview
    }

    Item {
        id: infoRow
        x: 8.5
        y: previewSlot.height + 8.5
        width: parent.width - 17
        height: 40.8

        UserAvatar {
            id: avatar
            size: 40.8
            radius: 5
            source: card.uploaderAvatarUrl
            cookieHeader: card.avatarCookieHeader
        }

        Column {
            id: texts
            anchors.left: avatar.right
            anchors.leftMargin: 8.5
            anchors.right: counts.left
            anchors.rightMargin: 8.5
            anchors.verticalCenter: parent.verticalCenter

            Item {
                id: titleArea
                width: parent.width
                height: titleText.implicitHeight

                AppText {
                    id: titleText
                    objectName: "titleText"
                    width: Math.min(implicitWidth, titleArea.width - (newPill.visible ? newPill.width + 4.25 : 0))
                    text: ShownText.lines(card.title)
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: 325
                }
                NewMediaPill {
                    id: newPill
                    objectName: "newPill"
                    visible: card.isNew
                    x: titleText.width + 4.25
                    anchors.verticalCenter: titleText.verticalCenter
                    text: "New"
                    color: card.newColour
                    size: 13
                    horizontalInset: 4
                    // Not `visible`: a new delegate lays out before it is in the shown tree.
                    onXChanged: if (card.isNew) card.pillPosition = Qt.point(x, y)
                    onYChanged: if (card.isNew) card.pillPosition = Qt.point(x, y)
                }
                // The pill's copy that fades out where it stood, made only for its fade.
                BoundLoader {
                    id: fadingPill
                    objectName: "fadingPillSlot"
                    x: card.pillPosition.x
                    y: card.pillPosition.y
                    active: false
                    sourceComponent: NewMediaPill {
                        objectName: "fadingPill"
                        text: "New"
                        color: card.newColour
                        size: 13
                        horizontalInset: 4

                        NumberAnimation on opacity {
                            from: 1
                            to: 0
                            duration: 300
                            easing.type: Easing.BezierSpline
                            easing.bezierCurve: Curves.easeOutCubic
                            onFinished: fadingPill.active = false
                        }
                    }
                }
            }
            AppText {
                objectName: "uploaderText"
                width: parent.width
                text: ShownText.lines(card.uploaderName)
                elide: Text.ElideRight
                color: AppTheme.secondary
                font.pixelSize: 10
            }
            AppText {
                objectName: "footerText"
                width: parent.width
                text: card.footer
                elide: Text.ElideRight
                color: AppTheme.secondary
                font.pixelSize: 10
            }
        }

        Column {
            id: counts
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4.25

            Row {
                spacing: 8.5
                TintedSvgIcon {
                    width: 12.75
                    height: 12.75
                    anchors.verticalCenter: parent.verticalCenter
                    source: "assets/icons/comments.svg"
                    colour: "white"
                }
                AppText {
                    objectName: "commentsText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.commentsText
                    font.pixelSize: 10
                }
            }
            Item {
                id: likeButton
                objectName: "likeButton"
                width: likeRow.width
                height: likeRow.height

                Row {
                    id: likeRow
                    spacing: 8.5
                    Item {
                        width: 12.75
                        height: 12.75
                        anchors.verticalCenter: parent.verticalCenter
                        AnimatedFireIcon {
                            objectName: "likeIcon"
                            anchors.centerIn: parent
                            size: 11.05
                            liked: card.liked
                            iconScale: popScale.value
                        }
                    }
                    AppText {
                        objectName: "likesText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.likesText
                        font.pixelSize: 10
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.likeTapped()
                }
            }
        }
    }
}
