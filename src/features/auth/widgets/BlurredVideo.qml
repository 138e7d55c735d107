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
            id: video
            objectName: "backgroundVideo"
            // The last size the video reported: between two runs of the loop the engine reports
            // none, and the picture keeps its size and texture instead of having them made anew.
            property size videoSize: Qt.size(-1, -1)
            readonly property real ratio: videoSize.height > 0
                ? videoSize.width / videoSize.height
                : picture.width / Math.max(1, picture.height)
            anchors.centerIn: parent
            width: Math.max(picture.width, picture.height * ratio)
            height: width / ratio
            player: root.player
            outputSize.width: videoSize.width
            outputSize.height: videoSize.height

            Connections {
                target: root.player
                function onVideoHeightChanged(height) { if (height > 0) video.videoSize = Qt.size(root.player.videoWidth, height) }
            }
        }
    }

    GaussianBlurLayer {
        anchors.fill: parent
        source: picture
        sigma: AppTheme.videoBackgroundBlurSigma
    }
}
