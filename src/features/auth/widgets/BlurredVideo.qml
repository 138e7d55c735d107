import QtQuick
import Corvalen

// The background video, cropped to fill its box, blurred and tinted. The engine draws the
// picture at the video's own size, and the blur reads that texture as it is, runs its passes at
// that size and below (the clip has no sharp detail) with the tint drawn into its last layer,
// and the scene graph stretches that layer with linear filtering: the screen keeps no full-size
// copy of a picture that has no detail to show, and a video frame costs one full-size draw.
Item {
    id: root

    required property MediaPlayer player

    clip: true

    MediaVideoItem {
        id: video
        objectName: "backgroundVideo"
        // The last size the video reported: between two runs of the loop the engine reports
        // none, and the picture keeps its size and texture instead of having them made anew.
        property size videoSize: Qt.size(-1, -1)
        readonly property real ratio: videoSize.height > 0
            ? videoSize.width / videoSize.height
            : root.width / Math.max(1, root.height)
        anchors.centerIn: parent
        width: Math.max(root.width, root.height * ratio)
        height: width / ratio
        // Shown only through the blur, which covers it.
        opacity: 0
        player: root.player
        // Decoration: only media the user plays keeps the display awake.
        keepsDisplayAwake: false
        outputSize.width: videoSize.width
        outputSize.height: videoSize.height

        Connections {
            target: root.player
            function onVideoHeightChanged(height) { if (height > 0) video.videoSize = Qt.size(root.player.videoWidth, height) }
        }
    }

    GaussianBlurLayer {
        x: video.x
        y: video.y
        width: video.width
        height: video.height
        source: video
        sourceIsTexture: true
        softSource: true
        sigma: AppTheme.videoBackgroundBlurSigma
        tint: AppTheme.videoBackgroundTint
    }
}
