import QtQuick
import Corvalen

// The control bar: the seek bar above a row of play/pause, the volume box, the time box and,
// for video, the full-screen button at the right end. Narrower than it needs, it is laid out at
// the width it needs and scaled down evenly, anchored at the bottom centre.
Item {
    id: root

    required property ServerMediaVideoPlayerState player

    readonly property real neededWidth: timeMetrics.advanceWidth + 20 + 170 + 20 + (root.player.isAudio ? 0 : 10 + 30)
    readonly property real layoutWidth: Math.max(root.width, neededWidth)

    objectName: "controlBar"
    height: column.height * column.scale

    TextMetrics {
        id: timeMetrics
        font.family: "Lexend"
        font.pixelSize: 12
        font.weight: 325
        font.letterSpacing: 0.1
        text: root.player.timeString
    }

    // Clicks on the bar never reach the video's tap area.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: column
        objectName: "controlColumn"
        width: root.layoutWidth
        spacing: 10
        scale: root.width < root.neededWidth && root.neededWidth > 0 ? root.width / root.neededWidth : 1
        transformOrigin: Item.Bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter

        PlayerSeekBar {
            x: 10
            width: column.width - 20
            player: root.player
        }

        Item {
            x: 10
            width: column.width - 20
            height: 30

            Row {
                spacing: 10

                PlayerSquareButton {
                    objectName: "playPauseButton"
                    iconAsset: root.player.isPlaying ? "assets/icons/pause.svg" : "assets/icons/play.svg"
                    onTapped: root.player.togglePlayPause()
                }

                Item {
                    objectName: "volumeBox"
                    width: volumeRow.width + 25
                    height: 30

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
                        id: volumeRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10

                        TintedSvgIcon {
                            objectName: "volumeIcon"
                            width: 15
                            height: 15
                            anchors.verticalCenter: parent.verticalCenter
                            source: root.player.volumeIcon
                            colour: "white"

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.player.toggleMute()
                            }
                        }

                        GradientVolumeSlider {
                            objectName: "volumeSlider"
                            width: 70
                            height: 15
                            anchors.verticalCenter: parent.verticalCenter
                            value: root.player.currentVolume
                            trackHeight: 3
                            inactiveColour: MaximizedMediaColours.mediaControllerBgAlpha
                            thumbRadius: 4
                            onDragStarted: (value) => root.player.onVolumeDragStart(value)
                            onMoved: (value) => root.player.onVolumeSliderChanged(value)
                            onDragEnded: (value) => root.player.onVolumeDragEnd(value)
                        }
                    }
                }

                Item {
                    objectName: "timeBox"
                    width: timeText.implicitWidth + 20
                    height: 30

                    BoxShadow {
                        anchors.fill: parent
                        radius: 5
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: MaximizedMediaColours.mediaControllerBgAlpha
                    }
                    AppText {
                        id: timeText
                        objectName: "timeText"
                        anchors.centerIn: parent
                        text: root.player.timeString
                        color: "white"
                        font.pixelSize: 12
                    }
                }
            }

            PlayerSquareButton {
                objectName: "fullScreenButton"
                visible: !root.player.isAudio
                anchors.right: parent.right
                iconAsset: root.player.isFullScreen ? "assets/icons/minimize.svg" : "assets/icons/maximize.svg"
                onTapped: root.player.toggleFullScreen()
            }
        }
    }
}
