import QtQuick
import QtQuick.Layouts
import Corvalen

// One row of an OnClickMenu. Only an enabled row follows the mouse; every row takes taps.
Item {
    id: row

    required property OnClickMenuTab modelData
    required property int index
    required property OnClickMenuState menuState

    readonly property bool hovered: row.menuState.hoveredIndex === row.index
    readonly property color targetTextColour: row.modelData.textColour.valid ? row.modelData.textColour
                                                                             : (row.hovered && row.modelData.enabled ? "white" : AppTheme.secondary)
    property color textColour: row.targetTextColour

    objectName: "menuRow" + row.index
    implicitWidth: contents.implicitWidth + 20
    implicitHeight: row.modelData.height
    Layout.preferredHeight: row.modelData.height

    Behavior on textColour { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

    Row {
        id: contents
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        TintedSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.modelData.iconPath !== ""
            width: row.modelData.iconSize
            height: row.modelData.iconSize
            source: row.modelData.iconPath
            colour: row.modelData.iconColour.valid ? row.modelData.iconColour : row.textColour
        }

        AppText {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: row.modelData.label
            color: row.textColour
            font.pixelSize: row.modelData.fontSize
            font.weight: 325
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: row.modelData.enabled
        cursorShape: row.modelData.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: row.menuState.enter(row.index)
        onExited: row.menuState.leave(row.index)
        onClicked: row.modelData.tap()
    }
}
