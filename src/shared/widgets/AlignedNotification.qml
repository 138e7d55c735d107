pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Corvalen

// A bubble shown just above its child for a short confirmation or a progress view: callers
// call show(text), showCustom(component, autoDismiss) and hide(). It lies in the overlay layer
// that `overlayResolver` gives, else in the frame's overlay host, and takes no pointer input.
Item {
    id: root

    default property alias child: target.data
    property point targetAnchor: Qt.point(0.5, 0)
    property point followerAnchor: Qt.point(0.5, 1)
    property point offset: Qt.point(0, -8)
    property alias animationDuration: notificationState.animationDuration
    property alias displayDuration: notificationState.displayDuration
    property var overlayResolver: null
    // When the resolver gives none: the frame's overlay host inside the zoomed content, or the
    // window's overlay layer where no frame hosts this window.
    readonly property Item defaultOverlay: AppFrame.overlayHost?.Window.window === root.Window.window
                                           ? AppFrame.overlayHost : T.Overlay.overlay
    readonly property alias notificationState: notificationState

    function show(text) { notificationState.show(text) }
    function showCustom(builder, autoDismiss) { notificationState.showCustom(builder, !!autoDismiss) }
    function hide() { notificationState.hide() }

    implicitWidth: target.childrenRect.width
    implicitHeight: target.childrenRect.height

    AlignedNotificationState {
        id: notificationState
        objectName: "notificationState"
        onInsertEntry: {
            const layer = (root.overlayResolver && root.overlayResolver(root)) || root.defaultOverlay
            entry.item = layer ? entryComponent.createObject(layer) : null
            entryCreated(entry.item !== null)
        }
        onRemoveEntry: { if (entry.item) entry.item.destroy(); entry.item = null }
    }

    QtObject {
        id: entry
        property Item item: null
    }

    Component.onDestruction: if (entry.item) entry.item.destroy()

    Item {
        id: target
        anchors.fill: parent
    }

    Component {
        id: entryComponent
        OverlayAnchor {
            objectName: "notificationEntry"
            target: root
            targetAnchor: root.targetAnchor
            followerAnchor: root.followerAnchor
            offset: root.offset
            enabled: false
            visible: root.width > 0 || root.height > 0
            width: bubble.width
            height: bubble.height

            Bubble {
                id: bubble
                objectName: "bubble"
                opacity: notificationState.controller.curved
                transform: Translate { y: 0.5 * bubble.height * (1 - notificationState.controller.curved) }

                BoundLoader {
                    sourceComponent: notificationState.customBuilder ? notificationState.customBuilder : textComponent
                }
            }
        }
    }

    Component {
        id: textComponent
        AppText {
            text: notificationState.text
            font.pixelSize: 11
            font.weight: 200
        }
    }
}
