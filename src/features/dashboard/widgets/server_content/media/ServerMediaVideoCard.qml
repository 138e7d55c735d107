import QtQuick
import Corvalen

// A video item's preview: its thumbnail filling the panel, with the play length at the corner.
Rectangle {
    id: root

    property string thumbnailUrl
    property string durationText: "0:00"
    property string cookieHeader

    implicitWidth: 357
    implicitHeight: 200.8125
    // A thumbnail that covers the panel hides all of it but the rounded corners, which it
    // rounds alike: the panel is then drawn as its outline only.
    color: picture.pictureShown && picture.chosenFit !== ControlledGifImage.Contain ? "transparent" : AppTheme.window
    radius: 8
    border.width: AppTheme.borderOutlineWidth
    border.color: AppTheme.borderOutlineColour

    SmartFitImage {
        id: picture
        anchors.fill: parent
        source: root.thumbnailUrl.length > 0 ? root.thumbnailUrl : "assets/images/thumbnail_video.png"
        cookieHeader: root.cookieHeader
        cornerRadius: 8
    }

    Rectangle {
        objectName: "durationBadge"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 12.75
        anchors.bottomMargin: 12.75
        width: badgeText.implicitWidth + 2 * 12.75
        height: badgeText.implicitHeight + 2 * 6.375
        radius: height / 2
        color: Qt.rgba(0x13 / 255, 0x13 / 255, 0x15 / 255, 0.8)

        AppText {
            id: badgeText
            objectName: "durationText"
            anchors.centerIn: parent
            text: root.durationText
            font.pixelSize: 10
            font.weight: 325
        }
    }
}
