import QtQuick
import Qt5Compat.GraphicalEffects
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

    Item {
        id: content
        anchors.fill: parent
        layer.enabled: true
        // Qt 6.4's linter flags this file's ids inside a component; they resolve in this file's context.
        // qmllint disable unqualified
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: avatar.size
                height: avatar.size
                radius: avatar.radius
            }
        }
        // qmllint enable unqualified

        Rectangle {
            anchors.fill: parent
            color: AppTheme.outline
            visible: avatar.hasPicture
        }
        Loader {
            anchors.fill: parent
            active: !avatar.hasPicture
            sourceComponent: defaultPicture
        }
        Loader {
            id: pictureLoader
            anchors.fill: parent
            active: avatar.hasPicture
            // qmllint disable unqualified
            sourceComponent: ControlledGifImage {
                source: avatar.source
                bytes: avatar.bytes ? avatar.bytes : new ArrayBuffer(0)
                cookieHeader: avatar.cookieHeader
                fit: ControlledGifImage.Cover
                zoom: avatar.zoom
                errorView: defaultPicture
            }
            // qmllint enable unqualified
        }
    }

    // qmllint disable unqualified
    Component {
        id: defaultPicture
        Image {
            source: "qrc:/assets/images/user_default_profile_picture.png"
            sourceSize: Qt.size(avatar.size * 2, avatar.size * 2)
            fillMode: Image.PreserveAspectCrop
        }
    }
    // qmllint enable unqualified
}
