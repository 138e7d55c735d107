import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// The background video, cropped to fill its box, blurred. A file of its own, loaded by its
// address, so that the blur's module loads with it and not with the sign-in screen.
Item {
    id: root

    required property MediaPlayer player

    Item {
        id: picture
        anchors.fill: parent
        clip: true
        visible: false

        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        MediaVideoItem {
            objectName: "backgroundVideo"
            readonly property real ratio: root.player && root.player.videoHeight > 0
                ? root.player.videoWidth / root.player.videoHeight
                : picture.width / Math.max(1, picture.height)
            anchors.centerIn: parent
            width: Math.max(picture.width, picture.height * ratio)
            height: width / ratio
            player: root.player
        }
    }

    GaussianBlur {
        anchors.fill: parent
        source: picture
        deviation: AppTheme.videoBackgroundBlurSigma
        radius: Math.ceil(3 * AppTheme.videoBackgroundBlurSigma)
        samples: 2 * radius + 1
    }
}
