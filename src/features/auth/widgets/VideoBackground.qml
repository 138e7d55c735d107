import QtQuick
import Corvalen

// The sign-in screen over its looping, muted, blurred and darkened background video. Everything
// stays hidden until the video first plays, then fades in; when the video cannot play, the
// content fades in over the window colour alone.
Item {
    id: root

    default property alias content: contentLayer.data
    property alias source: backgroundState.source
    readonly property alias started: backgroundState.started
    readonly property alias failed: backgroundState.failed

    VideoBackgroundState {
        id: backgroundState
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.window
    }

    Item {
        id: revealed
        objectName: "videoBackgroundLayer"
        anchors.fill: parent
        opacity: backgroundState.started || backgroundState.failed ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 900; easing.type: Easing.Linear }
        }

        // The player and the blur wait for the window's first frame: the layer stays hidden
        // until the video plays, and their set-up (the media engine, the blur's module and
        // shader compiler) would only delay that frame.
        FirstFrameGate {
            id: gate
        }

        Loader {
            objectName: "backgroundVideoLoader"
            anchors.fill: parent
            visible: !backgroundState.failed
            active: gate.open
            asynchronous: true
            // The player is handed over as the view is made, so no frame or binding sees it
            // without one.
            Component.onCompleted: setSource("BlurredVideo.qml", { player: backgroundState.player })
            // By now the video item has attached to the player, so the open waits for its
            // render context.
            onLoaded: backgroundState.start()
        }

        Item {
            id: contentLayer
            anchors.fill: parent
        }
    }
}
