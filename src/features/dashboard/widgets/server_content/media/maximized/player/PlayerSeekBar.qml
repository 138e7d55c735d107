import QtQuick
import Corvalen

// The seek bar: a 15 px strip with a 5 px track of the buffered part and the played part in
// the brand gradient (laid over the whole bar, uncovered from the left), and the thumb. A press
// jumps and starts a drag; the release ends it. Only it follows the position.
Item {
    id: bar

    required property ServerMediaVideoPlayerState player

    objectName: "seekBar"
    height: 15

    Item {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 5

        BoxShadow {
            anchors.fill: parent
            radius: 2.5
        }
        Rectangle {
            anchors.fill: parent
            radius: 2.5
            color: MaximizedMediaColours.mediaControllerBgAlpha
        }
        Rectangle {
            objectName: "bufferedPart"
            height: parent.height
            width: parent.width * bar.player.bufferedFraction
            radius: 2.5
            color: MaximizedMediaColours.mediaBufferedBar
        }
        Item {
            objectName: "playedPart"
            height: parent.height
            width: bar.width > 0 ? parent.width * bar.player.playedFraction : 0
            clip: true

            Rectangle {
                width: track.width
                height: track.height
                radius: 2.5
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
        objectName: "seekThumb"
        visible: bar.player.hasDuration
        width: 10
        height: 10
        radius: 5
        y: 2.5
        x: Math.max(0, Math.min(bar.player.playedFraction * bar.width - 5, Math.max(bar.width - 10, 0)))
        color: "white"
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: (mouse) => bar.player.onDragStart(mouse.x, bar.width)
        onPositionChanged: (mouse) => {
            if (pressed)
                bar.player.onDragUpdate(mouse.x, bar.width)
        }
        onReleased: bar.player.onDragEnd()
        onCanceled: bar.player.onDragEnd()
    }
}
