import QtQuick
import Corvalen

// The player's layers over its box, bottom to top: the media (the video, or the audio icon
// with its moving gradient), the buffering indicator, the play/pause and volume overlays, the
// tap area, the two seek overlays and the control bar. Full screen moves this one item, with
// its one video item, into the window-wide overlay and back.
Item {
    id: stack

    required property ServerMediaVideoPlayerState player

    objectName: "playerStack"

    function syncRenderSize() {
        if (!stack.player.isAudio)
            stack.player.syncVideoRenderSize(videoSpace, videoSpace.width, videoSpace.height)
    }

    component OverlayBox: Item {
        property real shownOpacity: 0
        opacity: shownOpacity
        scale: shownOpacity === 1 ? 1 : 0.9
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 300 } }
    }

    // Audio never attaches a video output: its item has no player to draw.
    Item {
        id: videoSpace
        objectName: "videoLayer"
        anchors.fill: parent
        visible: !stack.player.isAudio
        onWidthChanged: stack.syncRenderSize()
        onHeightChanged: stack.syncRenderSize()
        Component.onCompleted: stack.syncRenderSize()

        Connections {
            target: stack.player
            // The video's size arrives after the first layout.
            function onChanged() { stack.syncRenderSize() }
        }

        // The room the video leaves; the opaque video covers the rest.
        Rectangle {
            anchors.fill: parent
            visible: video.width < videoSpace.width || video.height < videoSpace.height
            color: "black"
        }
        MediaVideoItem {
            id: video
            objectName: "videoItem"
            readonly property real ratio: stack.player.aspectRatio
            anchors.centerIn: parent
            width: parent.width / ratio > parent.height ? parent.height * ratio : parent.width
            height: parent.width / ratio > parent.height ? parent.height : parent.width / ratio
            player: stack.player.isAudio ? null : stack.player.player
            outputSize: stack.player.outputSize
        }
    }

    AudioIconPainter {
        objectName: "audioIcon"
        visible: stack.player.isAudio
        anchors.centerIn: parent
        width: 72
        height: 72
        source: "assets/icons/audio.svg"
        shift: 2 * stack.player.audioGradient.value
    }

    Rectangle {
        objectName: "bufferingIndicator"
        visible: stack.player.isBuffering
        anchors.centerIn: parent
        width: 48
        height: 48
        radius: 24
        color: MaximizedMediaColours.bufferingIndicatorBgAlpha

        LoadingSpinner {
            anchors.centerIn: parent
            size: 28
            trackColour: WidgetPalette.spinnerTrack
        }
    }

    OverlayBox {
        objectName: "playPauseOverlay"
        anchors.centerIn: parent
        width: 48
        height: 48
        shownOpacity: stack.player.playPauseOverlayOpacity

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: MaximizedMediaColours.mediaControllerBgAlpha
        }
        TintedSvgIcon {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: stack.player.playPauseOverlayState === 0 ? 2 : 0
            width: 20
            height: 20
            source: stack.player.playPauseOverlayState === 0 ? "assets/icons/play.svg" : "assets/icons/pause.svg"
            colour: "white"
        }
    }

    OverlayBox {
        objectName: "volumeOverlay"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: 85
        height: 30
        shownOpacity: stack.player.volumeOverlayOpacity

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: MaximizedMediaColours.mediaControllerBgAlpha
        }
        Row {
            anchors.centerIn: parent
            spacing: 5
            TintedSvgIcon {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                source: stack.player.volumeOverlayIcon
                colour: "white"
            }
            AppText {
                objectName: "volumeOverlayText"
                anchors.verticalCenter: parent.verticalCenter
                text: stack.player.volumeOverlayText
                color: "white"
                font.pixelSize: 12
            }
        }
    }

    Item {
        objectName: "tapArea"
        anchors.fill: parent

        TapHandler {
            onTapped: stack.player.onVideoTap()
        }
    }

    OverlayBox {
        objectName: "seekBackwardOverlay"
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: backwardRow.width + 20
        height: 30
        shownOpacity: stack.player.seekOverlayDirection === 0 && stack.player.seekOverlayText !== "" ? stack.player.seekOverlayOpacity : 0

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: MaximizedMediaColours.mediaControllerBgAlpha
        }
        Row {
            id: backwardRow
            anchors.centerIn: parent
            spacing: 5
            TintedSvgIcon {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                source: "assets/icons/left.svg"
                colour: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: stack.player.seekOverlayText
                color: "white"
                font.pixelSize: 12
            }
        }
    }

    OverlayBox {
        objectName: "seekForwardOverlay"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 10
        width: forwardRow.width + 20
        height: 30
        shownOpacity: stack.player.seekOverlayDirection === 1 && stack.player.seekOverlayText !== "" ? stack.player.seekOverlayOpacity : 0

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: MaximizedMediaColours.mediaControllerBgAlpha
        }
        Row {
            id: forwardRow
            anchors.centerIn: parent
            spacing: 5
            AppText {
                objectName: "seekForwardText"
                anchors.verticalCenter: parent.verticalCenter
                text: stack.player.seekOverlayText
                color: "white"
                font.pixelSize: 12
            }
            TintedSvgIcon {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                source: "assets/icons/right.svg"
                colour: "white"
            }
        }
    }

    PlayerControlBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        player: stack.player
        opacity: stack.player.showControls ? 1 : 0
        // Hidden once faded: the seek bar moving under opacity 0 would still redraw the window.
        visible: opacity > 0
        enabled: stack.player.showControls
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
