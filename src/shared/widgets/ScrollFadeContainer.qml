pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// Wraps one vertically scrolling view and fades its top or bottom `fadeFraction` of the height
// to transparent while more content lies beyond that edge. The view is painted in a layer of
// its own so the mask does not repaint the rest of the screen. Over a known opaque `backdrop`
// the edges are instead gradients of that colour drawn over the view: the same pixels without
// rendering the whole view offscreen and masking it again on every frame it scrolls.
Item {
    id: root

    default property Flickable child
    property real fadeFraction: 0.05
    // The opaque colour behind the container; transparent when unknown (the mask is used).
    property color backdrop: "transparent"
    readonly property bool masked: root.backdrop.a < 1

    ScrollFadeContainerState {
        id: fade
    }

    Item {
        id: content
        anchors.fill: parent
        children: root.child ? [root.child] : []
        layer.enabled: root.masked
        layer.textureSize.width: Math.ceil(content.width * content.WindowContentScaleScope.scale * Screen.devicePixelRatio)
        layer.textureSize.height: Math.ceil(content.height * content.WindowContentScaleScope.scale * Screen.devicePixelRatio)
        layer.effect: OpacityMask {
            maskSource: mask
        }
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: fade.contentAbove ? "transparent" : "black" }
            GradientStop { position: root.fadeFraction; color: "black" }
            GradientStop { position: 1 - root.fadeFraction; color: "black" }
            GradientStop { position: 1; color: fade.contentBelow ? "transparent" : "black" }
        }
    }

    // Each edge's strip blends from the backdrop to the view as the mask's alpha rises.
    Rectangle {
        objectName: "topFade"
        width: parent.width
        height: parent.height * root.fadeFraction
        visible: !root.masked && fade.contentAbove
        gradient: Gradient {
            GradientStop { position: 0; color: root.backdrop }
            GradientStop { position: 1; color: Qt.rgba(root.backdrop.r, root.backdrop.g, root.backdrop.b, 0) }
        }
    }
    Rectangle {
        objectName: "bottomFade"
        y: parent.height * (1 - root.fadeFraction)
        width: parent.width
        height: parent.height * root.fadeFraction
        visible: !root.masked && fade.contentBelow
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.backdrop.r, root.backdrop.g, root.backdrop.b, 0) }
            GradientStop { position: 1; color: root.backdrop }
        }
    }

    Connections {
        target: root.child
        function onContentYChanged() { root.report() }
        function onContentHeightChanged() { root.report() }
        function onHeightChanged() { root.report() }
        function onOriginYChanged() { root.report() }
    }

    function report() {
        const view = root.child
        fade.updateScrollState(view.contentY, view.originY, view.originY + Math.max(view.contentHeight - view.height, 0), true)
    }
}
