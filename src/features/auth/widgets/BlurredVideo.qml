import QtQuick
import Corvalen

// The background video, cropped to fill its box, blurred. The engine draws the picture at the
// video's own size and the scene graph stretches it with linear filtering; the blur's layers are
// smaller still, so the screen keeps no full-size copy of a picture that has no detail to show.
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
            readonly property bool sized: root.player !== null && root.player.videoHeight > 0
            readonly property real ratio: sized
                ? root.player.videoWidth / root.player.videoHeight
                : picture.width / Math.max(1, picture.height)
            anchors.centerIn: parent
            width: Math.max(picture.width, picture.height * ratio)
            height: width / ratio
            player: root.player
            outputSize: sized ? Qt.size(root.player.videoWidth, root.player.videoHeight) : Qt.size(-1, -1)
        }
    }

    GaussianBlurLayer {
        anchors.fill: parent
        source: picture
        sigma: AppTheme.videoBackgroundBlurSigma
    }
}
