pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// A user's square picture with rounded corners: the profile picture from the CDN, a file or
// bytes in memory, or the default picture when there is none or it cannot be loaded.
Item {
    id: avatar

    property string source
    property var bytes: null
    property string cookieHeader
    property real size: 30
    property real radius: 5
    property real zoom: 1

    readonly property bool hasPicture: (bytes !== null && bytes !== undefined && bytes.byteLength > 0)
                                       || source.trim().length > 0
    readonly property bool showsDefault: !hasPicture
        || (pictureLoader.item as ControlledGifImage)?.status === ControlledGifImage.Error

    width: size
    height: size

    // The pictures round their own corners: a mask layer per avatar costs an offscreen pass
    // and a texture for every card of a list.
    Rectangle {
        anchors.fill: parent
        color: AppTheme.outline
        radius: avatar.radius
        visible: avatar.hasPicture
    }
    BoundLoader {
        anchors.fill: parent
        active: !avatar.hasPicture
        sourceComponent: defaultPicture
    }
    BoundLoader {
        id: pictureLoader
        anchors.fill: parent
        active: avatar.hasPicture
        sourceComponent: ControlledGifImage {
            source: avatar.source
            bytes: avatar.bytes ? avatar.bytes : new ArrayBuffer(0)
            cookieHeader: avatar.cookieHeader
            fit: ControlledGifImage.Cover
            zoom: avatar.zoom
            cornerRadius: avatar.radius
            errorView: defaultPicture
        }
    }

    Component {
        id: defaultPicture
        ControlledGifImage {
            source: ":/assets/images/user_default_profile_picture.png"
            fit: ControlledGifImage.Cover
            zoom: avatar.zoom
            cornerRadius: avatar.radius
        }
    }
}
