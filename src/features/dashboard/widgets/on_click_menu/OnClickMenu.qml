pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvalen

// The pop-up panel of every context menu: its rows with a pill sliding behind the hovered one,
// or, without rows, any child view. Where it stands and what closes it are the opener's business.
Item {
    id: menu

    property alias tabs: hoverState.tabs
    default property alias child: childSlot.data
    // Inner spacing on every side; negative gives 5 around rows and 10 around a child.
    property real inset: -1
    readonly property bool showsTabs: hoverState.tabs.length > 0 || childSlot.children.length === 0
    readonly property real effectiveInset: menu.inset >= 0 ? menu.inset : (menu.showsTabs ? 5 : 10)
    readonly property real edge: AppTheme.borderOutlineWidth + menu.effectiveInset
    readonly property alias menuState: hoverState

    implicitWidth: (menu.showsTabs ? rows.implicitWidth : childSlot.implicitWidth) + 2 * menu.edge
    implicitHeight: (menu.showsTabs ? rows.implicitHeight : childSlot.implicitHeight) + 2 * menu.edge

    OnClickMenuState {
        id: hoverState
    }

    BoxShadow {
        anchors.fill: parent
        radius: 8
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.panel
        radius: 8
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    Item {
        id: pill
        objectName: "pill"
        visible: menu.showsTabs
        x: menu.edge
        y: menu.edge + hoverState.pillTop
        width: rows.width
        height: hoverState.pillHeight
        opacity: hoverState.rowHovered ? 1 : 0

        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

        BoxShadow {
            anchors.fill: parent
            radius: 5
        }

        Rectangle {
            objectName: "pillFace"
            anchors.fill: parent
            radius: 5
            color: hoverState.pillColour

            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
        }
    }

    ColumnLayout {
        id: rows
        visible: menu.showsTabs
        x: menu.edge
        y: menu.edge
        width: menu.width - 2 * menu.edge
        spacing: 0

        Repeater {
            model: hoverState.tabs

            OnClickMenuRow {
                menuState: hoverState
                Layout.fillWidth: true
            }
        }
    }

    Item {
        id: childSlot
        visible: !menu.showsTabs
        x: menu.edge
        y: menu.edge
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
