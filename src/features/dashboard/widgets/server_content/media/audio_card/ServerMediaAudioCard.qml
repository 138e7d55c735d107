import QtQuick
import Corvalen

// The preview area of an audio item's card: a small player with the play button, the seek bar
// with its dot, the volume controls while it plays, and the time. Taps on it that hit no control
// stay here: they do not open the maximized view. Its state lives in the grid's model.
Rectangle {
    id: root

    required property ServerMediaAudioCardState cardState

    objectName: "audioCard"
    color: AppTheme.window
    radius: 8
    border.width: AppTheme.borderOutlineWidth
    border.color: AppTheme.borderOutlineColour

    Component.onCompleted: root.cardState.shown = true
    Component.onDestruction: root.cardState.shown = false

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.ArrowCursor
    }

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 8.5
        spacing: 8.5

        Rectangle {
            objectName: "audioPlayButton"
            width: 40.8
            height: 40.8
            radius: 5
            color: AppTheme.outline

            LoadingSpinner {
                anchors.centerIn: parent
                size: 16
                visible: root.cardState.isLoading
            }
            TintedSvgIcon {
                anchors.centerIn: parent
                width: 20.4
                height: 20.4
                visible: !root.cardState.isLoading
                source: root.cardState.isPlaying ? "assets/icons/pause.svg" : "assets/icons/play.svg"
                colour: "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.cardState.togglePlayPause()
            }
        }

        Column {
            id: column
            width: parent.width - 40.8 - 8.5
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4.25

            Item {
                id: seekBar
                objectName: "audioSeekBar"
                width: column.width
                height: 12.75

                Rectangle {
                    id: track
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4.25
                    radius: height / 2
                    color: AppTheme.outline

                    Item {
                        height: parent.height
                        width: parent.width * root.cardState.playedFraction
                        clip: true
                        Rectangle {
                            width: track.width
                            height: track.height
                            radius: track.radius
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: AppTheme.cyan }
                                GradientStop { position: 0.5; color: AppTheme.magenta }
                                GradientStop { position: 1; color: AppTheme.yellow }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: root.cardState.hasDuration
                    width: 8.5
                    height: 8.5
                    radius: 4.25
                    y: 2.125
                    x: Math.max(0, Math.min(root.cardState.playedFraction * seekBar.width - 4.25, Math.max(0, seekBar.width - 8.5)))
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    preventStealing: true
                    onPressed: (mouse) => root.cardState.onDragStart(mouse.x, seekBar.width)
                    onPositionChanged: (mouse) => {
                        if (pressed)
                            root.cardState.onDragUpdate(mouse.x, seekBar.width)
                    }
                    onReleased: root.cardState.onDragEnd()
                    onCanceled: root.cardState.onDragEnd()
                }
            }

            Item {
                width: column.width
                height: 12.75

                Row {
                    objectName: "audioVolumeControls"
                    spacing: 4.25
                    opacity: root.cardState.isPlaying ? 1 : 0
                    enabled: root.cardState.isPlaying
                    Behavior on opacity { NumberAnimation { duration: 300 } }

                    TintedSvgIcon {
                        width: 12.75
                        height: 12.75
                        source: root.cardState.volumeIcon
                        colour: "white"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.cardState.toggleMute()
                        }
                    }
                    GradientVolumeSlider {
                        width: 59.5
                        height: 12.75
                        value: root.cardState.currentVolume
                        trackHeight: 2.55
                        inactiveColour: AppTheme.outline
                        thumbRadius: 3.4
                        onDragStarted: root.cardState.onVolumeDragStart()
                        onMoved: (value) => root.cardState.applyVolume(value)
                        onDragEnded: (value) => root.cardState.onVolumeDragEnd(value)
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.cardState.volumeText
                        color: AppTheme.secondary
                        font.pixelSize: 10
                    }
                }

                AppText {
                    objectName: "audioTimeText"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.cardState.timeText
                    color: AppTheme.secondary
                    font.pixelSize: 10
                }
            }
        }
    }
}
