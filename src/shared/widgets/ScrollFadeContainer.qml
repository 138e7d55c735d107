pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// Wraps one vertically scrolling view and fades its top or bottom `fadeFraction` of the height
// to transparent while more content lies beyond that edge. The view is drawn directly between
// the two edges; only each edge's strip is painted again in a small layer and masked, so a
// scrolled frame does not render the whole view offscreen and mask it again. Over a known
// opaque `backdrop` the edges are instead gradients of that colour drawn over the view.
Item {
    id: root

    default property Flickable child
    property real fadeFraction: 0.05
    // The opaque colour behind the container; transparent when unknown (the edges are masked).
    property color backdrop: "transparent"
    readonly property bool masked: root.backdrop.a < 1
    // Whole pixels, so the clipped middle and the strips meet without a seam.
    readonly property real fadeHeight: root.height * root.fadeFraction
    readonly property int edge: Math.min(Math.ceil(root.fadeHeight), Math.floor(root.height / 2))

    ScrollFadeContainerState {
        id: fade
    }

    // Clips the drawing to the middle while the edges are masked; the view keeps taking input
    // over its whole area.
    Item {
        id: middle
        y: root.masked ? root.edge : 0
        width: root.width
        height: root.masked ? root.height - 2 * root.edge : root.height
        clip: root.masked
        containmentMask: content

        Item {
            id: content
            y: -middle.y
            width: root.width
            height: root.height
            children: root.child ? [root.child] : []
        }
    }

    // The top and the bottom strip.
    Repeater {
        model: 2

        Item {
            id: strip
            required property int index
            readonly property bool atTop: strip.index === 0
            readonly property bool faded: strip.atTop ? fade.contentAbove : fade.contentBelow
            objectName: strip.atTop ? "topEdge" : "bottomEdge"
            width: root.width
            height: root.edge
            y: strip.atTop ? 0 : root.height - root.edge
            visible: root.masked && root.edge > 0

            ShaderEffectSource {
                id: source
                anchors.fill: parent
                visible: false
                sourceItem: content
                sourceRect: Qt.rect(0, strip.y, strip.width, strip.height)
                textureSize.width: Math.ceil(strip.width * strip.WindowContentScaleScope.scale * Screen.devicePixelRatio)
                textureSize.height: Math.ceil(strip.height * strip.WindowContentScaleScope.scale * Screen.devicePixelRatio)
            }
            // The fade runs over `fadeHeight` from the outer edge; the rest of the strip is opaque.
            Rectangle {
                id: stripMask
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    GradientStop { position: strip.atTop ? 0 : 1; color: strip.faded ? "transparent" : "black" }
                    GradientStop {
                        position: strip.atTop ? root.fadeHeight / strip.height : 1 - root.fadeHeight / strip.height
                        color: "black"
                    }
                }
            }
            OpacityMask {
                anchors.fill: parent
                source: source
                maskSource: stripMask
            }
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
