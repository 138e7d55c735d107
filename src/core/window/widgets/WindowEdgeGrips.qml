import QtQuick
import Corvalen

// A frameless window has no resize borders of its own: thin grips along the edges and at the
// corners start a system resize. They lie over everything and vanish while maximized or in
// full screen.
Item {
    id: grips

    readonly property int edge: 4
    readonly property int corner: 8

    visible: WindowControls.resizable

    component Grip: MouseArea {
        property int edges
        acceptedButtons: Qt.LeftButton
        onPressed: WindowControls.startResize(edges)
    }

    Grip { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
        x: grips.corner; width: grips.width - 2 * grips.corner; height: grips.edge }
    Grip { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
        x: grips.corner; y: grips.height - height; width: grips.width - 2 * grips.corner; height: grips.edge }
    Grip { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
        y: grips.corner; width: grips.edge; height: grips.height - 2 * grips.corner }
    Grip { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
        x: grips.width - width; y: grips.corner; width: grips.edge; height: grips.height - 2 * grips.corner }
    Grip { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
        width: grips.corner; height: grips.corner }
    Grip { edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
        x: grips.width - width; width: grips.corner; height: grips.corner }
    Grip { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
        y: grips.height - height; width: grips.corner; height: grips.corner }
    Grip { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
        x: grips.width - width; y: grips.height - height; width: grips.corner; height: grips.corner }
}
