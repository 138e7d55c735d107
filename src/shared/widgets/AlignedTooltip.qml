pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Corvalen

// The hover tooltip: while the pointer rests on the target (this item's children) it shows
// `content` in the overlay host, pinned to a point of the target, and animates it in and
// out. The tooltip draws nothing of its own around the content and takes no pointer input.
Item {
    id: root

    enum TooltipAnimationType { Fade, Size }

    default property alias child: target.data
    property Component content
    property alias waitDuration: tooltipState.waitDuration
    property alias offset: tooltipState.offset
    property alias targetAnchor: tooltipState.targetAnchor
    property alias followerAnchor: tooltipState.followerAnchor
    property int animationType: AlignedTooltip.Fade
    property alias tooltipEnabled: tooltipState.enabled
    property alias duration: tooltipState.duration
    // When set, a tooltip whose top edge would lie less than this below the window's top moves
    // to the right of the target.
    property var overflowMargin: undefined
    // The frame's overlay host inside the zoomed content, so zoom applies to the tooltip; the
    // window's overlay layer where no frame hosts the target's window (the gallery, tests).
    property Item overlay: AppFrame.overlayHost?.Window.window === root.Window.window
                           ? AppFrame.overlayHost : T.Overlay.overlay
    readonly property alias tooltipState: tooltipState

    implicitWidth: target.childrenRect.width
    implicitHeight: target.childrenRect.height

    AlignedTooltipState {
        id: tooltipState
        objectName: "tooltipState"
        overlayAvailable: root.overlay !== null
        onInsertEntry: entry.item = entryComponent.createObject(root.overlay)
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

    HoverHandler {
        onHoveredChanged: hovered ? tooltipState.onEnter() : tooltipState.onExit()
    }

    Component {
        id: entryComponent
        OverlayAnchor {
            id: anchor
            objectName: "tooltipEntry"
            target: root
            targetAnchor: tooltipState.effectiveTargetAnchor
            followerAnchor: tooltipState.effectiveFollowerAnchor
            offset: tooltipState.effectiveOffset
            enabled: false
            visible: root.width > 0 || root.height > 0
            width: loader.width
            height: root.animationType === AlignedTooltip.Size ? loader.height * tooltipState.controller.curved : loader.height
            clip: root.animationType === AlignedTooltip.Size
            opacity: root.animationType === AlignedTooltip.Fade ? tooltipState.controller.curved : 1

            BoundLoader {
                id: loader
                sourceComponent: root.content
            }

            // Once, after the first laid-out frame of an unflipped showing.
            Timer {
                id: overflowCheck
                interval: 0
                running: root.overflowMargin !== undefined
                onTriggered: overflowCheck.checkOverflow()

                function checkOverflow() { if (anchor.mapToItem(null, 0, 0).y < root.overflowMargin) tooltipState.overflowed() }
            }
        }
    }
}
