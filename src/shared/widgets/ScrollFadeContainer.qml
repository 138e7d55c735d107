import QtQuick
import Qt5Compat.GraphicalEffects
import Corvalen

// Wraps one vertically scrolling view and fades its top or bottom `fadeFraction` of the height
// to transparent while more content lies beyond that edge. The view is painted in a layer of
// its own so the mask does not repaint the rest of the screen.
Item {
    id: root

    default property Flickable child
    property real fadeFraction: 0.05

    ScrollFadeState {
        id: fade
    }

    Item {
        id: content
        anchors.fill: parent
        children: root.child ? [root.child] : []
        layer.enabled: true
        layer.effect: OpacityMask {
            // Created in this file's context, where the id resolves; Qt 6.4's linter flags it.
            maskSource: mask // qmllint disable unqualified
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

    Connections {
        target: root.child
        function onContentYChanged() { root.report() }
        function onContentHeightChanged() { root.report() }
        function onHeightChanged() { root.report() }
        function onOriginYChanged() { root.report() }
    }

    function report() {
        const view = root.child
        fade.update(view.contentY, view.originY, view.originY + Math.max(view.contentHeight - view.height, 0), true)
    }
}
