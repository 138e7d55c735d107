import QtQuick
import Corvalen

// An image item's preview: its thumbnail inset in a dark panel, or the stock picture.
Rectangle {
    id: root

    property string thumbnailUrl
    property string cookieHeader

    readonly property color panelColour: AppTheme.window
    readonly property real pictureMargin: root.thumbnailUrl.length > 0 ? 8.5 : 0

    implicitWidth: 357
    implicitHeight: 200.8125
    // A shown thumbnail paints the panel's colour behind itself, so only the margin around it
    // is drawn here, as a ring reaching a pixel under the picture so that no seam opens where
    // their edges meet: filling the whole panel under the picture too cost a fifth of a frame.
    color: picture.pictureShown ? "transparent" : root.panelColour
    radius: 8
    border.width: picture.pictureShown ? root.pictureMargin + 1 : AppTheme.borderOutlineWidth
    border.color: picture.pictureShown ? root.panelColour : AppTheme.borderOutlineColour

    Rectangle {
        objectName: "outlineOverMargin"
        anchors.fill: parent
        visible: picture.pictureShown
        color: "transparent"
        radius: root.radius
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    SmartFitImage {
        id: picture
        anchors.fill: parent
        anchors.margins: root.pictureMargin
        source: root.thumbnailUrl.length > 0 ? root.thumbnailUrl : "assets/images/thumbnail_image.png"
        cookieHeader: root.cookieHeader
        fit: root.thumbnailUrl.length > 0 ? -1 : ControlledGifImage.Cover
        cornerRadius: 5
        backdrop: root.panelColour
    }
}
