pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One modal dialog on the page stack. With t running 0 to 1 in 300 ms (and back on close):
// the content behind is blurred with sigma 5 t under the tint at t times its alpha, and the
// dialog fades in with opacity t while it scales from 0.98 to 1 along ease-out-cubic of t.
// A maximized route covers only the content area, under a black backdrop at opacity t instead
// of the blur; once that is opaque the content area under it is not drawn.
FocusScope {
    id: route

    property Item backdrop
    property Component dialog
    property var dialogProperties: ({})
    property bool barrierDismissible: false
    property string barrierLabel: ""
    property bool maximized: false
    // What a maximized route covers: the screens under the title bar.
    property Item contentArea
    readonly property real t: transition.value
    property var result
    readonly property Item dialogItem: internal.dialogItem
    readonly property bool closing: internal.closing

    signal closed(var result)

    // The one way a dialog's own controls, its barrier and Escape close it: granted unless the
    // route is closing or the dialog's mayClose() refuses (a dialog that has none never does).
    // Only a caller that has already settled the dialog's business calls close() directly.
    function requestClose(value) {
        if (internal.closing)
            return false
        const item = internal.dialogItem
        if (item && typeof item.mayClose === "function" && !item.mayClose())
            return false
        route.close(value)
        return true
    }

    function close(value) {
        if (internal.closing)
            return
        internal.closing = true
        route.result = value
        transition.reverse()
    }

    x: 0
    y: route.maximized && route.contentArea ? route.contentArea.y : 0
    width: parent ? parent.width : 0
    height: route.maximized && route.contentArea ? route.contentArea.height : (parent ? parent.height : 0)
    focus: true

    // A route that a click outside closes also closes on Escape, once the early handlers (a
    // confirmation inside the dialog) and the focused view have let it through.
    Keys.onEscapePressed: (event) => { event.accepted = route.barrierDismissible; if (event.accepted) route.requestClose(undefined) }

    QtObject {
        id: internal
        property bool closing: false
        property Item dialogItem
    }

    ShaderEffectSource {
        id: backdropTexture
        anchors.fill: parent
        sourceItem: route.maximized ? null : route.backdrop
        visible: false
        live: true
        // At the zoom, as every layer inside the scaled content, so the copy is as sharp as the content.
        textureSize.width: Math.ceil(backdropTexture.width * backdropTexture.WindowContentScaleScope.scale * Screen.devicePixelRatio)
        textureSize.height: Math.ceil(backdropTexture.height * backdropTexture.WindowContentScaleScope.scale * Screen.devicePixelRatio)
        // The blurred copy stands in for the content while the dialog shows, so no sharp
        // content shows through where the content is transparent.
        hideSource: route.t > 0 && !route.maximized
    }

    // Not made for a maximized route, which never shows it. The compiled blur takes its
    // deviation as a value, so a frame of the fade compiles no shader.
    BoundLoader {
        anchors.fill: parent
        active: !route.maximized
        sourceComponent: GaussianBlurLayer {
            source: backdropTexture
            sourceIsTexture: true
            visible: route.t > 0
            sigma: 5 * route.t
            // Drawn into the blur's last layer, which is smaller than the route once the blur
            // is wide.
            tint: Qt.rgba(AppTheme.tint.r, AppTheme.tint.g, AppTheme.tint.b, AppTheme.tint.a * route.t)
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: route.maximized
        color: Qt.rgba(0, 0, 0, route.t)
    }

    // Not drawn rather than invisible: the screens stay in the window's layout, which would
    // otherwise give their place to the title bar.
    Binding {
        target: route.contentArea
        property: "opacity"
        value: 0
        when: route.maximized && route.contentArea !== null && route.t >= 1 && !route.closing
    }

    MouseArea {
        objectName: "barrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: if (route.barrierDismissible) route.requestClose(undefined)
        onWheel: (wheel) => wheel.accepted = true
        Accessible.role: Accessible.Button
        Accessible.name: route.barrierLabel
    }

    // Closing, the dialog takes no pointer input: a second click lands on the barrier.
    FocusScope {
        id: content
        anchors.fill: parent
        focus: true
        enabled: !route.closing
        opacity: route.t
        scale: 0.98 + 0.02 * Curves.at(Curves.easeOutCubic, route.t)
    }

    Component.onCompleted: {
        if (route.dialog)
            internal.dialogItem = route.dialog.createObject(content, route.dialogProperties)
        if (internal.dialogItem)
            internal.dialogItem.focus = true
        transition.forward()
    }

    // Placed by the time elapsed rather than by frames, which are slow ones while the dialog
    // and its layers are first drawn.
    AnimationController {
        id: transition
        duration: 300
        onDismissed: route.closed(route.result)
    }
}
