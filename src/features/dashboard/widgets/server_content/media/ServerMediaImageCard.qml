import QtQuick
import Corvalen

// An image item's preview: its thumbnail inset in a dark panel, or the stock picture.
Rectangle {
    id: root

    property string thumbnailUrl
    property string cookieHeader

    implicitWidth: 357
    implicitHeight: 200.8125
    color: "#0E0E10"
    radius: 8
    border.width: AppTheme.borderOutlineWidth
    border.color: AppTheme.borderOutlineColour

    SmartFitImage {
        anchors.fill: parent
        anchors.margins: root.thumbnailUrl.length > 0 ? 8.5 : 0
        source: root.thumbnailUrl.length > 0 ? root.thumbnailUrl : "assets/images/thumbnail_image.png"
        cookieHeader: root.cookieHeader
        fit: root.thumbnailUrl.length > 0 ? -1 : ControlledGifImage.Cover
        cornerRadius: 5
    }
}
