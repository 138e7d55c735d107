pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The maximized view's player: the largest box of the media's aspect that fits, at the top
// centre, holding the layered content; audio in a framed box, video clipped to rounded corners.
// In full screen the content moves into an entry over the whole window (which takes Escape and
// hides the pointer with the controls) and the box here stays an empty dark box.
Item {
    id: root

    required property ServerMediaVideoPlayerState player
    // Full screen has ended and its entry gave up the keyboard focus.
    signal focusReturned()

    objectName: "mediaPlayer"

    readonly property real ratio: root.player.aspectRatio > 0 ? root.player.aspectRatio : 16 / 9
    property Item fullScreenEntry: null

    Item {
        id: box
        objectName: "playerBox"
        readonly property real availableWidth: Math.max(root.width, 0)
        readonly property real availableHeight: Math.max(root.height, 0)
        readonly property bool limitedByHeight: availableWidth / root.ratio > availableHeight
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: limitedByHeight ? root.ratio * availableHeight : availableWidth
        height: limitedByHeight ? availableHeight : availableWidth / root.ratio

        HoverHandler {
            onPointChanged: if (hovered) root.player.onPointerHover(point.scenePosition)
            onHoveredChanged: hovered ? root.player.resetControlsTimer() : root.player.onMouseExit()
        }

        Rectangle {
            anchors.fill: parent
            visible: root.player.isFullScreen
            color: AppTheme.window
        }

        Rectangle {
            objectName: "audioFrame"
            anchors.fill: parent
            visible: root.player.isAudio
            radius: 12
            color: MaximizedMediaColours.audioPlayerBgAlpha
            border.width: AppTheme.borderOutlineWidth
            border.color: AppTheme.borderOutlineColour
        }

        Item {
            id: inlineSlot
            objectName: "inlineSlot"
            anchors.fill: parent
            visible: !root.player.isFullScreen
        }

        // Rounds a video's corners over the black backdrop with a black ring whose inner edge is
        // the rounded box: a layer and mask drew the whole player offscreen once more for every
        // video frame. An audio box rounds its own frame.
        Item {
            objectName: "cornerRing"
            anchors.fill: parent
            visible: inlineSlot.visible && !root.player.isAudio
            clip: true

            Rectangle {
                anchors.fill: parent
                anchors.margins: -12
                radius: 24
                color: "transparent"
                border.width: 12
                border.color: "black"
            }
        }
    }

    PlayerStackContent {
        id: stack
        player: root.player
        parent: root.fullScreenEntry ? root.fullScreenEntry : inlineSlot
        anchors.fill: parent
    }

    Connections {
        target: root.player
        function onChanged() { root.syncFullScreen() }
    }
    Component.onCompleted: root.syncFullScreen()
    Component.onDestruction: root.removeFullScreenOverlay()

    function syncFullScreen() {
        if (root.player.isFullScreen && !root.fullScreenEntry)
            root.showFullScreenOverlay()
        else if (!root.player.isFullScreen && root.fullScreenEntry)
            root.removeFullScreenOverlay()
    }

    function showFullScreenOverlay() {
        const host = AppFrame.overlayHost as OverlayHost
        if (!host)
            return
        root.fullScreenEntry = host.insert(fullScreenComponent, {})
    }

    function removeFullScreenOverlay() {
        const entry = root.fullScreenEntry
        if (!entry)
            return
        // The content comes home before its entry goes.
        root.fullScreenEntry = null
        const host = AppFrame.overlayHost as OverlayHost
        if (host)
            host.remove(entry)
        else
            entry.destroy()
        root.focusReturned()
    }

    Component {
        id: fullScreenComponent
        FocusScope {
            id: entry
            objectName: "fullScreenEntry"
            anchors.fill: parent
            focus: true
            Component.onCompleted: entry.forceActiveFocus()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Escape && !event.isAutoRepeat) {
                    event.accepted = true
                    root.player.toggleFullScreen()
                }
            }

            Rectangle {
                anchors.fill: parent
                color: AppTheme.window
            }

            HoverHandler {
                cursorShape: root.player.showControls ? Qt.ArrowCursor : Qt.BlankCursor
                onPointChanged: if (hovered) root.player.onPointerHover(point.scenePosition)
                onHoveredChanged: hovered ? root.player.resetControlsTimer() : root.player.onMouseExit()
            }
            // Clicks outside the video stay in the entry.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                cursorShape: root.player.showControls ? Qt.ArrowCursor : Qt.BlankCursor
            }
        }
    }
}
