pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// Wraps one vertically scrolling view and fades its top or bottom `fadeFraction` of the height
// to transparent while more content lies beyond that edge. Over a known `backdrop` the view is
// drawn whole and each fading edge blends it back toward that colour, with no offscreen pass.
// Without one, the view is drawn directly between the two edges and only a fading edge's strip
// is painted again in a small layer and masked, so a scrolled frame does not render the whole
// view offscreen and mask it again.
Item {
    id: root

    default property Flickable child
    property real fadeFraction: 0.05
    // The colour that alone lies behind the container in the surface it is drawn into (the
    // window, or a layer cleared to transparent), translucent or not; transparent when unknown
    // (the edges are masked).
    property color backdrop: "transparent"
    readonly property bool masked: root.backdrop.a === 0
    // Whole pixels, so the clipped middle and the strips meet without a seam.
    readonly property real fadeHeight: root.height * root.fadeFraction
    readonly property int edge: Math.min(Math.ceil(root.fadeHeight), Math.floor(root.height / 2))

    ScrollFadeContainerState {
        id: fade
    }

    // Clips the drawing to what the masked strips leave; the view keeps taking input over its
    // whole area.
    Item {
        id: middle
        readonly property real topStrip: root.masked && fade.contentAbove ? root.edge : 0
        readonly property real bottomStrip: root.masked && fade.contentBelow ? root.edge : 0
        y: middle.topStrip
        width: root.width
        height: root.height - middle.topStrip - middle.bottomStrip
        clip: middle.topStrip > 0 || middle.bottomStrip > 0
        containmentMask: content

        Item {
            id: content
            y: -middle.y
            width: root.width
            height: root.height
            children: root.child ? [root.child] : []
        }
    }

    // The top and the bottom strip, each only while its edge fades.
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
            visible: root.masked && root.edge > 0 && strip.faded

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
                    GradientStop { position: strip.atTop ? 0 : 1; color: "transparent" }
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

    // Over the backdrop, each fading edge blends the view back toward it.
    ScrollFadeEdge {
        objectName: "topFade"
        width: parent.width
        height: root.fadeHeight
        backdrop: root.backdrop
        atTop: true
        visible: !root.masked && fade.contentAbove
    }
    ScrollFadeEdge {
        objectName: "bottomFade"
        y: parent.height - root.fadeHeight
        width: parent.width
        height: root.fadeHeight
        backdrop: root.backdrop
        atTop: false
        visible: !root.masked && fade.contentBelow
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
