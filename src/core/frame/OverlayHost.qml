import QtQuick
import Corvalen

// The one layer for everything that floats over the screens: pop-ups, tooltips and menus
// (each placed with an OverlayAnchor next to its target) and the page stack of modal
// dialogs. Entries stack in the order they were inserted. It lies inside the zoomed content,
// so zoom and the eyedropper's capture apply to all of them.
Item {
    id: host

    // What a modal dialog blurs: the screens and the title bar.
    property Item backdrop
    // What a maximized dialog covers: the screens under the title bar.
    property Item contentArea
    readonly property var routes: internal.routes

    QtObject {
        id: internal
        property var routes: []
        // A dialog's route is loaded by its file: the blur's module it needs costs start-up
        // some 40 ms and the sign-in screen some megabytes it never uses. It compiles on the
        // loader thread once the dashboard shows, after the window's first frame; a dialog
        // opened before that waits for it.
        property Component routeType: gate.open && AppFrame.dashboardVisible ? Qt.createComponent("ModalRoute.qml", Component.Asynchronous) : null

        function readyRouteType() {
            if (!routeType || routeType.status !== Component.Ready)
                routeType = Qt.createComponent("ModalRoute.qml")
            return routeType
        }
    }

    FirstFrameGate {
        id: gate
    }

    // Adds a floating entry; the caller removes it with remove().
    function insert(component, properties) {
        const entry = component.createObject(host, properties || {})
        return entry
    }

    function remove(entry) {
        if (entry)
            entry.destroy()
    }

    // Drops every modal dialog at once, without its fade: the screen under them is replaced.
    function clearRoutes() {
        const routes = internal.routes
        internal.routes = []
        routes.forEach((route) => route.destroy())
    }

    // Opens a modal dialog. options: barrierDismissible, barrierLabel, and transition
    // "maximized" for a view over the content area under a black backdrop instead of the blur. The returned route
    // closes with route.close(result) and reports closed(result) when its fade has ended.
    function push(dialog, properties, options) {
        const opts = options || {}
        const previousFocus = host.Window.activeFocusItem
        const route = internal.readyRouteType().createObject(host, {
            backdrop: host.backdrop,
            dialog: dialog,
            dialogProperties: properties || {},
            barrierDismissible: !!opts.barrierDismissible,
            barrierLabel: opts.barrierLabel || "",
            maximized: opts.transition === "maximized",
            contentArea: host.contentArea
        })
        internal.routes = internal.routes.concat([route])
        route.closed.connect(() => {
            internal.routes = internal.routes.filter((r) => r !== route)
            route.destroy()
            if (previousFocus)
                previousFocus.forceActiveFocus()
        })
        route.forceActiveFocus()
        return route
    }
}
